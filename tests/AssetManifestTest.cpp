/*
 * Checks how AssetManifest turns manifest JSON into name, library type, arguments, version, root
 * and asset entries, and how AssetLibrary::fromManifest builds a library from those entries. The
 * "assets" member comes either as a serialised text or as a JSON array, and the version chooses
 * which reader is used. Roots are tested both ways: by joining a caller's root with the file's own
 * "rootPath", and by deriving a root from a manifest's path, where a ".bundle" folder stands for
 * its "library.json".
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "support/Errors.h"
#include "support/RegistryFixtures.h"

using lime::utils::AssetLibrary;
using lime::utils::AssetManifest;
using registrytest::RegistryTest;

namespace {

// Two entries in both forms of "assets": the serialisation text (with a repeated text
// read back by reference) and the JSON array.
const std::string kTextAssets =
    "oy2:idy15:data%2Fvesk.daty4:pathR1y4:typey4:TEXTy4:sizei120y7:preloadtg"
    "oy4:pathy12:data/fin.pngR3y5:IMAGER5zg";
// Holds the same two entries as kTextAssets; the second has no "id" and no "preload", so the
// library uses its path as its id and marks it not preloaded.
const std::string kArrayAssets =
    R"([{"id":"data/vesk.dat","path":"data/vesk.dat","type":"TEXT","size":120,"preload":true},)"
    R"({"path":"data/fin.png","type":"IMAGE","size":0}])";

// What a library recorded for an id, as one comparable line.
std::string describe(const AssetLibrary& library, const std::string& id) {
  // typeOf separates ids the library does not list from listed ids with no type word: the first
  // print "unlisted", the second print "null". A missing size prints -1.
  auto type = library.typeOf(id);
  if (!type.listed) return "unlisted";
  return id + " type=" + type.word.value_or("null") + " path=" + library.getPath(id).value_or("none") +
         " size=" + std::to_string(library.sizeOf(id).value_or(-1)) +
         " preload=" + (library.isPreloaded(id) ? "yes" : "no");
}

}  // namespace

TEST(AssetManifest, BothFormsOfAssetsGiveTheSameLibrary) {
  // The text form is wrapped in the same "a" prefix and "h" suffix as every text-form case below,
  // inside a version 2 manifest.
  auto textForm = AssetManifest::parse(R"({"version":2,"assets":")" + std::string("a") + kTextAssets + R"(h"})");
  ASSERT_TRUE(textForm);
  // A missing version, version 3 and a null version all take the array reader, and each must match
  // the text form's entries.
  for (const char* version : {"", R"("version":3,)", R"("version":null,)"}) {
    SCOPED_TRACE(version);
    auto arrayForm = AssetManifest::parse("{" + std::string(version) + R"("assets":)" + kArrayAssets + "}");
    ASSERT_TRUE(arrayForm);
    EXPECT_EQ(textForm->assets, arrayForm->assets);
  }
  auto library = AssetLibrary::fromManifest(textForm);
  ASSERT_TRUE(library);
  EXPECT_EQ(library->ids(), (std::vector<std::string>{"data/vesk.dat", "data/fin.png"}));
  EXPECT_EQ(describe(*library, "data/vesk.dat"), "data/vesk.dat type=TEXT path=data/vesk.dat size=120 preload=yes");
  EXPECT_EQ(describe(*library, "data/fin.png"), "data/fin.png type=IMAGE path=data/fin.png size=0 preload=no");
  // bytesTotal adds the listed sizes: 120 + 0 = 120.
  EXPECT_EQ(library->bytesTotal(), 120);
}

TEST(AssetManifest, VersionDecidesTheFormOfAssets) {
  struct Case {
    const char* version;
    bool textForm;
  };
  // The dividing line is version 2: 0, -1 and 1.5 still take the text form, while 2.5, 3 and null
  // take the array.
  for (const Case& c : {Case{"2", true}, Case{"0", true}, Case{"-1", true}, Case{"1.5", true}, Case{"2.5", false},
                        Case{"3", false}, Case{"null", false}}) {
    SCOPED_TRACE(c.version);
    std::string assets = c.textForm ? "\"a" + kTextAssets + "h\"" : kArrayAssets;
    auto manifest = AssetManifest::parse(std::string(R"({"version":)") + c.version + R"(,"assets":)" + assets + "}");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->assets.size(), 2u);
    // Whatever version the file gives, the parsed manifest records 2.
    EXPECT_EQ(manifest->version, 2);
  }
  // Version 2 with a JSON array reads the array's text form, which the grammar refuses.
  const std::string versionTwoArray = R"({"version":2,"assets":)" + kArrayAssets + "}";
  // errorOf runs the call and returns the text it raised; rfind at position 0 tests that the text
  // starts with the prefix.
  const std::string error = errorOf([&] { AssetManifest::parse(versionTwoArray); });
  EXPECT_EQ(error.rfind("Invalid char [", 0), 0u) << error;
  // A form that holds no list gives no entries.
  EXPECT_EQ(AssetManifest::parse(R"({"version":2,"assets":"i5"})")->assets.size(), 0u);
  EXPECT_EQ(AssetManifest::parse(R"({"assets":{"id":"x"}})")->assets.size(), 0u);
  EXPECT_EQ(AssetManifest::parse(R"({"version":2,"assets":"au3h"})")->assets.size(), 3u);
}

TEST(AssetManifest, FieldsAndRootJoining) {
  // Empty text and empty bytes give no manifest without raising, while malformed JSON raises.
  EXPECT_FALSE(AssetManifest::parse(""));
  EXPECT_FALSE(AssetManifest::fromBytes({}));
  EXPECT_NE(errorOf([] { AssetManifest::parse("{"); }), "no error");  // the JSON reader's own message

  // Unknown members such as "other" are ignored and null items in "libraryArgs" are kept. With no
  // "assets" or "rootPath", the manifest has no entries and no root.
  auto manifest = AssetManifest::parse(
      R"({"name":"vesk","libraryType":"swf.exporters.animate.AnimateLibrary","libraryArgs":["vesk.json",null],)"
      R"("version":9,"other":1})");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->name, "vesk");
  EXPECT_EQ(manifest->libraryType, "swf.exporters.animate.AnimateLibrary");
  ASSERT_EQ(manifest->libraryArgs.size(), 2u);
  EXPECT_EQ(manifest->libraryArgs[0].toString(), "vesk.json");
  EXPECT_TRUE(manifest->libraryArgs[1].isNull());
  EXPECT_EQ(manifest->version, 2);
  EXPECT_EQ(manifest->assets.size(), 0u);
  EXPECT_FALSE(manifest->rootPath);
  EXPECT_FALSE(AssetManifest::parse(R"({"libraryType":null})")->libraryType);

  struct Case {
    std::optional<std::string> root;
    const char* file;  // the file's "rootPath" member, or nullptr for none
    std::optional<std::string> expected;
  };
  // A non-empty root and the file's value are joined with "/", so "./manifest" and "../" give
  // "./manifest/../". A missing or empty file value keeps the root as given, an empty or absent
  // root keeps the file's value, and with neither there is no root.
  for (const Case& c : {Case{"./manifest", "../", "./manifest/../"}, Case{"./manifest", nullptr, "./manifest"},
                        Case{"./manifest", "", "./manifest"}, Case{"", "lib", "lib"}, Case{std::nullopt, "lib", "lib"},
                        Case{std::nullopt, nullptr, std::nullopt}}) {
    std::string text = c.file ? std::string(R"({"rootPath":")") + c.file + "\"}" : "{}";
    SCOPED_TRACE(text + " with root " + c.root.value_or("(none)"));
    EXPECT_EQ(AssetManifest::parse(text, c.root)->rootPath, c.expected);
  }
}

TEST(AssetManifest, ManifestPathsAndTheirRoots) {
  struct Case {
    const char* path;
    const char* file;
    const char* root;
  };
  // A path ending in ".bundle", after any trailing separator is dropped and before any "?" query,
  // becomes that folder's "library.json" with "/" separators, and the query is kept at the end.
  // Other paths pass through unchanged. The root is the folder part, "" for a bare name, or the
  // bundle folder itself.
  for (const Case& c :
       {Case{"./manifest/default.json", "./manifest/default.json", "./manifest"},
        Case{"default.json", "default.json", ""}, Case{"a\\b\\c.json", "a\\b\\c.json", "a\\b"},
        Case{"lib/x.bundle", "lib/x.bundle/library.json", "lib/x.bundle"},
        Case{"lib\\x.bundle\\", "lib/x.bundle/library.json", "lib/x.bundle"},
        Case{"x.bundle?v=2", "x.bundle/library.json?v=2", "x.bundle"}, Case{"x.bundles", "x.bundles", ""}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AssetManifest::resolvePath(c.path), c.file);
    EXPECT_EQ(AssetManifest::resolveRootPath(std::nullopt, c.path), c.root);
  }
  EXPECT_EQ(AssetManifest::resolveRootPath("given", "a/b.json"), "given");
}

class AssetManifestFiles : public RegistryTest {};

TEST_F(AssetManifestFiles, FromFileReadsTheFileWithItsFolderAsRoot) {
  std::string path =
      dir.write("manifest/default.json", R"({"rootPath":"../","assets":[{"path":"data/a.txt","type":"TEXT"}]})");
  using Outcome = AssetManifest::FileReading::Outcome;
  auto reading = AssetManifest::fromFile(path);
  ASSERT_EQ(reading.outcome, Outcome::Parsed);
  ASSERT_TRUE(reading.manifest);
  // The file's folder becomes the root, and its "../" is joined on as in the parse cases.
  EXPECT_EQ(reading.manifest->rootPath, dir / "manifest" + "/../");
  auto library = AssetLibrary::fromManifest(reading.manifest);
  // getPath folds the "manifest/../" step, so the asset resolves to the data folder beside the
  // manifest folder.
  EXPECT_EQ(library->getPath("data/a.txt"), dir / "data/a.txt");

  auto empty = AssetManifest::fromFile(dir.write("empty.json", ""));
  EXPECT_EQ(empty.outcome, Outcome::Empty);
  EXPECT_FALSE(empty.manifest);

  auto missing = AssetManifest::fromFile(dir / "missing.json");
  EXPECT_EQ(missing.outcome, Outcome::Unreadable);
  EXPECT_FALSE(missing.manifest);

  dir.write("lib/x.bundle/library.json", R"({"assets":[]})");
  // A ".bundle" folder path reads its "library.json", and the folder itself becomes the root.
  auto bundle = AssetManifest::fromFile(dir / "lib/x.bundle");
  ASSERT_EQ(bundle.outcome, Outcome::Parsed);
  EXPECT_EQ(bundle.manifest->rootPath, dir / "lib/x.bundle");
}
