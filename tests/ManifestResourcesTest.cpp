/*
 * Tests for ManifestResources::init. From a configuration's rootPath it registers two bundle paths
 * and one library path in Assets, and splits the libraries "loading" and "default" into preload
 * lists. Libraries already in Assets::libraries go into preloadLibraries as objects, and the rest
 * go into preloadLibraryNames by name, both in that order. Tests change the shared Assets tables
 * directly and then call init.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ManifestResources.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/Assets.h"
#include "runtime/Dynamic.h"
#include "support/RegistryFixtures.h"

using lime::utils::AssetLibrary;
using lime::utils::Assets;
using runtime::Dynamic;

namespace {

class ManifestResourcesTest : public registrytest::RegistryTest {
 protected:
  // Wraps any Dynamic as the rootPath field, so rows can pass text, a number or null.
  static Dynamic configWithRoot(Dynamic root) {
    Dynamic config = Dynamic::object();
    config.set("rootPath", std::move(root));
    return config;
  }
};

// The root normalisation shown by the rows: a missing, empty or null rootPath becomes "./", a
// missing trailing slash is added, and a number is turned into text. The three registered paths
// are that root plus fixed suffixes.
TEST_F(ManifestResourcesTest, RootPathDecidesTheThreeRegisteredPaths) {
  struct Case {
    const char* label;
    Dynamic config;
    std::string root;
  };
  Dynamic noRootField = Dynamic::object();
  noRootField.set("width", 1024);
  const std::vector<Case> cases = {
      {"no configuration", Dynamic(), "./"},
      {"no rootPath field", noRootField, "./"},
      {"folder without slash", configWithRoot("assets"), "assets/"},
      {"folder with slash", configWithRoot("assets/"), "assets/"},
      {"absolute folder", configWithRoot("/opt/vesk"), "/opt/vesk/"},
      {"a number turned to text", configWithRoot(12), "12/"},
      // Not the file system's root: an empty or null root means the current folder.
      {"empty text", configWithRoot(""), "./"},
      {"null", configWithRoot(Dynamic()), "./"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // reset() comes from the fixture base and runs before every init here, so the size checks see
    // only this case's registrations.
    reset();
    ManifestResources::init(c.config);
    ASSERT_TRUE(ManifestResources::rootPath);
    EXPECT_EQ(*ManifestResources::rootPath, c.root);
    EXPECT_EQ(Assets::bundlePaths["vesk"], c.root + "lib/vesk.zip");
    EXPECT_EQ(Assets::bundlePaths["loading"], c.root + "lib/loading.zip");
    EXPECT_EQ(Assets::libraryPaths["default"], c.root + "manifest/default.json");
    EXPECT_EQ(Assets::bundlePaths.size(), 2u);
    EXPECT_EQ(Assets::libraryPaths.size(), 1u);
  }
}

TEST_F(ManifestResourcesTest, UnregisteredLibrariesArePreloadedByNameInOrder) {
  // With nothing registered in Assets::libraries, both libraries are listed by name, "loading"
  // first.
  ManifestResources::init(Dynamic());
  ASSERT_TRUE(ManifestResources::preloadLibraries);
  EXPECT_TRUE(ManifestResources::preloadLibraries->empty());
  EXPECT_EQ(*ManifestResources::preloadLibraryNames, (std::vector<std::string>{"loading", "default"}));
}

// The order comes from init, not from registration: "default" is registered first, yet "loading"
// comes out first.
TEST_F(ManifestResourcesTest, RegisteredLibrariesArePreloadedAsObjectsInOrder) {
  auto loading = std::make_shared<AssetLibrary>();
  auto manifest = std::make_shared<AssetLibrary>();
  auto movie = std::make_shared<AssetLibrary>();
  Assets::libraries["default"] = manifest;
  Assets::libraries["loading"] = loading;
  Assets::libraries["vesk"] = movie;  // never preloaded
  ManifestResources::init(Dynamic());
  ASSERT_EQ(ManifestResources::preloadLibraries->size(), 2u);
  EXPECT_EQ((*ManifestResources::preloadLibraries)[0], loading);
  EXPECT_EQ((*ManifestResources::preloadLibraries)[1], manifest);
  EXPECT_TRUE(ManifestResources::preloadLibraryNames->empty());

  // One registered, one not: each goes to its own list.
  Assets::libraries.erase("loading");
  // init is called again without reset, and the lists come out with one entry each. They are
  // replaced, not appended to.
  ManifestResources::init(Dynamic());
  ASSERT_EQ(ManifestResources::preloadLibraries->size(), 1u);
  EXPECT_EQ((*ManifestResources::preloadLibraries)[0], manifest);
  EXPECT_EQ(*ManifestResources::preloadLibraryNames, std::vector<std::string>{"loading"});
}

}  // namespace
