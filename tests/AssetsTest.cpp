/*
 * Exercises the Assets registry: it splits ids into library and asset name, loads libraries, and
 * looks assets up once they are registered. loadLibrary takes a manifest path from libraryPaths or
 * an archive from bundlePaths; with neither, it takes the id itself as a manifest path or
 * ".bundle" folder. The returned future settles on a later pass of the event loop, and repeated
 * calls share one pending load. The fixture's loaded and failure helpers give a future's library
 * or error text. The tests also cover failure messages, lookups that raise or print under
 * Log::throwErrors, and loops destroyed mid-load.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "lime/graphics/Image.h"
#include "lime/media/AudioBuffer.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"
#include "runtime/Error.h"
#include "runtime/Type.h"
#include "support/Errors.h"
#include "support/RegistryFixtures.h"

using lime::utils::AssetLibrary;
using lime::utils::Assets;
using lime::utils::Log;
using registrytest::RegistryTest;
using registrytest::shortOgg;
using registrytest::smallPng;

TEST(Assets, AssetIdsSplitAtTheFirstColon) {
  using Split = std::pair<std::string, std::string>;
  // With no colon the library is "default", and an empty part before the colon also means
  // "default". Only the first colon splits, so "vesk:a:b" keeps "a:b" as the name.
  EXPECT_EQ(Assets::splitId("data/vesk.dat"), Split("default", "data/vesk.dat"));
  EXPECT_EQ(Assets::splitId("loading:"), Split("loading", ""));
  EXPECT_EQ(Assets::splitId("vesk:a:b"), Split("vesk", "a:b"));
  EXPECT_EQ(Assets::splitId(":x"), Split("default", "x"));
}

class AssetsRoads : public RegistryTest {
 protected:
  // The player's data tree: a manifest beside the data folder, reaching it through "../".
  void writeDefaultManifest(bool preload) {
    dir.write("data/vesk.dat", "clip data");
    dir.write("data/fin.png", smallPng(33));
    dir.write("data/audio/bgm.ogg", shortOgg(330));
    std::string flag = preload ? "true" : "false";
    dir.write("manifest/default.json", R"({"name":"default","rootPath":"../","assets":[
      {"path":"data/vesk.dat","type":"TEXT","size":9,"preload":)" +
                                           flag + R"(},
      {"path":"data/fin.png","type":"IMAGE","size":100,"preload":)" +
                                           flag + R"(},
      {"path":"data/audio/bgm.ogg","type":"MUSIC","size":1000,"preload":)" +
                                           flag + R"(}]})");
    // Registering the manifest path under "default" makes loadLibrary("default") read that
    // manifest.
    Assets::libraryPaths["default"] = dir / "manifest/default.json";
  }
};

TEST_F(AssetsRoads, ManifestPathRoadRegistersBeforeItsOwnLoadAndLoadsOnce) {
  writeDefaultManifest(true);
  auto future = Assets::loadLibrary("default");
  EXPECT_FALSE(future.isComplete() || future.isError());  // outcome on a later pass of the loop
  // A second call while the first is pending returns the same future, so the library is read only
  // once.
  EXPECT_TRUE(Assets::loadLibrary("default").sameAs(future));

  std::vector<int> registeredDuringProgress;
  int completions = 0;
  future.onProgress([&](int loaded, int total) {
    // Each progress call records whether "default" is already registered, which must hold before
    // its own load finishes.
    registeredDuringProgress.push_back(Assets::getLibrary("default") != nullptr);
    EXPECT_TRUE(loop.isLoopThread());
    EXPECT_EQ(total, 1109);
  });
  future.onComplete([&](const std::shared_ptr<AssetLibrary>&) {
    ++completions;
    EXPECT_TRUE(loop.isLoopThread());
  });
  auto library = loaded(future);
  ASSERT_TRUE(library);
  EXPECT_EQ(completions, 1);
  // Three progress calls arrive for the three preloaded assets, and the library is registered
  // during each of them.
  EXPECT_EQ(registeredDuringProgress, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Assets::getLibrary("default"), library);
  // An empty library name also resolves to the default library.
  EXPECT_EQ(Assets::getLibrary(""), library);

  // Once loaded, the same library again, at once.
  auto again = Assets::loadLibrary("default");
  // Once loaded, loadLibrary returns a future that is already complete with the same library.
  ASSERT_TRUE(again.isComplete());
  EXPECT_EQ(again.value(), library);

  EXPECT_EQ(Assets::getText("data/vesk.dat"), "clip data");
  EXPECT_EQ(Assets::getImage("data/fin.png")->pixel(0, 0)[0], 33);
  EXPECT_TRUE(Assets::getAudioBuffer("default:data/audio/bgm.ogg"));  // MUSIC found by the sound lookup
  // exists with "SOUND" accepts a MUSIC entry, while a TEXT entry does not pass as "IMAGE".
  EXPECT_TRUE(Assets::exists("data/audio/bgm.ogg", "SOUND"));
  EXPECT_FALSE(Assets::exists("data/vesk.dat", "IMAGE"));
  EXPECT_EQ(Assets::getPath("data/fin.png"), dir / "data/fin.png");
}

TEST_F(AssetsRoads, LookupsReadFilesSynchronouslyWhenNotPreloaded) {
  writeDefaultManifest(false);
  ASSERT_TRUE(loaded(Assets::loadLibrary("default")));
  EXPECT_EQ(Assets::getText("data/vesk.dat"), "clip data");
  // Removing and emptying files after the load shows that lookups of non-preloaded assets read the
  // disk at call time.
  std::filesystem::remove(dir.path() / "data/vesk.dat");
  std::filesystem::resize_file(dir.path() / "data/fin.png", 0);
  // Listed but missing or empty: null, with no report even while the log raises.
  EXPECT_FALSE(Assets::getText("data/vesk.dat"));
  EXPECT_FALSE(Assets::getImage("data/fin.png"));
}

TEST_F(AssetsRoads, BundleRoadDecodesTheArchiveAndRegistersTheLibrary) {
  dir.write("in/a.png", smallPng(10));
  dir.write("in/b.png", smallPng(20));
  dir.write("in/notes.txt", "notes");
  // writeBundle builds an archive holding two pictures and a text under the names given before
  // each "=".
  registrytest::writeBundle(dir / "lib/vesk.zip",
                            {"--text-assets", "bitmaps/a.png=" + dir / "in/a.png", "bitmaps/b.png=" + dir / "in/b.png",
                             "notes.txt=" + dir / "in/notes.txt"});
  Assets::bundlePaths["vesk"] = dir / "lib/vesk.zip";
  auto future = Assets::loadLibrary("vesk");
  EXPECT_TRUE(Assets::loadLibrary("vesk").sameAs(future));
  auto library = loaded(future);
  ASSERT_TRUE(library);
  EXPECT_EQ(Assets::getLibrary("vesk"), library);
  // Deleting the archive's folder after the load shows the bundle's assets were decoded into
  // memory during it.
  std::filesystem::remove_all(dir.path() / "lib");
  EXPECT_EQ(Assets::getImage("vesk:bitmaps/b.png")->pixel(1, 1)[0], 20);
  EXPECT_EQ(Assets::getText("vesk:notes.txt"), "notes");
}

TEST_F(AssetsRoads, BundleWithoutManifestAndIdsAsManifestPaths) {
  dir.write("in/a.txt", "plain");
  // An archive with no manifest still yields its files by their archive names through the text
  // lookup, but its entries are not typed as images.
  registrytest::writeZip(dir / "lib/raw.zip", {{"docs/a.txt", dir / "in/a.txt"}});
  Assets::bundlePaths["raw"] = dir / "lib/raw.zip";
  loaded(Assets::loadLibrary("raw"));
  EXPECT_EQ(Assets::getText("raw:docs/a.txt"), "plain");
  EXPECT_FALSE(Assets::exists("raw:docs/a.txt", "IMAGE"));

  // No registered path: the id is the manifest's path, its folder the root.
  dir.write("side/x.txt", "beside");
  std::string manifest = dir.write("side/m.json", R"({"assets":[{"path":"x.txt","type":"TEXT"}]})");
  auto byPath = loaded(Assets::loadLibrary(manifest));
  ASSERT_TRUE(byPath);
  EXPECT_EQ(byPath->getText("x.txt"), "beside");
  // The library is registered under the full manifest path it was loaded by.
  EXPECT_EQ(Assets::getLibrary(manifest), byPath);

  // A ".bundle" folder means its "library.json", with the folder as the root.
  dir.write("pack.bundle/y.txt", "bundled");
  dir.write("pack.bundle/library.json", R"({"assets":[{"path":"y.txt","type":"TEXT"}]})");
  auto folder = loaded(Assets::loadLibrary(dir / "pack.bundle"));
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->getText("y.txt"), "bundled");
}

TEST_F(AssetsRoads, FailuresOfEachRoad) {
  // Each file below breaks the load at a different step: an empty or malformed manifest, an
  // unknown library type, an asset that fails to preload, an archive that is not one, an Animate
  // bundle whose description is no JSON, and an archive whose manifest is empty.
  dir.write("manifest/empty.json", "");
  dir.write("manifest/broken.json", "{\"assets\":");
  dir.write("manifest/unknown.json", R"({"libraryType":"no.such.Library","assets":[]})");
  dir.write("manifest/badpreload.json", R"({"assets":[{"id":"gone","path":"gone.txt","type":"TEXT","preload":true}]})");
  dir.write("lib/notzip.zip", "this is no archive");
  dir.write("in/a.txt", "a");
  registrytest::writeBundle(dir / "lib/animate.zip", {"--animate", "a.txt", "a.txt=" + dir / "in/a.txt"});
  dir.write("in/library.json", "");
  registrytest::writeZip(dir / "lib/emptymanifest.zip", {{"library.json", dir / "in/library.json"}});
  // What no regular file is fails at once, by name: an endless device, a FIFO that
  // nobody writes to, a folder.
  std::filesystem::create_symlink("/dev/zero", dir / "lib/zero.zip");
  ASSERT_EQ(mkfifo((dir / "lib/fifo.zip").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "manifest/folder.json");
  // The FIFO sits where fifoasset.json's asset path resolves, so that library fails on its preload
  // rather than on its manifest.
  ASSERT_EQ(mkfifo((dir / "manifest/fifo.txt").c_str(), 0600), 0);
  dir.write("manifest/fifoasset.json", R"({"assets":[{"id":"f","path":"fifo.txt","type":"TEXT","preload":true}]})");

  // "vesk" and "default" point at files that were never written, and they fail with the same
  // message as an id with no path at all.
  Assets::bundlePaths["vesk"] = dir / "lib/vesk.zip";
  Assets::bundlePaths["notzip"] = dir / "lib/notzip.zip";
  Assets::bundlePaths["animate"] = dir / "lib/animate.zip";
  Assets::bundlePaths["emptymanifest"] = dir / "lib/emptymanifest.zip";
  Assets::libraryPaths["default"] = dir / "manifest/default.json";
  Assets::libraryPaths["empty"] = dir / "manifest/empty.json";
  Assets::libraryPaths["broken"] = dir / "manifest/broken.json";
  Assets::libraryPaths["unknown"] = dir / "manifest/unknown.json";
  Assets::libraryPaths["badpreload"] = dir / "manifest/badpreload.json";
  Assets::bundlePaths["zero"] = dir / "lib/zero.zip";
  Assets::bundlePaths["fifo"] = dir / "lib/fifo.zip";
  Assets::libraryPaths["folder"] = dir / "manifest/folder.json";
  Assets::libraryPaths["fifoasset"] = dir / "manifest/fifoasset.json";

  struct Case {
    const char* id;
    std::string error;  // the whole text, or its start when it ends in "..."
  };
  for (const Case& c : {
           // badpreload.json has no rootPath, so its asset path is taken against the manifest's
           // folder, giving manifest/gone.txt inside the temporary folder.
           Case{"vesk", "There is no asset library with an ID of \"vesk\""},
           Case{"default", "There is no asset library with an ID of \"default\""},
           Case{"nothing-here", "There is no asset library with an ID of \"nothing-here\""},
           Case{"notzip", "Cannot load bundle for library \"notzip\": Invalid Zip Data"},
           Case{"empty", "Cannot parse asset manifest for library \"empty\""},
           Case{"broken", "Cannot parse asset manifest for library \"broken\": ..."},
           Case{"unknown", "Cannot open library \"unknown\""},
           // The Animate library reads its description, here a text that is not JSON:
           // its own load fails with the reader's error.
           Case{"animate", "Invalid char 97 at position 0"},
           Case{"emptymanifest", "Cannot open library \"emptymanifest\""},
           Case{"badpreload", "Error loading asset \"gone\": Cannot read file \"" + dir / "manifest/gone.txt" + "\""},
           Case{"zero", "Cannot load bundle for library \"zero\": Cannot read \"" + dir / "lib/zero.zip" +
                            "\": not a regular file"},
           Case{"fifo", "Cannot load bundle for library \"fifo\": Cannot read \"" + dir / "lib/fifo.zip" +
                            "\": not a regular file"},
           Case{"folder", "Cannot parse asset manifest for library \"folder\": Cannot read \"" +
                              dir / "manifest/folder.json" + "\": not a regular file"},
           Case{"fifoasset",
                "Error loading asset \"f\": Cannot read \"" + dir / "manifest/fifo.txt" + "\": not a regular file"},
       }) {
    SCOPED_TRACE(c.id);
    testing::internal::CaptureStdout();
    // failure drives the load to its end and returns the error text; stdout is captured because
    // only the unknown library type prints a warning.
    std::string error = failure(Assets::loadLibrary(c.id));
    std::string printed = testing::internal::GetCapturedStdout();
    // An expected text ending in "..." is checked as a prefix, and the actual error must carry
    // more text after it.
    if (c.error.size() > 3 && c.error.compare(c.error.size() - 3, 3, "...") == 0) {
      std::string start = c.error.substr(0, c.error.size() - 3);
      EXPECT_EQ(error.substr(0, start.size()), start) << error;
      EXPECT_GT(error.size(), start.size());
    } else {
      EXPECT_EQ(error, c.error);
    }
    if (std::string(c.id) == "unknown") {
      EXPECT_EQ(printed, "[lime.utils.AssetLibrary] WARNING: Could not find library type: no.such.Library\n");
    } else {
      EXPECT_EQ(printed, "");
    }
  }
  // Only the libraries whose own load failed were registered.
  EXPECT_EQ(Assets::libraries.size(), 3u);
  // badpreload, fifoasset and animate got as far as creating their library before its load failed;
  // every other case failed before that point.
  EXPECT_TRUE(Assets::getLibrary("badpreload"));
  EXPECT_TRUE(Assets::getLibrary("fifoasset"));
  EXPECT_TRUE(Assets::getLibrary("animate"));
}

TEST_F(AssetsRoads, LookupErrorsRaiseOrPrintAndYieldNull) {
  // The entries carry ids and types but no paths, so even a found lookup has no file behind it.
  auto library = AssetLibrary::fromManifest(lime::utils::AssetManifest::parse(
      R"({"assets":[{"id":"data/vesk.dat","type":"TEXT"},{"id":"data/fin.png","type":"IMAGE"},{"id":"b","type":"BINARY"}]})"));
  struct Case {
    const char* name;
    bool registered;               // whether "default" is registered for this lookup
    std::function<bool()> lookup;  // true when it yielded something
    std::string message;
  };
  const std::vector<Case> cases = {
      {"text, no library", false, [] { return Assets::getText("data/vesk.dat").has_value(); },
       "There is no asset library named \"default\", or it is not yet preloaded"},
      {"picture, other library", true, [] { return Assets::getImage("vesk:x") != nullptr; },
       "There is no asset library named \"vesk\", or it is not yet preloaded"},
      {"text as picture", true, [] { return Assets::getImage("data/vesk.dat") != nullptr; },
       "There is no IMAGE asset with an ID of \"data/vesk.dat\""},
      {"missing text", true, [] { return Assets::getText("default:data/none.dat").has_value(); },
       "There is no TEXT asset with an ID of \"default:data/none.dat\""},
      {"picture as sound", true, [] { return Assets::getAudioBuffer("data/fin.png") != nullptr; },
       "There is no SOUND asset with an ID of \"data/fin.png\""},
      {"missing bytes", true, [] { return Assets::getBytes("none") != nullptr; },
       "There is no BINARY asset with an ID of \"none\""},
      {"missing path", true, [] { return Assets::getPath("none").has_value(); },
       "There is no asset with an ID of \"none\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Registering null leaves "default" with no library, which the first case needs.
    Assets::registerLibrary("default", c.registered ? library : nullptr);
    Log::throwErrors = true;
    // Each lookup runs twice. While raising, it fails with the log's prefixed message; while
    // printing, it writes the same line to stdout and yields nothing.
    EXPECT_EQ(errorOf([&] { c.lookup(); }), "[lime.utils.Assets] ERROR: " + c.message);
    Log::throwErrors = false;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.lookup());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[lime.utils.Assets] ERROR: " + c.message + "\n");
  }
  // After preloading the library name stands alone.
  Assets::preloadComplete = true;
  Log::throwErrors = true;
  EXPECT_EQ(errorOf([] { Assets::getText("vesk:x"); }),
            "[lime.utils.Assets] ERROR: There is no asset library named \"vesk\"");
  // A binary asset is found by the text lookup and read as text; no file gives null without report.
  EXPECT_FALSE(Assets::getText("b"));
  // exists answers false for an unregistered library without raising, even though throwErrors is
  // still true.
  EXPECT_FALSE(Assets::exists("vesk:x"));
}

namespace {
// A library class whose own load raises, as a library with a malformed description does.
class RaisingLibrary : public AssetLibrary {
 public:
  // The constructor takes the library arguments and ignores them.
  explicit RaisingLibrary(const std::vector<runtime::Dynamic>&) {}
  LoadFuture load() override { throw runtime::Error("Invalid char } at position 3"); }
};
}  // namespace

TEST_F(AssetsRoads, ALibraryWhoseOwnLoadRaisesFailsItsLoad) {
  // The manifest's libraryType names the class registered here, so loading that manifest builds
  // this class.
  AssetLibrary::registerLibraryType<RaisingLibrary>("test.RaisingLibrary");
  Assets::libraryPaths["raising"] = dir.write("manifest/raising.json", R"({"libraryType":"test.RaisingLibrary"})");
  // The raise becomes the future's error, with its text unchanged.
  EXPECT_EQ(failure(Assets::loadLibrary("raising")), "Invalid char } at position 3");
  // Unregistering keeps the type name from reaching later tests.
  runtime::Type::unregisterClass("test.RaisingLibrary");
}

TEST_F(AssetsRoads, ALoadWhoseLoopIsDestroyedDoesNotHoldUpTheNextOne) {
  writeDefaultManifest(true);
  {
    lime::app::EventLoop doomed;  // current on this thread until it is destroyed
    // The load is scheduled on the doomed loop, which is destroyed while the load is still
    // pending.
    auto first = Assets::loadLibrary("default");
    EXPECT_FALSE(first.isComplete() || first.isError());
  }
  // This call must start a fresh load on the current loop instead of returning the stale pending
  // future.
  auto second = Assets::loadLibrary("default");
  auto library = loaded(second);
  ASSERT_TRUE(library);
  EXPECT_TRUE(library->isLoaded());
  EXPECT_EQ(Assets::getText("data/vesk.dat"), "clip data");
}

TEST_F(AssetsRoads, ALibraryLoadWhoseLoopIsDestroyedDoesNotHoldUpTheNextOne) {
  writeDefaultManifest(true);
  auto library =
      AssetLibrary::fromManifest(lime::utils::AssetManifest::fromFile(dir / "manifest/default.json").manifest);
  ASSERT_TRUE(library);
  {
    lime::app::EventLoop doomed;
    auto first = library->load();
    EXPECT_FALSE(first.isComplete() || first.isError());
    EXPECT_TRUE(library->load().sameAs(first));  // one load while its loop lives
  }
  // Once the loop is gone, a new load on the same library completes and marks it loaded.
  EXPECT_TRUE(loaded(library->load()));
  EXPECT_TRUE(library->isLoaded());
}
