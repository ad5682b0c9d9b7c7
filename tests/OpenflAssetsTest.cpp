/*
 * Tests the display kit's asset lookups and library loading against a temporary data tree. SetUp
 * writes the data files and a manifest that lists them by type, and it also lists one file that is
 * never written. `registerDefault` turns that manifest into the "default" library and registers
 * it, so a test sees assets only after calling it or `loadLibrary`. Failed lookups are checked
 * twice: first as the raised report caught by `errorOf`, then as a printed line with
 * `Log::throwErrors` off. Load tests wait on their futures through `settle` and then compare the
 * registry's entry with the library the future gave.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lime/app/EventLoop.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"
#include "openfl/utils/AssetLibrary.h"
#include "openfl/utils/Assets.h"
#include "runtime/Error.h"
#include "support/Errors.h"
#include "support/MediaFixtures.h"
#include "support/RegistryFixtures.h"

using lime::utils::Assets;
using lime::utils::Log;

namespace {

// A data tree like the shipped one: a manifest under manifest/ whose entries name
// files under data/.
class OpenflAssetsTest : public registrytest::RegistryTest {
 protected:
  void SetUp() override {
    // The base setup runs first, and the files are written before the manifest that names them.
    RegistryTest::SetUp();
    dir.write("data/vesk.dat", "{\"width\":800,\"height\":600}\n");
    dir.write("data/raw.bin", "raw text");
    // Two pixels in one row, which `LookupsFindTheirAcceptedTypes` reads back as width 2 and
    // height 1.
    dir.write("data/fin.png", testsupport::makeRgbaPng(2, 1, {255, 0, 0, 255, 0, 0, 255, 128}));
    auto ogg = registrytest::shortOgg();
    dir.write("data/audio/theme.ogg", ogg);
    // Brackets in the file name check that an ID holding "[0]" is used as it stands.
    dir.write("data/audio/vesk[0].ogg", ogg);
    // With rootPath "../" the manifest's paths resolve from manifest/ up to the tree's root, so
    // "data/vesk.dat" reaches the file written above. "data/gone.txt" is listed but has no file.
    manifestPath = dir.write("manifest/default.json", R"({"rootPath": "../", "assets": [
      {"id": "data/vesk.dat", "path": "data/vesk.dat", "type": "TEXT"},
      {"id": "data/raw.bin", "path": "data/raw.bin", "type": "BINARY"},
      {"id": "data/fin.png", "path": "data/fin.png", "type": "IMAGE"},
      {"id": "data/audio/theme.ogg", "path": "data/audio/theme.ogg", "type": "MUSIC"},
      {"id": "data/audio/vesk[0].ogg", "path": "data/audio/vesk[0].ogg", "type": "SOUND"},
      {"id": "data/gone.txt", "path": "data/gone.txt", "type": "TEXT"}
    ]})");
  }

  // Builds the "default" library from the manifest and registers it, as its load does.
  std::shared_ptr<lime::utils::AssetLibrary> registerDefault() {
    // A manifest that fails to parse fails the test here, but the code still goes on to build and
    // register.
    auto manifest = lime::utils::AssetManifest::fromFile(manifestPath).manifest;
    EXPECT_TRUE(manifest);
    auto library = lime::utils::AssetLibrary::fromManifest(manifest);
    // Once registered as "default", an ID with no "name:" prefix looks in this library.
    Assets::registerLibrary("default", library);
    return library;
  }

  std::string manifestPath;
};

TEST_F(OpenflAssetsTest, LookupsFindTheirAcceptedTypes) {
  registerDefault();
  auto text = openfl::utils::Assets::getText("data/vesk.dat");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "{\"width\":800,\"height\":600}\n");
  // The explicit "default:" prefix gives the same text as the bare ID.
  EXPECT_EQ(openfl::utils::Assets::getText("default:data/vesk.dat"), text);
  EXPECT_EQ(openfl::utils::Assets::getText("data/raw.bin"), "raw text");  // BINARY reads as text

  auto picture = openfl::utils::Assets::getBitmapData("data/fin.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 2);
  EXPECT_EQ(picture->height(), 1);

  for (const char* id : {"data/audio/theme.ogg", "data/audio/vesk[0].ogg"}) {  // MUSIC and SOUND alike
    SCOPED_TRACE(id);
    auto sound = openfl::utils::Assets::getSound(id);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->buffer()->channels, 1);
    EXPECT_EQ(sound->buffer()->sampleRate, 22050);
    // About 100, within 1 either way.
    EXPECT_NEAR(sound->length(), 100.0, 1.0);
    // Music stays encoded and decodes as it plays; an effect is decoded at once.
    EXPECT_EQ(sound->buffer()->isStreamed(), std::string(id) == "data/audio/theme.ogg");
  }

  // Listed, but the file is not there: null with no report.
  EXPECT_EQ(errorOf([] { EXPECT_FALSE(openfl::utils::Assets::getText("data/gone.txt")); }), "no error");
}

// For each case the registry is reset, "default" is registered or not, and `preloadComplete` is
// set. Then one lookup runs with raising on and one with raising off. With no "default" library,
// the report gains ", or it is not yet preloaded" only while preloading is not complete.
TEST_F(OpenflAssetsTest, MissingLibraryOrAssetGoesToTheRegistrysErrorLog) {
  struct Case {
    const char* label;
    std::function<bool()> lookup;  // true when it gave something
    bool registered;
    bool preloaded;
    std::string line;
  };
  const std::string noDefault = "[lime.utils.Assets] ERROR: There is no asset library named \"default\"";
  const std::vector<Case> cases = {
      {"text, before preloading", [] { return bool(openfl::utils::Assets::getText("data/vesk.dat")); }, false, false,
       noDefault + ", or it is not yet preloaded"},
      {"picture, before preloading", [] { return bool(openfl::utils::Assets::getBitmapData("data/fin.png")); }, false,
       false, noDefault + ", or it is not yet preloaded"},
      {"sound, after preloading", [] { return bool(openfl::utils::Assets::getSound("data/audio/theme.ogg")); }, false,
       true, noDefault},
      {"other library", [] { return bool(openfl::utils::Assets::getText("vesk:data/vesk.dat")); }, true, true,
       "[lime.utils.Assets] ERROR: There is no asset library named \"vesk\""},
      {"text not listed", [] { return bool(openfl::utils::Assets::getText("data/none.dat")); }, true, false,
       "[lime.utils.Assets] ERROR: There is no TEXT asset with an ID of \"data/none.dat\""},
      {"picture listed as text", [] { return bool(openfl::utils::Assets::getBitmapData("data/vesk.dat")); }, true, true,
       "[lime.utils.Assets] ERROR: There is no IMAGE asset with an ID of \"data/vesk.dat\""},
      {"sound listed as picture", [] { return bool(openfl::utils::Assets::getSound("default:data/fin.png")); }, true,
       true, "[lime.utils.Assets] ERROR: There is no SOUND asset with an ID of \"default:data/fin.png\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears the previous case's library and flags, so each case starts from its own settings
    // only.
    reset();
    if (c.registered) registerDefault();
    Assets::preloadComplete = c.preloaded;

    // With raising on, `errorOf` catches the report's text. The lookup's result is ignored because
    // it never returns.
    EXPECT_EQ(errorOf([&] { c.lookup(); }), c.line);

    // With raising off the line is printed and the lookup gives null.
    Log::throwErrors = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.lookup());
    // The printed report is the same line as the raised one, ended by one newline.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line + "\n");
  }
}

TEST_F(OpenflAssetsTest, LoadLibraryWrapsAPlainLibraryAndRegistersTheWrapper) {
  // The loader finds the "default" manifest through this name-to-path map.
  Assets::libraryPaths["default"] = manifestPath;
  std::vector<int> progress;
  std::shared_ptr<openfl::utils::AssetLibrary> loaded;
  auto future = openfl::utils::Assets::loadLibrary("default");
  future.onComplete([&](const std::shared_ptr<openfl::utils::AssetLibrary>& library) { loaded = library; });
  future.onError([](const runtime::Dynamic& error) { FAIL() << error.toString(); });
  settle(future);

  ASSERT_TRUE(loaded);
  // The loaded library is a display-kit wrapper, and `proxy()` is the plain library built from the
  // manifest.
  ASSERT_TRUE(loaded->proxy());
  // The registry now holds the wrapper in place of any plain library under "default".
  EXPECT_EQ(Assets::getLibrary("default"), loaded);
  EXPECT_EQ(openfl::utils::Assets::getText("data/raw.bin"), "raw text");  // through the wrapper

  // A second load meets the wrapper and keeps it.
  auto again = openfl::utils::Assets::loadLibrary("default");
  settle(again);
  // This second load meets the registered wrapper, and the test requires it to be complete after
  // settling.
  ASSERT_TRUE(again.isComplete());
  EXPECT_EQ(again.value(), loaded);
  EXPECT_EQ(Assets::getLibrary("default"), loaded);
}

// Both loads start before either settles, yet they end with one wrapper, and that wrapper is what
// the registry holds.
TEST_F(OpenflAssetsTest, OverlappingLoadsGiveOneWrapperThatReportsTheWrappedLoad) {
  Assets::libraryPaths["pre"] = dir.write("manifest/preloaded.json", R"({"rootPath": "../", "assets": [
      {"id": "raw", "path": "data/raw.bin", "type": "BINARY", "size": 8, "preload": true}]})");
  auto first = openfl::utils::Assets::loadLibrary("pre");
  auto second = openfl::utils::Assets::loadLibrary("pre");
  settle(first);
  settle(second);
  ASSERT_TRUE(first.isComplete());
  ASSERT_TRUE(second.isComplete());
  EXPECT_EQ(first.value(), second.value());
  EXPECT_EQ(Assets::getLibrary("pre"), first.value());

  // The wrapper reports what its wrapped library loaded (the preloader reads these).
  auto wrapper = first.value();
  ASSERT_TRUE(wrapper->proxy());
  EXPECT_TRUE(wrapper->isLoaded());
  EXPECT_EQ(wrapper->bytesTotal(), 8);
  EXPECT_EQ(wrapper->bytesLoaded(), 8);
  const lime::utils::AssetLibrary& asBase = *wrapper;
  // Read through a base-class reference the total is still 8, so the wrapper's byte counts are the
  // ones a preloader holding the base type sees.
  EXPECT_EQ(asBase.bytesTotal(), 8);
  // Loading the wrapper again gives a future that is already complete.
  EXPECT_TRUE(wrapper->load().isComplete());
}

TEST_F(OpenflAssetsTest, LoadLibraryKeepsADisplayKitLibraryAndPassesFailuresOn) {
  auto own = std::make_shared<openfl::utils::AssetLibrary>();
  Assets::registerLibrary("own", own);
  auto kept = openfl::utils::Assets::loadLibrary("own");
  // A library that is already of the display kit's type comes back complete at once, with no
  // settling, and it stays registered as it was.
  ASSERT_TRUE(kept.isComplete());
  EXPECT_EQ(kept.value(), own);
  EXPECT_EQ(Assets::getLibrary("own"), own);

  Assets::bundlePaths["vesk"] = dir / "lib/vesk.zip";  // not there
  auto failed = openfl::utils::Assets::loadLibrary("vesk");
  settle(failed);
  // A bundle path to a missing file ends the load in an error with this text, and nothing is
  // registered under the name.
  ASSERT_TRUE(failed.isError());
  EXPECT_EQ(failed.error().toString(), "There is no asset library with an ID of \"vesk\"");
  EXPECT_FALSE(Assets::getLibrary("vesk"));
}

}  // namespace
