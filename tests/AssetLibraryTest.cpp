/*
 * Tests the asset library from manifest text through lookups, file reads, preloading and zip
 * bundles. The plain tests build libraries with libraryOf from JSON and check ids, types, sizes
 * and path resolution without reading files. AssetLibraryFiles writes real files under the
 * fixture's dir and checks the getters, the content-class override and the asynchronous load,
 * whose future settle drives to its end. BundleRoad maps the library name "b" to a zip in
 * Assets::bundlePaths and opens it through two drivers, expecting the same result from each.
 * Registered classes live in a process-wide registry, so tests that register one unregister it
 * again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lime/graphics/Image.h"
#include "lime/media/AudioBuffer.h"
#include "lime/text/Font.h"
#include "lime/utils/AssetBundle.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Type.h"
#include "support/Errors.h"
#include "support/MediaFixtures.h"
#include "support/RegistryFixtures.h"

using lime::utils::AssetBundle;
using lime::utils::AssetLibrary;
using lime::utils::AssetManifest;
using lime::utils::Bytes;
using registrytest::RegistryTest;
using registrytest::shortOgg;
using registrytest::smallPng;

namespace {

// Parses the JSON with an optional root folder and hands the manifest to fromManifest. The result
// is null when no library can be built, as for an unknown libraryType below.
std::shared_ptr<AssetLibrary> libraryOf(const std::string& json,
                                        const std::optional<std::string>& root = std::nullopt) {
  return AssetLibrary::fromManifest(AssetManifest::parse(json, root));
}

}  // namespace

// Entries without an id are listed under their path text. The {"size":5} entry has neither id nor
// path, and the string item is no object; both are skipped, which leaves three ids. The second "b"
// replaces path, size and type (it names no type, so b ends with none) and keeps the first's
// preload, pathGroup and className. bytesTotal adds up only the preloaded ids: b with 3 and c with
// a null size counted as 0 give 3, while a/x.txt, which defaults to 100, is not preloaded.
TEST(AssetLibrary, EntriesIdsSizesAndLaterEntriesReplacingWhatTheyRecord) {
  auto library = libraryOf(R"({"assets":[
    {"path":"a/x.txt","type":"TEXT"},
    {"id":"b","path":"b.bin","type":"BINARY","size":7.9,"preload":true,"pathGroup":["b1.bin","b2.bin"],"className":"test.B"},
    {"id":"c","type":"IMAGE","size":null,"preload":true},
    {"id":"b","path":"b-new.bin","size":3},
    {"size":5},
    "not an entry"
  ]})",
                           "root");
  ASSERT_TRUE(library);
  EXPECT_EQ(library->ids(), (std::vector<std::string>{"a/x.txt", "b", "c"}));
  // No id: found under the unresolved path text; no size: 100.
  EXPECT_EQ(library->typeOf("a/x.txt"), (AssetLibrary::RecordedType{true, "TEXT"}));
  EXPECT_EQ(library->sizeOf("a/x.txt"), 100);
  // A path is the manifest root joined with the entry path: "root" plus "a/x.txt".
  EXPECT_EQ(library->getPath("a/x.txt"), "root/a/x.txt");
  // The later "b" replaced path, size and type (to none), and kept what it did not record.
  EXPECT_EQ(library->getPath("b"), "root/b-new.bin");
  EXPECT_EQ(library->sizeOf("b"), 3);
  EXPECT_EQ(library->typeOf("b"), (AssetLibrary::RecordedType{true, std::nullopt}));
  EXPECT_FALSE(library->typeOf("unlisted").listed);
  EXPECT_TRUE(library->isPreloaded("b"));
  EXPECT_EQ(library->pathGroupOf("b"), (std::vector<std::string>{"root/b1.bin", "root/b2.bin"}));
  EXPECT_EQ(library->classNameOf("b"), "test.B");
  // With no requested type, exists needs some recorded type, and b no longer has one.
  EXPECT_FALSE(library->exists("b", std::nullopt));  // no type recorded any more
  // A null size counts 0; the byte total is what the preloaded ids add up to.
  EXPECT_EQ(library->sizeOf("c"), 0);
  EXPECT_EQ(library->bytesTotal(), 3);
  // c records no path, so getPath returns nothing instead of the bare root.
  EXPECT_FALSE(library->getPath("c"));
}

// resolvePath turns backslashes into slashes, collapses repeated slashes and drops "." segments,
// and each ".." removes the segment before it. Spare ".." segments stay at the front of a relative
// path, but cannot climb above the root of an absolute one. A leading "./" survives unless a ".."
// follows it. The "//" after a URL scheme is kept while later doubled slashes collapse.
TEST(AssetLibrary, PathResolution) {
  struct Case {
    const char* path;
    const char* resolved;
  };
  for (const Case& c : {
           Case{"./manifest/../data/vesk.dat", "./data/vesk.dat"},
           Case{"./manifest/..//data/fin.png", "./data/fin.png"},
           Case{".\\manifest\\..\\data\\vesk.dat", "./data/vesk.dat"},
           Case{"a//b///c", "a/b/c"},
           Case{"../data/x", "../data/x"},
           Case{"../../x", "../../x"},
           Case{"a/./b/../c", "a/c"},
           Case{"data/a.txt", "data/a.txt"},
           // Going above where a relative path starts keeps the "..".
           Case{"./../data", "../data"},
           Case{"a/../../b", "../b"},
           // Above the root of an absolute path stays at the root.
           Case{"/x/../../y", "/y"},
           Case{"/x/./..", "/"},
           Case{"http://host//a//./b", "http://host/a/b"},
       }) {
    // Streaming the input names the failing case.
    EXPECT_EQ(AssetLibrary::resolvePath(c.path), c.resolved) << c.path;
  }
  // Root ./manifest with the file's "rootPath" "../": the data tree beside the manifest folder.
  auto library = libraryOf(R"({"rootPath":"../","assets":[{"path":"data/fin.png","type":"IMAGE"},
      {"id":"s","path":"data\\audio\\a.ogg","type":"SOUND"}]})",
                           "./manifest");
  // Worked: "./manifest" plus rootPath "../" plus "data/fin.png" is "./manifest/../data/fin.png",
  // which resolves to "./data/fin.png". The backslashes in the "s" path are turned into slashes
  // the same way.
  EXPECT_EQ(library->getPath("data/fin.png"), "./data/fin.png");
  EXPECT_EQ(library->getPath("s"), "./data/audio/a.ogg");
  // Without a "rootPath" the entry reaches the same file through "..".
  EXPECT_EQ(
      libraryOf(R"({"assets":[{"path":"../data/fin.png","type":"IMAGE"}]})", "./manifest")->getPath("../data/fin.png"),
      "./data/fin.png");
  // The root "." (a manifest in the current folder) with "../".
  EXPECT_EQ(libraryOf(R"({"rootPath":"../","assets":[{"path":"d/x","type":"TEXT"}]})", ".")->getPath("d/x"), "../d/x");
}

// exists with a requested type accepts more than exact matches. A TEXT request also finds the
// BINARY entry, and a BINARY request finds the text and image entries. MUSIC and SOUND find each
// other, while FONT and OTHER match only themselves. With no requested type any typed entry is
// found, and the untyped entry is never found under any request.
TEST(AssetLibrary, WhichLookupFindsWhichType) {
  auto library = libraryOf(R"({"assets":[
    {"id":"text","type":"TEXT"},{"id":"binary","type":"BINARY"},{"id":"image","type":"IMAGE"},
    {"id":"music","type":"MUSIC"},{"id":"sound","type":"SOUND"},{"id":"font","type":"FONT"},
    {"id":"odd","type":"OTHER"},{"id":"untyped"}]})");
  struct Case {
    const char* id;
    std::optional<std::string_view> requested;
    bool found;
  };
  for (const Case& c : {
           Case{"text", "TEXT", true},
           Case{"binary", "TEXT", true},
           Case{"text", "IMAGE", false},
           Case{"image", "IMAGE", true},
           Case{"music", "SOUND", true},
           Case{"sound", "MUSIC", true},
           Case{"music", "MUSIC", true},
           Case{"image", "SOUND", false},
           Case{"text", "BINARY", true},
           Case{"image", "BINARY", true},
           Case{"font", "FONT", true},
           Case{"font", "TEXT", false},
           Case{"odd", "OTHER", true},
           Case{"odd", "TEXT", false},
           Case{"text", std::nullopt, true},
           Case{"untyped", std::nullopt, false},
           Case{"untyped", "BINARY", false},
           Case{"absent", std::nullopt, false},
       }) {
    EXPECT_EQ(library->exists(c.id, c.requested), c.found) << c.id << " as " << c.requested.value_or("(any)");
  }
  EXPECT_TRUE(library->isLocal("text", "TEXT"));
  // TEMPLATE is a known type without a getter and gets its own message, with the word in lower
  // case. A word the library does not know, such as WIDGET, gives the unknown-type message.
  EXPECT_EQ(errorOf([&] { library->getAsset("text", "TEMPLATE"); }), "Not sure how to get template: text");
  EXPECT_EQ(errorOf([&] { library->getAsset("text", "WIDGET"); }), "Unknown asset type: WIDGET");
}

class AssetLibraryFiles : public RegistryTest {};

// Without a preload, each getter reads the file at the resolved path when called. The BINARY entry
// still reads as text, the PNG decodes to a 4-pixel-wide image whose red value is the 200 passed
// to smallPng, and a font keeps the path it was read from. Empty files, missing files, undecodable
// pictures and unlisted ids all give null rather than raising.
TEST_F(AssetLibraryFiles, LookupsReadFilesAndMissingOrEmptyFilesGiveNull) {
  dir.write("data/a.txt", "hello");
  dir.write("data/b.bin", "bytes as text");
  dir.write("data/p.png", smallPng(200));
  dir.write("data/s.ogg", shortOgg());
  dir.write("data/empty.txt", "");
  dir.write("data/f.ttf", "not really a font");
  auto library = libraryOf(R"({"assets":[
    {"path":"data/a.txt","type":"TEXT"},{"path":"data/b.bin","type":"BINARY"},{"path":"data/p.png","type":"IMAGE"},
    {"path":"data/s.ogg","type":"MUSIC"},{"path":"data/empty.txt","type":"TEXT"},{"path":"data/gone.png","type":"IMAGE"},
    {"path":"data/f.ttf","type":"FONT"},{"id":"grouped","pathGroup":["data/g1","data/g2"],"type":"TEXT"}]})",
                           dir.path().string());
  EXPECT_EQ(library->getText("data/a.txt"), "hello");
  EXPECT_EQ(library->getText("data/b.bin"), "bytes as text");
  EXPECT_EQ(std::get<std::string>(library->getAsset("data/b.bin", "TEXT")), "bytes as text");
  auto image = library->getImage("data/p.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->pixel(3, 2)[0], 200);
  auto sound = library->getAudioBuffer("data/s.ogg");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->channels, 1);
  auto font = library->getFont("data/f.ttf");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->path, dir / "data/f.ttf");

  EXPECT_FALSE(library->getText("data/empty.txt"));
  EXPECT_FALSE(library->getBytes("data/empty.txt"));
  EXPECT_FALSE(library->getImage("data/gone.png"));
  // The file exists but does not decode as a picture, and the result is null rather than an error.
  EXPECT_FALSE(library->getImage("data/a.txt"));  // not a picture
  EXPECT_FALSE(library->getText("unlisted"));
  // The path group is only for the path query.
  EXPECT_FALSE(library->getText("grouped"));
  // A path group answers the path query with its first member, resolved against the root.
  EXPECT_EQ(library->getPath("grouped"), dir / "data/g1");
}

// When an entry names a registered class, the getter returns what the class builds and no file is
// read; "none.txt" does not exist. An unknown class name gives null without raising.
TEST_F(AssetLibraryFiles, ContentClassSuppliesTheAssetInsteadOfTheFile) {
  runtime::Type::registerClass(
      "test.Greeting", [](const std::vector<runtime::Dynamic>&) { return std::any(std::string("from the class")); });
  auto library = libraryOf(R"({"assets":[{"id":"g","path":"none.txt","type":"TEXT","className":"test.Greeting"},
      {"id":"u","path":"none.txt","type":"TEXT","className":"test.Unknown"}]})",
                           dir.path().string());
  EXPECT_EQ(library->getText("g"), "from the class");
  EXPECT_FALSE(library->getText("u"));
  // The class builds a string, not an image, so the image getter has nothing to return.
  EXPECT_FALSE(library->getImage("g"));  // the class gives no picture, and there is no file
  // The class registry is process-wide, so the name is removed before the next test.
  runtime::Type::unregisterClass("test.Greeting");
}

// Only the preloaded entries count toward bytesTotal: 10+20+30+40+50 = 150, leaving out lazy's 60.
// The load reads the text, image, sound and binary entries off the loop and reports the running
// total after each one: 10, 30, 60 and then 100. The template is not read, so the loaded figure
// stops at 100 of 150.
TEST_F(AssetLibraryFiles, LoadReadsPreloadedAssetsOffTheLoopAndStoresThem) {
  dir.write("data/a.txt", "preloaded text");
  dir.write("data/p.png", smallPng(90));
  dir.write("data/s.ogg", shortOgg());
  dir.write("data/b.bin", "raw");
  dir.write("data/lazy.txt", "read on demand");
  auto library = libraryOf(R"({"assets":[
    {"path":"data/a.txt","type":"TEXT","size":10,"preload":true},
    {"path":"data/p.png","type":"IMAGE","size":20,"preload":true},
    {"path":"data/s.ogg","type":"SOUND","size":30,"preload":true},
    {"path":"data/b.bin","type":"BINARY","size":40,"preload":true},
    {"path":"data/t.tpl","type":"TEMPLATE","size":50,"preload":true},
    {"path":"data/lazy.txt","type":"TEXT","size":60}]})",
                           dir.path().string());
  EXPECT_EQ(library->bytesTotal(), 150);

  std::vector<std::pair<int, int>> progress;
  int completions = 0;
  auto future = library->load();
  future.onProgress([&](int loaded, int total) { progress.emplace_back(loaded, total); })
      .onComplete([&](const std::shared_ptr<AssetLibrary>& done) {
        EXPECT_EQ(done, library);
        ++completions;
      });
  EXPECT_FALSE(future.isComplete());
  // While a load runs, a second call returns the same future, so the completion handler still
  // fires once.
  EXPECT_TRUE(library->load().sameAs(future));  // a second call joins the running load
  settle(future);
  ASSERT_TRUE(future.isComplete());
  EXPECT_EQ(completions, 1);
  // One report per asset read; the template is not read, so the total is never reached.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress.back(), std::make_pair(100, 150));
  for (const auto& [loaded, total] : progress) EXPECT_EQ(total, 150);
  EXPECT_TRUE(library->isLoaded());

  // Stored: gone files still give what was read.
  std::filesystem::remove_all(dir.path() / "data");
  EXPECT_EQ(library->getText("data/a.txt"), "preloaded text");
  EXPECT_EQ(library->getImage("data/p.png")->pixel(0, 0)[0], 90);
  EXPECT_TRUE(library->getAudioBuffer("data/s.ogg"));
  EXPECT_EQ(library->getText("data/b.bin"), "raw");
  EXPECT_FALSE(library->getText("data/lazy.txt"));

  // Loaded once: later loads complete at once with the same library.
  auto again = library->load();
  ASSERT_TRUE(again.isComplete());
  EXPECT_EQ(again.value(), library);
}

// Preloading an empty file stores nothing, so the getters give null just as a lazy read of an
// empty file does.
TEST_F(AssetLibraryFiles, AnEmptyPreloadedFileGivesNullLikeAnEmptyFileThatIsNot) {
  dir.write("data/empty.txt", "");
  dir.write("data/empty.bin", "");
  auto library = libraryOf(R"({"assets":[
    {"path":"data/empty.txt","type":"TEXT","preload":true},
    {"path":"data/empty.bin","type":"BINARY","preload":true},
    {"id":"lazy","path":"data/empty.txt","type":"TEXT"}]})",
                           dir.path().string());
  auto future = library->load();
  settle(future);
  ASSERT_TRUE(future.isComplete());
  EXPECT_FALSE(library->getText("lazy"));
  EXPECT_FALSE(library->getText("data/empty.txt"));
  EXPECT_FALSE(library->getBytes("data/empty.bin"));
}

// The first preloaded asset that fails ends the load with an error naming the id and, when there
// is one, the cause with the full path. isLoaded stays false. An entry with neither path nor class
// has no cause to report, so the message stops after the id.
TEST_F(AssetLibraryFiles, AnAssetThatCannotBeReadEndsTheLoad) {
  dir.write("data/bad.png", "not a png");
  struct Case {
    const char* entry;
    std::string error;
  };
  for (const Case& c : {
           Case{R"({"path":"data/missing.txt","type":"TEXT","preload":true})",
                "Error loading asset \"data/missing.txt\": Cannot read file \"" + dir / "data/missing.txt" + "\""},
           Case{R"({"path":"data/bad.png","type":"IMAGE","preload":true})",
                "Error loading asset \"data/bad.png\": Cannot decode picture \"" + dir / "data/bad.png" + "\""},
           // Nothing to read from and no cause to give.
           Case{R"({"id":"nowhere","type":"TEXT","preload":true})", "Error loading asset \"nowhere\""},
       }) {
    SCOPED_TRACE(c.entry);
    auto library = libraryOf(std::string(R"({"assets":[)") + c.entry + "]}", dir.path().string());
    auto future = library->load();
    settle(future);
    ASSERT_TRUE(future.isError());
    EXPECT_EQ(future.error().toString(), c.error);
    EXPECT_FALSE(library->isLoaded());
  }
}

namespace {
// A library class made by dotted name, keeping the arguments it was made with.
class RecordingLibrary : public AssetLibrary {
 public:
  // Keeps the libraryArgs exactly as fromManifest passed them, so the test can compare them.
  explicit RecordingLibrary(const std::vector<runtime::Dynamic>& args) : args(args) {}
  std::vector<runtime::Dynamic> args;
};
}  // namespace

// Forgets a registered class when the test leaves its scope, even on a failed ASSERT.
struct ClassRegistration {
  explicit ClassRegistration(std::string name) : name(std::move(name)) {}
  // Unregistering in the destructor means the class is gone even when an ASSERT leaves the scope
  // early.
  ~ClassRegistration() { runtime::Type::unregisterClass(name); }
  // With copying removed, each registration is unregistered by one object only.
  ClassRegistration(const ClassRegistration&) = delete;
  ClassRegistration& operator=(const ClassRegistration&) = delete;
  std::string name;
};

// A libraryType that names no registered class gives null and prints a warning on stdout. A type
// registered with registerLibraryType is built with libraryArgs, a null kept as null, and the
// manifest's assets still fill the library it returns.
TEST(AssetLibrary, LibraryTypesByDottedName) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(libraryOf(R"({"libraryType":"no.such.Library","assets":[]})"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[lime.utils.AssetLibrary] WARNING: Could not find library type: no.such.Library\n");

  {
    AssetLibrary::registerLibraryType<RecordingLibrary>("test.RecordingLibrary");
    ClassRegistration recordingClass("test.RecordingLibrary");
    auto library = libraryOf(
        R"({"libraryType":"test.RecordingLibrary","libraryArgs":["desc.json",null],"assets":[{"id":"x","type":"TEXT"}]})");
    auto* recording = dynamic_cast<RecordingLibrary*>(library.get());
    ASSERT_TRUE(recording);
    ASSERT_EQ(recording->args.size(), 2u);
    EXPECT_EQ(recording->args[0].toString(), "desc.json");
    EXPECT_TRUE(recording->args[1].isNull());
    EXPECT_TRUE(library->exists("x", "TEXT"));
  }
  // This holds because registerLibraryType puts its name in the same class registry that
  // ClassRegistration clears.
  EXPECT_FALSE(runtime::Type::hasClass("test.RecordingLibrary"));

  // A class of that name that is no library is no library type.
  {
    runtime::Type::registerClass("test.NotALibrary", [](const std::vector<runtime::Dynamic>&) { return std::any(1); });
    ClassRegistration notALibraryClass("test.NotALibrary");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(libraryOf(R"({"libraryType":"test.NotALibrary"})"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[lime.utils.AssetLibrary] WARNING: Could not find library type: test.NotALibrary\n");
  }
  // A null manifest gives a null library instead of a crash.
  EXPECT_FALSE(AssetLibrary::fromManifest(nullptr));
}

// A bundle opens the same way with the kit's worker threads (an event loop on the
// calling thread) and one after another on a thread without an event loop.
class BundleRoad : public RegistryTest {
 protected:
  // Holds either the opened library or the error text, never both.
  struct Outcome {
    std::shared_ptr<AssetLibrary> library;
    std::string error;
  };
  enum class Driver { Pooled, OneThread };

  // reset runs before each open because both drivers open the same name "b" in turn.
  Outcome open(Driver driver, const std::string& path) {
    reset();
    lime::utils::Assets::bundlePaths["b"] = path;
    // Pooled: the bundle is read on worker threads while settle drives the calling thread's loop.
    if (driver == Driver::Pooled) {
      auto future = lime::utils::Assets::loadLibrary("b");
      settle(future);
      return outcomeOf(future);
    }
    Outcome outcome;
    // OneThread: a bare thread with no loop. It is joined before returning, so its captures by
    // reference stay valid.
    std::thread([&] {
      auto future = lime::utils::Assets::loadLibrary("b");
      // Without a loop every step has run before loadLibrary returns.
      if (!future.isComplete() && !future.isError())
        outcome.error = "not settled";
      else
        outcome = outcomeOf(future);
    }).join();
    return outcome;
  }

  static Outcome outcomeOf(const LibraryFuture& future) {
    if (future.isError()) return {nullptr, future.error().toString()};
    return {future.value(), ""};
  }

  // Each bundle test loops over both drivers and expects the same outcome from each.
  static constexpr Driver kDrivers[] = {Driver::Pooled, Driver::OneThread};
};

// With a library.json inside, entries take their types from it. The MUSIC entry is also found as
// SOUND, the untyped blob becomes BINARY, and the unknown type WHATEVER still reads as text.
// absent.png is listed as IMAGE but has no zip entry, so exists says yes while getImage gives
// null.
TEST_F(BundleRoad, StoresFilesByType) {
  dir.write("in/desc.json", R"({"frameRate":30})");
  dir.write("in/p.png", smallPng(7));
  dir.write("in/s.ogg", shortOgg());
  dir.write("in/blob", "raw bytes");
  dir.write("in/other", "kept as bytes");
  dir.write("in/library.json", R"({"assets":[
    {"id":"description","path":"desc.json","type":"TEXT","preload":true,"size":5},
    {"path":"bitmaps/p.png","type":"IMAGE"},{"path":"s.ogg","type":"MUSIC"},
    {"path":"blob"},{"path":"other","type":"WHATEVER"},{"path":"absent.png","type":"IMAGE"}]})");
  registrytest::writeZip(dir / "b.zip", {{"library.json", dir / "in/library.json"},
                                         {"desc.json", dir / "in/desc.json"},
                                         {"bitmaps/p.png", dir / "in/p.png"},
                                         {"s.ogg", dir / "in/s.ogg"},
                                         {"blob", dir / "in/blob"},
                                         {"other", dir / "in/other"}});
  for (Driver driver : kDrivers) {
    SCOPED_TRACE(driver == Driver::Pooled ? "pooled" : "one thread");
    auto [library, error] = open(driver, dir / "b.zip");
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->getText("description"), R"({"frameRate":30})");
    EXPECT_EQ(library->getImage("bitmaps/p.png")->pixel(1, 1)[0], 7);
    EXPECT_TRUE(library->getAudioBuffer("s.ogg"));
    EXPECT_TRUE(library->exists("s.ogg", "SOUND"));
    EXPECT_EQ(library->typeOf("blob").word, "BINARY");
    EXPECT_EQ(library->getText("blob"), "raw bytes");
    EXPECT_EQ(library->getText("other"), "kept as bytes");
    EXPECT_TRUE(library->exists("absent.png", "IMAGE"));
    EXPECT_FALSE(library->getImage("absent.png"));
    // A bundle's preload flags and sizes do not apply: nothing is left to read.
    EXPECT_EQ(library->bytesTotal(), 0);
    // Nothing is left to read, so load is complete without waiting on the loop.
    EXPECT_TRUE(library->load().isComplete());
  }
}

// Without a library.json, each zip entry is listed under its archive path, in archive order, and
// typed BINARY. A .png entry is therefore not found as an IMAGE.
TEST_F(BundleRoad, WithoutManifestEveryEntryIsKeptAsBytes) {
  dir.write("in/a.txt", "first");
  dir.write("in/b.png", smallPng(1));
  registrytest::writeZip(dir / "raw.zip", {{"docs/a.txt", dir / "in/a.txt"}, {"b.png", dir / "in/b.png"}});
  for (Driver driver : kDrivers) {
    SCOPED_TRACE(driver == Driver::Pooled ? "pooled" : "one thread");
    auto [library, error] = open(driver, dir / "raw.zip");
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->ids(), (std::vector<std::string>{"docs/a.txt", "b.png"}));
    EXPECT_EQ(library->getText("docs/a.txt"), "first");
    EXPECT_EQ(library->typeOf("b.png").word, "BINARY");
    EXPECT_FALSE(library->exists("b.png", "IMAGE"));
    EXPECT_TRUE(library->getBytes("b.png"));
  }
}

// An empty manifest fails the opening with no cause added. A bad picture fails it with the decode
// error and its path inside the bundle. A damaged Deflate stream fails the bundle read itself.
// Both drivers must give the same text for each case.
TEST_F(BundleRoad, FaultsNameTheLibraryAndWhatFailed) {
  dir.write("in/library.json", "");
  registrytest::writeZip(dir / "empty.zip", {{"library.json", dir / "in/library.json"}});
  // A picture that is no picture fails the opening as a preloaded one fails a load.
  dir.write("in/bad.png", "not a picture");
  dir.write("in/good.png", smallPng(3));
  registrytest::writeBundle(dir / "badpicture.zip",
                            {"bitmaps/good.png=" + dir / "in/good.png", "bitmaps/bad.png=" + dir / "in/bad.png"});
  // An entry past the stream's end cannot be inflated: the archive is at fault.
  dir.write("in/text.txt", std::string(5000, 't'));
  registrytest::writeBundle(dir / "cut.zip", {"text.txt=" + dir / "in/text.txt"});
  Bytes cut = *lime::utils::readFile(dir / "cut.zip");
  // The scan starts at 30 so that i - 7 stays inside the buffer and the fixed local header is
  // skipped. The first match is the name in the local header, which comes before the central
  // directory's copy, so the two bytes after it are the first bytes of the entry's Deflate data.
  // The bound keeps i + 2 inside the buffer.
  for (std::size_t i = 30; i + 4 <= cut.size(); ++i) {
    // Corrupt the last entry's Deflate data right after its local header and name.
    if (cut[i] == 't' && std::string(cut.begin() + i - 7, cut.begin() + i + 1) == "text.txt") {
      cut[i + 1] = 0xFF;
      cut[i + 2] = 0xFF;
      break;
    }
  }
  dir.write("cut.zip", cut);

  struct Case {
    const char* archive;
    std::string error;
  } cases[] = {
      {"empty.zip", "Cannot open library \"b\""},
      {"badpicture.zip", "Cannot open library \"b\": Cannot decode picture \"bitmaps/bad.png\""},
      {"cut.zip", "Cannot load bundle for library \"b\": Invalid Deflate data: invalid block type"},
  };
  for (Driver driver : kDrivers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.archive) + (driver == Driver::Pooled ? " pooled" : " one thread"));
      EXPECT_EQ(open(driver, dir / c.archive).error, c.error);
    }
  }
}
