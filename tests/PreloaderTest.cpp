/*
 * Tests lime's Preloader. Library objects added by `addLibrary` load first, one after another in
 * order. All library names then start together, each looked up in the registry. Progress adds up
 * byte counts, with 200 counted for each library until it reports a total of its own. Completion
 * sets both `complete` and `Assets::preloadComplete`, and each fires once. A failed load goes to
 * the error log, which raises or prints depending on `Log::throwErrors`, and then the preloader
 * never completes. `HandLibrary` lets a test settle each load by hand, and the journal records
 * load requests, progress and completion in the order they happened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lime/app/EventLoop.h"
#include "lime/app/Future.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"
#include "lime/utils/Preloader.h"
#include "runtime/Error.h"
#include "support/AssetRegistry.h"
#include "support/RegistryFixtures.h"

using lime::app::Future;
using lime::app::Promise;
using lime::utils::AssetLibrary;
using lime::utils::Assets;
using lime::utils::Log;
using lime::utils::Preloader;

namespace {

// A library whose load the test settles by hand, recording when it was asked.
class HandLibrary : public AssetLibrary {
 public:
  // The journal belongs to the fixture and outlives every library made by it.
  HandLibrary(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}

  // Every call returns a future of the same promise, so repeated loads share one settlement.
  Future<std::shared_ptr<AssetLibrary>> load() override {
    journal_.push_back("load " + name_);
    ++loads;
    return promise.future();
  }

  // Completes with this library itself. `shared_from_this` needs it held by a `shared_ptr`, as
  // `make` does.
  void finish() { promise.complete(shared_from_this()); }

  Promise<std::shared_ptr<AssetLibrary>> promise;
  int loads = 0;

 private:
  std::string name_;
  std::vector<std::string>& journal_;
};

class PreloaderTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    // A settled load holds its library, which holds the load: let go of both.
    for (auto& library : made) library->promise = {};
  }

  // Raising is turned on so that any failure shows up as an exception unless a test turns it off.
  static void reset() {
    resetAssetRegistry();
    Log::throwErrors = true;
  }

  std::shared_ptr<HandLibrary> make(const std::string& name) {
    // Kept in `made` so that TearDown can release each library's promise.
    made.push_back(std::make_shared<HandLibrary>(name, journal));
    return made.back();
  }

  std::shared_ptr<HandLibrary> registered(const std::string& name) {
    auto library = make(name);
    // Written into the registry map directly, without `registerLibrary`.
    Assets::libraries[name] = library;
    return library;
  }

  // Records progress and completion of a preloader in the journal.
  void watch(Preloader& preloader) {
    preloader.onProgress.add([this](int loaded, int total) {
      journal.push_back("progress " + std::to_string(loaded) + "/" + std::to_string(total));
    });
    preloader.onComplete.add([this] { journal.push_back("complete"); });
  }

  std::vector<std::string> journal;
  std::vector<std::shared_ptr<HandLibrary>> made;
};

TEST_F(PreloaderTest, WithNothingToLoadCompletesAtOnce) {
  Preloader preloader;
  // With no libraries the progress is 0/0, and the preloader completes inside `load`.
  watch(preloader);
  preloader.load();
  EXPECT_TRUE(preloader.complete);
  EXPECT_TRUE(Assets::preloadComplete);
  EXPECT_EQ(journal, (std::vector<std::string>{"progress 0/0", "complete"}));
  preloader.load();  // a second call changes nothing
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(PreloaderTest, NamesStartTogetherInOrderAndCountTwoHundredUntilTheyKnowTheirTotal) {
  auto loading = registered("loading");
  auto manifest = registered("default");
  Preloader preloader;
  watch(preloader);
  preloader.addLibraryName("loading");
  preloader.addLibraryName("default");
  // The duplicate name is dropped, so two libraries count 2 × 200 = 400 at the start.
  preloader.addLibraryName("loading");  // a name counts once
  EXPECT_EQ(preloader.libraryNames(), (std::vector<std::string>{"loading", "default"}));

  preloader.load();
  // Both loads start at once, in order, before either finishes.
  EXPECT_EQ(journal, (std::vector<std::string>{"progress 0/400", "load loading", "load default"}));
  journal.clear();

  // Trace: 10 + 200 of 1000 + 200 gives 10/1200. Next, 50 with no total still counts toward the
  // 200, giving 60/1200. When "default" finishes it counts its full 200, giving 210/1200. Then 600
  // + 200 gives 800/1200, and the last finish gives 1200/1200.
  loading->promise.progress(10, 1000);  // its own total replaces the 200
  manifest->promise.progress(50, 0);    // no total yet: still 200
  manifest->finish();
  EXPECT_FALSE(preloader.complete);
  EXPECT_FALSE(Assets::preloadComplete);
  loading->promise.progress(600, 1000);
  loading->finish();
  // This second completion would finish the promise a second time. The test relies on it being
  // ignored, so nothing past the first completion is counted again.
  loading->finish();  // a settled future ignores it; the count stays right
  EXPECT_TRUE(preloader.complete);
  EXPECT_TRUE(Assets::preloadComplete);
  EXPECT_EQ(journal, (std::vector<std::string>{"progress 10/1200", "progress 60/1200", "progress 210/1200",
                                               "progress 800/1200", "progress 1200/1200", "complete"}));
}

TEST_F(PreloaderTest, LibraryObjectsLoadBeforeAnyName) {
  auto first = make("first");
  auto second = make("second");
  auto named = registered("default");
  Preloader preloader;
  preloader.onComplete.add([this] { journal.push_back("complete"); });
  preloader.addLibrary(first);
  preloader.addLibrary(second);
  preloader.addLibraryName("default");
  preloader.load();
  // Only the first object is asked to load at first, and the second only once the first has been
  // asked. The name has not started yet.
  EXPECT_EQ(journal, (std::vector<std::string>{"load first", "load second"}));

  second->finish();
  // `second` finishing first does not start the name. The name waits until every object has
  // finished.
  EXPECT_EQ(journal.size(), 2u);  // the name waits for every object
  first->finish();
  EXPECT_EQ(journal.back(), "load default");
  EXPECT_FALSE(preloader.complete);
  named->finish();
  EXPECT_EQ(journal.back(), "complete");
}

TEST_F(PreloaderTest, ALibraryObjectCountsItsOwnByteTotal) {
  // A real library whose two preloaded files weigh 30 and 70 by the manifest; the
  // third is not preloaded and does not count.
  registrytest::TempDir folder;
  folder.write("a.txt", std::string(30, 'a'));
  folder.write("b.txt", std::string(70, 'b'));
  auto manifest = lime::utils::AssetManifest::parse(R"({"assets": [
      {"path": "a.txt", "type": "TEXT", "size": 30, "preload": true},
      {"path": "b.txt", "type": "TEXT", "size": 70, "preload": true},
      {"path": "c.txt", "type": "TEXT", "size": 500}]})",
                                                    folder.path().string());
  auto library = AssetLibrary::fromManifest(manifest);
  ASSERT_TRUE(library);
  auto named = registered("default");

  // The real library settles its load in event-loop tasks, so the loop must run for it to finish.
  lime::app::EventLoop loop;
  Preloader preloader;
  watch(preloader);
  preloader.addLibrary(library);
  preloader.addLibraryName("default");
  preloader.load();
  ASSERT_FALSE(journal.empty());
  // 30 + 70 preloaded bytes from the library object plus 200 for the name gives 300. The
  // unpreloaded 500 is not counted.
  EXPECT_EQ(journal.front(), "progress 0/300");
  // Runs the loop until the library object has finished and the name's load has been asked for.
  loop.runUntil([&] { return std::find(journal.begin(), journal.end(), "load default") != journal.end(); });
  named->finish();
  EXPECT_TRUE(preloader.complete);
  // The entry before "complete" shows the library's 100 plus the name's 200.
  EXPECT_EQ(journal[journal.size() - 2], "progress 300/300");
}

TEST_F(PreloaderTest, NamesThatAreLoadedAlreadyCompleteInsideLoadOnce) {
  auto loading = registered("loading");
  auto manifest = registered("default");
  loading->finish();
  manifest->finish();
  Preloader preloader;
  int completions = 0;
  preloader.onComplete.add([&] { ++completions; });
  preloader.addLibraryName("loading");
  preloader.addLibraryName("default");
  // Both futures are already complete, so completion happens inside `load`, and only once.
  preloader.load();
  EXPECT_TRUE(preloader.complete);
  EXPECT_EQ(completions, 1);
}

TEST_F(PreloaderTest, AFailedNameIsRaisedByTheErrorLogAndNeverCompletes) {
  auto loading = registered("loading");
  Preloader preloader;
  watch(preloader);
  preloader.addLibraryName("loading");
  preloader.addLibraryName("default");  // not registered: fails at once
  try {
    // The unregistered name fails inside `load` itself, and the raised report carries the
    // Preloader's prefix.
    preloader.load();
    FAIL() << "expected the error log to raise";
  } catch (const runtime::Error& error) {
    EXPECT_EQ(error.text(), "[lime.utils.Preloader] ERROR: There is no asset library with an ID of \"default\"");
  }
  // Finishing the other library afterwards does not complete the preloader.
  loading->finish();
  EXPECT_FALSE(preloader.complete);
  EXPECT_FALSE(Assets::preloadComplete);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "complete"), 0);
}

TEST_F(PreloaderTest, ALaterFailureLeavesTheLoopTaskThatSettlesIt) {
  // Loads settle in tasks of the event loop; the raised report leaves that task and
  // the loop's run, on its way to the process entry.
  lime::app::EventLoop loop;
  auto loading = registered("loading");
  Preloader preloader;
  preloader.addLibraryName("loading");
  preloader.load();
  // The failure is posted to the loop, so it arrives in a later task rather than inside `load`.
  loop.post([&] { loading->promise.error(runtime::Dynamic("Error loading asset \"a.png\": broken")); });
  try {
    // The raised report leaves `runPending` while that task is running.
    loop.runPending();
    FAIL() << "expected the error log to raise";
  } catch (const runtime::Error& error) {
    EXPECT_EQ(error.text(), "[lime.utils.Preloader] ERROR: Error loading asset \"a.png\": broken");
  }
  EXPECT_FALSE(preloader.complete);
}

TEST_F(PreloaderTest, WithRaisingOffTheFailureIsPrintedAndTheOthersLoadOn) {
  Log::throwErrors = false;
  auto manifest = registered("default");
  Preloader preloader;
  watch(preloader);
  preloader.addLibraryName("loading");  // not registered
  preloader.addLibraryName("default");
  testing::internal::CaptureStdout();
  // With raising off, the missing name is printed as one line, and the next name still starts its
  // load.
  preloader.load();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "[lime.utils.Preloader] ERROR: There is no asset library with an ID of \"loading\"\n");
  EXPECT_EQ(journal.back(), "load default");
  // Even after "default" finishes, the earlier failure keeps the preloader from completing.
  manifest->finish();
  EXPECT_FALSE(preloader.complete);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "complete"), 0);
}

TEST_F(PreloaderTest, ADestroyedPreloaderIgnoresLateResults) {
  auto loading = registered("loading");
  {
    Preloader preloader;
    preloader.addLibraryName("loading");
    preloader.load();
  }
  loading->promise.progress(1, 2);
  loading->finish();
  // Progress and completion that arrive after the preloader is gone leave `preloadComplete` false.
  EXPECT_FALSE(Assets::preloadComplete);
}

}  // namespace
