// The zip reader against archives written by real writers (Info-ZIP zip and Python's
// zipfile), generated at test time by tests/data/make_zip_fixtures.py, and the
// bundle writer tool read back through the same reader.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "lime/utils/AssetBundle.h"
#include "runtime/Error.h"
#include "support/Errors.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

using lime::utils::AssetBundle;
using lime::utils::Bytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using vesk::test::exitStatusOf;
using vesk::test::python;
using vesk::test::shellQuote;
using vesk::test::TempFolder;

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kFiles = {"a.txt", "sub/b.txt", "empty.txt", "bin.dat"};

Bytes read(const fs::path& path) {
  auto bytes = lime::utils::readFile(path.string());
  if (!bytes) throw std::runtime_error("cannot read " + path.string());
  return *bytes;
}

std::string text(const Bytes& bytes) { return std::string(lime::utils::asText(bytes)); }

std::string bundleErrorOf(const Bytes& bytes) {
  return errorOf([&] { AssetBundle::fromBytes(bytes); });
}

}  // namespace

class ZipArchives : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<TempFolder>("vesk-zip");
    dir_ = folder_->path();
    std::string script = std::string(VESK_TEST_DATA_DIR) + "/make_zip_fixtures.py";
    ASSERT_EQ(exitStatusOf(python() + " " + shellQuote(script) + " " + shellQuote(dir_.string())), 0);
  }
  static void TearDownTestSuite() { folder_.reset(); }

  static Bytes archive(const std::string& name) { return read(dir_ / name); }

  // Where each entry of a "same bundle" archive lies, as the fixture script recorded it.
  struct Entry {
    std::size_t header, data, size, flags, method;
  };
  struct Layout {
    std::vector<Entry> entries;
    std::size_t central = 0;
  };
  static Layout layout(const std::string& name) {
    Layout result;
    std::ifstream in(dir_ / (name + ".layout"));
    for (std::string kind; in >> kind;) {
      if (kind == "entry") {
        Entry e{};
        in >> e.header >> e.data >> e.size >> e.flags >> e.method;
        result.entries.push_back(e);
      } else {
        in >> result.central;
      }
    }
    return result;
  }
  static Bytes source(const std::string& name) { return read(dir_ / "src" / name); }

  static std::unique_ptr<TempFolder> folder_;
  static fs::path dir_;
};
std::unique_ptr<TempFolder> ZipArchives::folder_;
fs::path ZipArchives::dir_;

TEST_F(ZipArchives, EveryWriterAndLayoutGivesTheSameBundle) {
  const char* archives[] = {
      "infozip-stored.zip",          "infozip-deflated.zip",
      "infozip-stream-deflated.zip", "infozip-stream-deflated-nosig.zip",
      "infozip-stream-stored.zip",   "infozip-stream-stored-nosig.zip",
      "python-stored.zip",           "python-deflated.zip",
      "python-stream-deflated.zip",  "python-stream-deflated-nosig.zip",
  };
  for (const char* name : archives) {
    SCOPED_TRACE(name);
    auto bundle = AssetBundle::fromBytes(archive(name));
    ASSERT_TRUE(bundle);
    EXPECT_THAT(bundle->paths, ElementsAreArray(kFiles));
    ASSERT_EQ(bundle->data.size(), kFiles.size());
    for (const auto& file : kFiles) {
      ASSERT_TRUE(bundle->data.count(file)) << file;
      EXPECT_TRUE(*bundle->data.at(file) == source(file)) << file;
    }
  }
}

TEST_F(ZipArchives, ALaterEntryOfTheSameNameWinsButBothAreListed) {
  auto bundle = AssetBundle::fromBytes(archive("duplicate.zip"));
  EXPECT_THAT(bundle->paths, ElementsAre("a.txt", "b.txt", "a.txt"));
  ASSERT_EQ(bundle->data.size(), 2u);
  EXPECT_EQ(text(*bundle->data.at("a.txt")), "second");
  EXPECT_EQ(text(*bundle->data.at("b.txt")), "between");
}

TEST_F(ZipArchives, AcceptedOddities) {
  // Only an end-of-central-directory record: no entries.
  auto empty = AssetBundle::fromBytes(archive("empty.zip"));
  EXPECT_TRUE(empty->data.empty());
  EXPECT_TRUE(empty->paths.empty());

  // The UTF-8 flag changes nothing: the name's bytes are kept as stored.
  auto utf8 = AssetBundle::fromBytes(archive("utf8-name.zip"));
  EXPECT_THAT(utf8->paths, ElementsAre("donn\xC3\xA9"
                                       "es/\xC3\xA9t\xC3\xA9.txt"));

  // Extra records of unknown tags and of size 0; flags 1, 2 and 11 together.
  for (const char* name : {"extra-good.zip", "flag-allowed.zip"}) {
    auto bundle = AssetBundle::fromBytes(archive(name));
    EXPECT_THAT(bundle->paths, ElementsAre("x.txt")) << name;
    EXPECT_EQ(text(*bundle->data.at("x.txt")), "x") << name;
  }
}

TEST_F(ZipArchives, SizesOutsideTheHeaderAreNotCompared) {
  // A streamed stored entry's length is its header's; the descriptor is skipped.
  Bytes descriptorDisagrees = archive("infozip-stream-stored.zip");
  Entry first = layout("infozip-stream-stored.zip").entries[0];
  descriptorDisagrees[first.data + first.size + 8] ^= 1;
  // A deflated entry whose header gives a wrong inflated size, too small or too big.
  Bytes headerTooSmall = archive("python-deflated.zip");
  Bytes headerTooBig = headerTooSmall;
  Entry second = layout("python-deflated.zip").entries[1];
  headerTooSmall[second.header + 22] ^= 0x40;
  headerTooBig[second.header + 25] = 0x7F;

  for (const Bytes* bytes : {&descriptorDisagrees, &headerTooSmall, &headerTooBig}) {
    auto bundle = AssetBundle::fromBytes(*bytes);
    EXPECT_THAT(bundle->paths, ElementsAreArray(kFiles));
    for (const auto& file : kFiles) EXPECT_TRUE(*bundle->data.at(file) == source(file)) << file;
  }
}

// Each layout names the entry that takes the total past the limit, before inflating
// it, and reads the same archive whole under a limit it fits.
TEST_F(ZipArchives, InflatingPastTheLimitNamesTheEntry) {
  const std::string refused = "Zip entry \"zeros.bin\" takes the bundle past its inflated size limit of ";
  for (const char* name : {"bomb.zip", "bomb-stream.zip", "bomb-understated.zip"}) {
    SCOPED_TRACE(name);
    Bytes bytes = archive(name);
    // The limit is the total: the small entry before it counts too.
    const std::size_t justShort = (1 << 20) + 899;
    EXPECT_EQ(errorOf([&] { AssetBundle::fromBytes(bytes, justShort); }),
              refused + std::to_string(justShort) + " bytes");
    auto bundle = AssetBundle::fromBytes(bytes, justShort + 1);
    EXPECT_EQ(bundle->data.at("zeros.bin")->size(), std::size_t{1} << 20);
    EXPECT_EQ(bundle->data.at("pad.txt")->size(), 900u);
  }
  EXPECT_GE(AssetBundle::inflatedLimit(), std::size_t{256} << 20);
}

TEST_F(ZipArchives, FaultyArchivesRaiseTheirErrors) {
  Bytes badSignature = archive("python-stored.zip");
  badSignature[0] = 'X';
  Bytes descriptorFirst = archive("python-stored.zip");
  descriptorFirst[2] = 0x07;
  descriptorFirst[3] = 0x08;
  // Junk where the central directory should start.
  Bytes junkAfterEntries = archive("python-stored.zip");
  junkAfterEntries.resize(layout("python-stored.zip").central);
  junkAfterEntries.insert(junkAfterEntries.end(), {'j', 'u', 'n', 'k', 0, 0});

  struct Case {
    const char* what;
    Bytes bytes;
    const char* text;
  } cases[] = {
      {"bad signature", badSignature, "Invalid Zip Data"},
      {"junk after the last entry", junkAfterEntries, "Invalid Zip Data"},
      {"data descriptor in place of a header", descriptorFirst, "Invalid Zip Data"},
      {"bzip2 (method 12)", archive("bzip2.zip"), "Unsupported compression 12"},
      {"encrypted flag (bit 0)", archive("flag-encrypted.zip"), "Unsupported flags 1"},
      {"flag bit 13", archive("flag-bit13.zip"), "Unsupported flags 8192"},
      {"extra field with 3 bytes left for a record", archive("extra-short.zip"), "Invalid extra fields data"},
      {"extra record longer than the field", archive("extra-overlong.zip"), "Invalid extra fields data"},
      {"corrupt Deflate stream", archive("corrupt-deflate.zip"), "Invalid Deflate data: invalid block type"},
      // Streamed stored entries with size 0 in the header: their length cannot be
      // known from the local header, so the reader stops rather than guess.
      {"stored entry streamed without its size", archive("python-stream-stored.zip"), "Invalid Zip Data"},
  };
  for (const auto& c : cases) EXPECT_EQ(bundleErrorOf(c.bytes), c.text) << c.what;
}

// Every prefix of an archive either ends cleanly at an entry boundary (giving the
// entries before it) or raises; none reads past the end (the sanitizer build checks).
TEST_F(ZipArchives, TruncatedArchivesRaiseOrEndAtAnEntryBoundary) {
  for (const char* name : {"infozip-stream-deflated.zip", "python-stream-deflated-nosig.zip",
                           "infozip-stream-stored-nosig.zip", "python-deflated.zip", "infozip-stored.zip"}) {
    SCOPED_TRACE(name);
    Bytes whole = archive(name);
    auto [entries, central] = layout(name);
    ASSERT_EQ(entries.size(), kFiles.size());

    // Every cut through headers, names, extras and descriptors; inside an entry's
    // data only near its ends and in its middle, which is where the outcome can change.
    auto deepInsideData = [&](std::size_t cut) {
      for (const Entry& e : entries) {
        if (cut > e.data + 2 && cut + 2 < e.data + e.size && cut != e.data + e.size / 2) return true;
      }
      return false;
    };
    for (std::size_t cut = 0; cut < central + 4; ++cut) {
      if (deepInsideData(cut)) continue;
      Bytes prefix(whole.begin(), whole.begin() + cut);
      // Which entries lie wholly before the cut, and whether it falls inside a
      // streamed Deflate entry's data (the inflater then runs out first).
      std::size_t complete = 0;
      bool boundary = cut == 0;
      bool inStreamedDeflate = false;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        std::size_t end = i + 1 < entries.size() ? entries[i + 1].header : central;
        if (cut >= end) complete = i + 1;
        if (cut == end) boundary = true;
        const Entry& e = entries[i];
        if ((e.flags & 8) && e.method == 8 && cut >= e.data && cut < e.data + e.size) inStreamedDeflate = true;
      }
      if (boundary) {
        auto bundle = AssetBundle::fromBytes(prefix);
        EXPECT_THAT(bundle->paths, ElementsAreArray(kFiles.begin(), kFiles.begin() + complete)) << cut;
      } else {
        EXPECT_EQ(bundleErrorOf(prefix), inStreamedDeflate ? "Truncated Deflate data" : "Invalid Zip Data") << cut;
      }
    }
    // Past the directory's signature reading has stopped, whatever follows.
    EXPECT_THAT(AssetBundle::fromBytes(Bytes(whole.begin(), whole.begin() + central + 4))->paths,
                ElementsAreArray(kFiles));
  }
}

// tools/bundle_writer.py writes bundles that the reader takes back unchanged.
class BundleWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("in/vesk.json", "{\"frameRate\":30,\"root\":0,\"symbols\":[]}");
    static const char png[] = "\x89PNG\r\n\x1A\n\0\0binary";
    dir_.write("in/0.png", std::string_view(png, sizeof png - 1));
    dir_.write("in/data=odd:name.dat", std::string(4000, 'z'));
  }

  // Runs the writer with these arguments, each quoted; its exit status.
  int writer(const std::vector<std::string>& args) {
    std::string command = python() + " " + shellQuote(std::string(VESK_TOOLS_DIR) + "/bundle_writer.py");
    for (const auto& arg : args) command += " " + shellQuote(arg);
    return exitStatusOf(command + " 2>/dev/null");
  }
  std::string in(const std::string& name) { return dir_.path("in/" + name); }
  std::string out() { return dir_.path("out.zip"); }

  TempFolder dir_{"vesk-zip"};
};

TEST_F(BundleWriter, WritesAnAnimateBundleWithAJsonAssetList) {
  ASSERT_EQ(writer({out(), "--animate", "vesk.json", "vesk.json=" + in("vesk.json"), "bitmaps/0.png=" + in("0.png"),
                    "raw/odd.dat=" + in("data=odd:name.dat"), "--type", "raw/odd.dat=BINARY", "--id",
                    "raw/odd.dat=data/odd"}),
            0);
  auto bundle = AssetBundle::fromBytes(read(out()));
  ASSERT_TRUE(bundle);
  EXPECT_THAT(bundle->paths, ElementsAre("library.json", "vesk.json", "bitmaps/0.png", "raw/odd.dat"));
  EXPECT_TRUE(*bundle->data.at("vesk.json") == read(in("vesk.json")));
  EXPECT_TRUE(*bundle->data.at("bitmaps/0.png") == read(in("0.png")));
  EXPECT_TRUE(*bundle->data.at("raw/odd.dat") == read(in("data=odd:name.dat")));
  EXPECT_EQ(text(*bundle->data.at("library.json")),
            "{\n"
            " \"libraryType\": \"swf.exporters.animate.AnimateLibrary\",\n"
            " \"libraryArgs\": [\n"
            "  \"vesk.json\"\n"
            " ],\n"
            " \"assets\": [\n"
            "  {\n"
            "   \"id\": \"vesk.json\",\n"
            "   \"path\": \"vesk.json\",\n"
            "   \"type\": \"TEXT\"\n"
            "  },\n"
            "  {\n"
            "   \"id\": \"bitmaps/0.png\",\n"
            "   \"path\": \"bitmaps/0.png\",\n"
            "   \"type\": \"IMAGE\"\n"
            "  },\n"
            "  {\n"
            "   \"id\": \"data/odd\",\n"
            "   \"path\": \"raw/odd.dat\",\n"
            "   \"type\": \"BINARY\"\n"
            "  }\n"
            " ]\n"
            "}\n");
  // Deflated by default: the long run of one byte cannot appear as is.
  EXPECT_EQ(text(read(out())).find(std::string(4000, 'z')), std::string::npos);
}

TEST_F(BundleWriter, WritesStoredEntriesAndTheTextFormOfTheAssetList) {
  ASSERT_EQ(writer({out(), "--stored", "--text-assets", "--library-type", "my.Library", "--library-arg", "a",
                    "--library-arg", "b", "--name", "n", "data/vesk.dat=" + in("vesk.json"),
                    "x y/\xC3\xA9.png=" + in("0.png"), "--unlisted", "x y/\xC3\xA9.png"}),
            0);
  auto bundle = AssetBundle::fromBytes(read(out()));
  ASSERT_TRUE(bundle);
  EXPECT_THAT(bundle->paths, ElementsAre("library.json", "data/vesk.dat", "x y/\xC3\xA9.png"));
  EXPECT_TRUE(*bundle->data.at("x y/\xC3\xA9.png") == read(in("0.png")));
  EXPECT_EQ(text(*bundle->data.at("library.json")),
            "{\n"
            " \"name\": \"n\",\n"
            " \"libraryType\": \"my.Library\",\n"
            " \"libraryArgs\": [\n"
            "  \"a\",\n"
            "  \"b\"\n"
            " ],\n"
            " \"version\": 2,\n"
            " \"assets\": \"aoy2:idy15:data%2Fvesk.daty4:pathR1y4:typey4:TEXTgh\"\n"
            "}\n");
  // Stored: the file's bytes sit in the archive unchanged.
  EXPECT_NE(text(read(out())).find(text(read(in("vesk.json")))), std::string::npos);
}

TEST_F(BundleWriter, WritesOnlyTheFilesWithoutAManifest) {
  ASSERT_EQ(writer({out(), "--no-manifest", "library.json=" + in("vesk.json"), "b=" + in("0.png")}), 0);
  auto bundle = AssetBundle::fromBytes(read(out()));
  ASSERT_TRUE(bundle);
  EXPECT_THAT(bundle->paths, ElementsAre("library.json", "b"));
  EXPECT_TRUE(*bundle->data.at("library.json") == read(in("vesk.json")));
}

TEST_F(BundleWriter, RefusesBadCommandLinesAndWritesNothing) {
  std::vector<std::vector<std::string>> cases = {
      {out(), "a=" + in("missing")},
      {out(), "a=" + in("0.png"), "a=" + in("vesk.json")},
      {out(), "library.json=" + in("vesk.json")},
      {out(), "a=" + in("0.png"), "--type", "a=PICTURE"},
      {out(), "a=" + in("0.png"), "--id", "b=x"},
      {out(), "no-equals-sign"},
      {out(), "--no-manifest", "--animate", "x", "a=" + in("0.png")},
      {out()},
  };
  for (const auto& args : cases) {
    EXPECT_NE(writer(args), 0) << args.back();
    EXPECT_FALSE(fs::exists(out())) << args.back();
  }
  EXPECT_EQ(writer({"--help"}), 0);
}

TEST_F(BundleWriter, AFailedWriteLeavesNoTemporaryFileBehind) {
  fs::create_directories(out());  // the finished archive cannot be moved over a folder
  EXPECT_NE(writer({out(), "a=" + in("0.png")}), 0);
  EXPECT_FALSE(fs::exists(out() + ".tmp"));
}
