// The data tree that ships under assets/ preloads with today's kit through the
// program's own preloading steps, read from the repository's folder (no chdir).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ApplicationMain.h"
#include "ManifestResources.h"
#include "lime/app/EventLoop.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"
#include "lime/utils/Preloader.h"
#include "openfl/display/Preloader.h"
#include "openfl/utils/Assets.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "support/RegistryFixtures.h"

using lime::utils::Assets;

namespace {

class ShippedAssetsTest : public registrytest::RegistryTest {
 protected:
  static runtime::Dynamic configWithRoot(const std::string& root) {
    runtime::Dynamic config = runtime::Dynamic::object();
    config.set("rootPath", root);
    return config;
  }

  static std::string assetsDir() { return std::string(VESK_ASSETS_DIR); }
};

TEST_F(ShippedAssetsTest, PreloadsLoadingAndDefaultThenHandsOverOnce) {
  ManifestResources::init(configWithRoot(assetsDir()));
  ASSERT_EQ(*ManifestResources::preloadLibraryNames, (std::vector<std::string>{"loading", "default"}));

  lime::utils::Preloader kitPreloader;
  std::vector<std::string> journal;
  auto preloader = ApplicationMain::preload(kitPreloader, [&] {
    journal.push_back(std::string("hand-over, kit complete ") + (kitPreloader.complete ? "yes" : "no"));
  });
  kitPreloader.onComplete.add([&] { journal.push_back("kit listener after"); });  // runs after the hand-over
  // A failed load raises out of runUntil through the error log.
  loop.runUntil([&] { return kitPreloader.complete; });

  EXPECT_EQ(journal, (std::vector<std::string>{"hand-over, kit complete yes", "kit listener after"}));
  EXPECT_TRUE(Assets::preloadComplete);
  const auto& bar = *preloader->display();
  EXPECT_GT(bar.total(), 0);
  EXPECT_EQ(bar.loaded(), bar.total());
  EXPECT_TRUE(bar.isLoaded());
  EXPECT_TRUE(bar.isUnloaded());

  ASSERT_TRUE(Assets::getLibrary("loading"));
  ASSERT_TRUE(Assets::getLibrary("default"));
  auto text = openfl::utils::Assets::getText("data/vesk.dat");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "{\"width\":800,\"height\":600}\n{\"0\":\"none\"}\n");

  // Preloading is over: a library not loaded yet is no longer "not yet preloaded".
  try {
    openfl::utils::Assets::getText("vesk:data/vesk.dat");
    ADD_FAILURE() << "expected the error log to raise";
  } catch (const runtime::Error& error) {
    EXPECT_EQ(error.text(), "[lime.utils.Assets] ERROR: There is no asset library named \"vesk\"");
  }
}

TEST_F(ShippedAssetsTest, AMissingManifestNeverHandsOver) {
  // The tree without its manifest: a folder holding only the loading bundle.
  std::filesystem::create_directories(dir / "lib");
  std::filesystem::copy_file(assetsDir() + "/lib/loading.zip", dir / "lib/loading.zip");
  ManifestResources::init(configWithRoot(dir.path().string()));
  lime::utils::Preloader kitPreloader;
  bool handedOver = false;
  ApplicationMain::preload(kitPreloader, [&] { handedOver = true; });
  try {
    loop.runUntil([&] { return kitPreloader.complete; });
    ADD_FAILURE() << "expected the error log to raise";
  } catch (const runtime::Error& error) {
    EXPECT_EQ(error.text(), "[lime.utils.Preloader] ERROR: There is no asset library with an ID of \"default\"");
  }
  EXPECT_FALSE(handedOver);
  EXPECT_FALSE(kitPreloader.complete);
  // Let the bundle's load, still on its way, settle before the loop goes.
  auto loading = Assets::loadLibrary("loading");
  settle(loading);
  EXPECT_TRUE(loading.isComplete());
  EXPECT_FALSE(kitPreloader.complete);
}

}  // namespace
