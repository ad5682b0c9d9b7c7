#pragma once
// Helpers for the asset registry's tests: a unique temporary folder with files in
// it, zip archives written by Python's zipfile or the project's bundle writer, and a
// fixture that gives each test a clean registry and an event loop on its thread.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "lime/app/EventLoop.h"
#include "lime/app/Future.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Bytes.h"
#include "lime/utils/Log.h"
#include "support/AssetRegistry.h"
#include "support/MediaFixtures.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

namespace registrytest {

namespace fs = std::filesystem;

// The one temporary-folder helper, under the name these tests know it by.
using TempDir = vesk::test::TempFolder;

using vesk::test::runOrThrow;
using vesk::test::shellQuote;

// A zip archive written by Info-ZIP's zip (Deflate), entries in the given order:
// entry name -> source file. The files are laid out under their entry names in a
// staging folder beside the archive first.
inline void writeZip(const std::string& out, const std::vector<std::pair<std::string, std::string>>& entries) {
  fs::path archive = fs::absolute(out);
  fs::create_directories(archive.parent_path());
  fs::path staging = archive.string() + ".staging";
  fs::remove_all(staging);
  std::string names;
  for (const auto& [name, source] : entries) {
    fs::create_directories((staging / name).parent_path());
    fs::copy_file(source, staging / name, fs::copy_options::overwrite_existing);
    names += " " + shellQuote(name);
  }
  runOrThrow("cd " + shellQuote(staging.string()) + " && zip -q -X -D " + shellQuote(archive.string()) + names);
  fs::remove_all(staging);
}

// tools/bundle_writer.py writing `out` with its own further arguments (each quoted
// here).
inline void writeBundle(const std::string& out, const std::vector<std::string>& arguments) {
  fs::create_directories(fs::path(out).parent_path());
  std::string command = vesk::test::python() + " " + shellQuote(std::string(VESK_TOOLS_DIR) + "/bundle_writer.py") +
                        " " + shellQuote(out);
  for (const auto& argument : arguments) command += " " + shellQuote(argument);
  runOrThrow(command);
}

// A small PNG, 4x3 pixels of (red, 20, 30, 255).
inline lime::utils::Bytes smallPng(std::uint8_t red) {
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 4 * 3; ++i) rgba.insert(rgba.end(), {red, 20, 30, 255});
  return testsupport::makeRgbaPng(4, 3, rgba);
}

// A tenth of a second of a mono sine tone as Ogg Vorbis.
inline lime::utils::Bytes shortOgg(double frequency = 440) {
  return testsupport::makeOggVorbis(testsupport::sineWave(2205, 1, 22050, frequency), 1, 22050);
}

// A clean registry per test, an event loop on the test thread, and the log raising.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  static void reset() {
    resetAssetRegistry();
    lime::utils::Log::throwErrors = true;
  }

  using LibraryFuture = lime::app::Future<std::shared_ptr<lime::utils::AssetLibrary>>;

  // Runs the loop until the future settles.
  template <class T>
  void settle(const lime::app::Future<T>& future) {
    loop.runUntil([&] { return future.isComplete() || future.isError(); });
  }
  // The library the future completes with; fails the test on an error.
  std::shared_ptr<lime::utils::AssetLibrary> loaded(const LibraryFuture& future) {
    settle(future);
    if (future.isError()) ADD_FAILURE() << "load failed: " << future.error().toString();
    return future.isComplete() ? future.value() : nullptr;
  }
  // The error text the future fails with ("completed" when it does not fail).
  std::string failure(const LibraryFuture& future) {
    settle(future);
    return future.isError() ? future.error().toString() : "completed";
  }

  lime::app::EventLoop loop;
  TempDir dir;
};

}  // namespace registrytest
