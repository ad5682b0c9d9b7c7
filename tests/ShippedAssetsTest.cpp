// The data tree that ships under assets/ preloads with today's kit through the
// program's own preloading steps, read from the repository's folder (no chdir).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApplicationMain.h"
#include "ClipData.h"
#include "ManifestResources.h"
#include "lime/app/EventLoop.h"
#include "lime/media/AudioBuffer.h"
#include "lime/utils/AssetBundle.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Bytes.h"
#include "lime/utils/Log.h"
#include "lime/utils/Preloader.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Preloader.h"
#include "openfl/media/Sound.h"
#include "openfl/utils/Assets.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Std.h"
#include "support/RegistryFixtures.h"
#include "swf/exporters/animate/AnimateLibrary.h"

using lime::utils::Assets;

namespace {

// Fixture built on RegistryTest, whose loop, dir, settle and loaded drive asynchronous loads; the
// helpers here point the manifest at a chosen root and run the program's preloading.
class ShippedAssetsTest : public registrytest::RegistryTest {
 protected:
  // ManifestResources::init takes an object whose rootPath sets the folder that assets are read
  // from, so a test can point at the shipped tree or at a temporary copy.
  static runtime::Dynamic configWithRoot(const std::string& root) {
    runtime::Dynamic config = runtime::Dynamic::object();
    config.set("rootPath", root);
    return config;
  }

  // VESK_ASSETS_DIR is fixed at build time, so the tests find the tree wherever they run.
  static std::string assetsDir() { return std::string(VESK_ASSETS_DIR); }

  static std::string fileText(const std::string& path) {
    // Binary mode keeps line endings as stored, so comparisons are byte for byte; a file that
    // fails to open yields an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The shipped tree's "loading" and "default" through the program's own preloading.
  void preloadShippedTree() {
    // init runs first, setting the library names, loading and then default, that preloading works
    // through.
    ManifestResources::init(configWithRoot(assetsDir()));
    lime::utils::Preloader kitPreloader;
    // The hand-over callback is empty here because these tests only need the libraries loaded.
    ApplicationMain::preload(kitPreloader, [] {});
    loop.runUntil([&] { return kitPreloader.complete; });
  }

  // The clip data as the scene controller reads it.
  static ClipData clipData() {
    auto text = openfl::utils::Assets::getText("data/vesk.dat");
    // Missing clip data throws and stops the test rather than parsing an empty text.
    if (!text) throw std::runtime_error("no clip data");
    return ClipData::read(*text);
  }
};

// A frame index of the clip data that its frame script finds again when the frame
// comes: plain decimal text (no sign, blank or leading zero).
bool isPlainIndex(const std::string& key) {
  // Example: "07" parses to 7, but to_string(7) is "7", so it is refused; "12" round-trips and
  // passes, and a negative number fails the >= 0 test.
  auto index = runtime::Std::parseInt(key);
  return index && *index >= 0 && std::to_string(*index) == key;
}

TEST_F(ShippedAssetsTest, PreloadsLoadingAndDefaultThenHandsOverOnce) {
  ManifestResources::init(configWithRoot(assetsDir()));
  // Order matters: loading comes before default.
  ASSERT_EQ(*ManifestResources::preloadLibraryNames, (std::vector<std::string>{"loading", "default"}));

  lime::utils::Preloader kitPreloader;
  std::vector<std::string> journal;
  // The hand-over records whether the kit preloader already counted as complete when it ran.
  auto preloader = ApplicationMain::preload(kitPreloader, [&] {
    journal.push_back(std::string("hand-over, kit complete ") + (kitPreloader.complete ? "yes" : "no"));
  });
  kitPreloader.onComplete.add([&] { journal.push_back("kit listener after"); });  // runs after the hand-over
  // A failed load raises out of runUntil through the error log.
  loop.runUntil([&] { return kitPreloader.complete; });

  // Exactly two entries: the hand-over ran once, after the kit was complete and before any
  // listener added later.
  EXPECT_EQ(journal, (std::vector<std::string>{"hand-over, kit complete yes", "kit listener after"}));
  EXPECT_TRUE(Assets::preloadComplete);
  const auto& bar = *preloader->display();
  // The progress bar counts a positive total and ends with loaded equal to it.
  EXPECT_GT(bar.total(), 0);
  EXPECT_EQ(bar.loaded(), bar.total());
  EXPECT_TRUE(bar.isLoaded());
  EXPECT_TRUE(bar.isUnloaded());

  ASSERT_TRUE(Assets::getLibrary("loading"));
  ASSERT_TRUE(Assets::getLibrary("default"));
  auto text = openfl::utils::Assets::getText("data/vesk.dat");
  ASSERT_TRUE(text);
  // The default library serves the text exactly as the file on disk holds it.
  EXPECT_EQ(*text, fileText(assetsDir() + "/data/vesk.dat"));

  // Preloading is over: a library not loaded yet is no longer "not yet preloaded".
  try {
    openfl::utils::Assets::getText("vesk:data/vesk.dat");
    ADD_FAILURE() << "expected the error log to raise";
  } catch (const runtime::Error& error) {
    // With preloading over, an unknown library is reported as missing, in this exact wording.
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
    // The failure names default, the second library, as the one not found.
    EXPECT_EQ(error.text(), "[lime.utils.Preloader] ERROR: There is no asset library with an ID of \"default\"");
  }
  // Neither the hand-over nor completion happens after the failure.
  EXPECT_FALSE(handedOver);
  EXPECT_FALSE(kitPreloader.complete);
  // Let the bundle's load, still on its way, settle before the loop goes.
  auto loading = Assets::loadLibrary("loading");
  settle(loading);
  // The loading bundle itself finishes; only default is absent.
  EXPECT_TRUE(loading.isComplete());
  // Even with loading done, the kit preloader stays incomplete because one of its libraries
  // failed.
  EXPECT_FALSE(kitPreloader.complete);
}

TEST_F(ShippedAssetsTest, TheMovieKeepsThePromisesThePlayerReliesOn) {
  preloadShippedTree();
  auto library =
      std::dynamic_pointer_cast<swf::exporters::animate::AnimateLibrary>(loaded(Assets::loadLibrary("vesk")));
  ASSERT_TRUE(library);
  // Its own rate, below the window's 30: every frame stands for at least one
  // "enterFrame", so no label is passed over unseen.
  EXPECT_EQ(library->frameRate(), 24);

  // An ID with nothing after the colon asks for the library's root clip.
  auto movie = openfl::utils::Assets::getMovieClip("vesk:");
  ASSERT_TRUE(movie);
  const int total = movie->totalFrames();
  EXPECT_EQ(total, 240);  // ten seconds
  std::map<std::string, int> labels;
  for (const auto& label : movie->currentLabels()) {
    // emplace returns false for a name already present, which catches duplicate labels.
    EXPECT_TRUE(labels.emplace(label.name, label.frame).second) << "label " << label.name << " twice";
    // The end is checked before the labels there: a label on it would do nothing.
    EXPECT_NE(label.frame, total - 1) << label.name;
  }
  ASSERT_TRUE(labels.count("stop") && labels.count("play") && labels.count("loop"));
  // Example: a stop label at frame 100 needs play at 101, and loop must then lie after play and
  // before the last frame.
  EXPECT_EQ(labels["play"], labels["stop"] + 1) << "one click resumes the movie";
  EXPECT_LT(labels["play"], labels["loop"]);
  EXPECT_LT(labels["loop"], total - 1);

  ClipData data = clipData();
  EXPECT_EQ(data.basic_width, 800);
  EXPECT_EQ(data.basic_height, 600);
  std::set<std::string> music;
  std::set<std::string> musicFrames;
  // frame_sound maps a frame index, held as text, to a song name, or to none for silence.
  ASSERT_TRUE(data.clipInfo.frame_sound.isObject());
  for (const auto& member : data.clipInfo.frame_sound.members()) {
    const std::string key(member.name.asString());
    SCOPED_TRACE("music frame " + key);
    EXPECT_TRUE(isPlainIndex(key));
    // value_or(total) turns an unparsable key into total, so such a key fails this bound as well.
    EXPECT_LT(runtime::Std::parseInt(key).value_or(total), total);
    ASSERT_TRUE(member.value.isString());
    const std::string name(member.value.asString());
    musicFrames.insert(key);
    // A none frame counts as a music frame but names no song, so no file is looked up for it.
    if (name == "none") continue;
    music.insert(name);
    // Songs are looked up as data/audio/<name>.ogg through the preloaded library.
    EXPECT_TRUE(openfl::utils::Assets::getSound("data/audio/" + name + ".ogg"));
  }
  EXPECT_TRUE(musicFrames.count("0")) << "music from the first frame";
  EXPECT_GE(music.size(), 2u) << "the music changes";
  bool silenced = false;
  for (const auto& member : data.clipInfo.frame_sound.members()) {
    // A separate pass looks for at least one none entry anywhere in the map.
    silenced |= member.value.isString() && member.value.asString() == "none";
  }
  EXPECT_TRUE(silenced) << "a \"none\" stops the music";

  bool sharedFrame = false;
  // frame_se maps a frame key to an effect number n, played from data/audio/vesk[n].ogg.
  for (const auto& [key, number] : data.clipInfo.frame_se.entries()) {
    SCOPED_TRACE("effect frame " + key);
    EXPECT_TRUE(isPlainIndex(key));
    EXPECT_LT(runtime::Std::parseInt(key).value_or(total), total);
    EXPECT_TRUE(openfl::utils::Assets::getSound("data/audio/vesk[" + std::to_string(number) + "].ogg"));
    // A key also found in musicFrames is a frame that starts an effect and changes the music
    // together.
    sharedFrame |= musicFrames.count(key) > 0;
  }
  EXPECT_GE(data.clipInfo.frame_se.size(), 3u);
  EXPECT_TRUE(sharedFrame) << "one effect frame is also a music frame";

  // The finish picture sits in the design area's bottom-right corner.
  auto fin = openfl::utils::Assets::getBitmapData("data/fin.png");
  ASSERT_TRUE(fin);
  EXPECT_GT(fin->width(), 0);
  // Both sides must fit within the 800 by 600 design area.
  EXPECT_LE(fin->width(), data.basic_width);
  EXPECT_LE(fin->height(), data.basic_height);
}

TEST_F(ShippedAssetsTest, EverySoundDecodesToTheEndAndTheTreeStaysSmall) {
  preloadShippedTree();
  std::uintmax_t bytes = 0;
  int sounds = 0;
  // Every regular file counts toward the size, but only .ogg files are checked and decoded.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assetsDir())) {
    if (!entry.is_regular_file()) continue;
    bytes += entry.file_size();
    if (entry.path().extension() != ".ogg") continue;
    ++sounds;
    // The ID is the path under the assets folder with forward slashes, which is the form getSound
    // must accept.
    const std::string id = std::filesystem::relative(entry.path(), assetsDir()).generic_string();
    SCOPED_TRACE(id);
    EXPECT_TRUE(openfl::utils::Assets::getSound(id)) << "listed in the manifest";
    // Decoded whole: a damaged or cut stream gives null.
    auto decoded = lime::media::AudioBuffer::fromFile(entry.path().string());
    ASSERT_TRUE(decoded);
    // More than half a second of frames: at 44100 Hz that is over 22050.
    EXPECT_GT(decoded->frames(), std::size_t(decoded->sampleRate) / 2);
  }
  EXPECT_EQ(sounds, 6);  // two songs, four effects
  // 3 MiB is 3145728 bytes.
  EXPECT_LT(bytes, 3u * 1024 * 1024);
}

TEST_F(ShippedAssetsTest, TheLoadingBundleHoldsWhatTheLoadingScreenAndStartButtonTake) {
  preloadShippedTree();
  auto root = openfl::utils::Assets::getMovieClip("loading:");
  ASSERT_TRUE(root);
  // getChildAt(0) is cast to MovieClip, and any other display object gives null.
  auto loading = std::dynamic_pointer_cast<openfl::display::MovieClip>(root->getChildAt(0));
  ASSERT_TRUE(loading) << "child 0 is the loading clip";
  EXPECT_GE(loading->totalFrames(), 10) << "room for the frame-5 and frame-8 steps before the stop frame";
  EXPECT_TRUE(std::dynamic_pointer_cast<openfl::display::MovieClip>(loading->getChildAt(0)))
      << "the loading clip's child 0 is a clip";

  loading->gotoAndStop(5);
  auto picture = loading->getChildAt(1);
  ASSERT_TRUE(picture) << "the start button's picture";
  // Put at (300, 200), it lies centred in the 800 by 600 design area.
  EXPECT_LE(picture->width(), 200);
  EXPECT_LE(picture->height(), 200);
  ASSERT_TRUE(loading->getChildAt(2));

  // At frame 8 the two children start with opposite visibility, which the loading screen then
  // swaps.
  loading->gotoAndStop(8);
  ASSERT_TRUE(loading->getChildAt(1));
  ASSERT_TRUE(loading->getChildAt(2));
  EXPECT_FALSE(loading->getChildAt(1)->visible) << "placed hidden; the screen shows it";
  EXPECT_TRUE(loading->getChildAt(2)->visible) << "shown; the screen hides it";
}

TEST_F(ShippedAssetsTest, RebuildingWithTheScriptGivesTheCommittedTree) {
  const std::filesystem::path out = dir / "tree";
  // The paths are shell-quoted so that spaces in them survive the command line.
  vesk::test::runOrThrow(vesk::test::python() + " " +
                         vesk::test::shellQuote(std::string(VESK_TOOLS_DIR) + "/make_sample_movie.py") + " " +
                         vesk::test::shellQuote(out.string()));
  // Collects each regular file as a root-relative path with forward slashes, so the two trees
  // compare by name.
  auto files = [](const std::filesystem::path& root) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) names.insert(std::filesystem::relative(entry.path(), root).generic_string());
    }
    return names;
  };
  const auto committed = files(assetsDir());
  // Both trees must hold the same file names before any contents are compared.
  ASSERT_EQ(files(out), committed);
  for (const auto& name : committed) {
    SCOPED_TRACE(name);
    const std::string was = assetsDir() + "/" + name;
    const std::string now = (out / name).string();
    if (std::filesystem::path(name).extension() != ".zip") {
      // Files other than archives must match byte for byte.
      EXPECT_TRUE(fileText(now) == fileText(was)) << "differs from the committed file";
      continue;
    }
    // Archives by their entries, which do not hang on the Deflate library's version.
    auto wasBytes = lime::utils::readFile(was);
    auto nowBytes = lime::utils::readFile(now);
    ASSERT_TRUE(wasBytes && nowBytes);
    // Each archive is opened as an AssetBundle so that its entry list and each entry's bytes can
    // be compared.
    auto before = lime::utils::AssetBundle::fromBytes(*wasBytes);
    auto after = lime::utils::AssetBundle::fromBytes(*nowBytes);
    ASSERT_TRUE(before && after);
    // The entry paths must match, order included.
    EXPECT_EQ(after->paths, before->paths);
    for (const auto& path : before->paths) {
      // Every entry of the committed archive must exist in the rebuilt one with the same bytes.
      ASSERT_TRUE(after->data.count(path)) << path;
      EXPECT_TRUE(*after->data.at(path) == *before->data.at(path)) << path << " differs";
    }
  }
}

}  // namespace
