#pragma once
// The kit's preloader: loads a set of libraries, given as objects or by name, reports
// (bytes loaded, bytes total) on the way and completes once when all have loaded.
//
// Libraries given as objects load first; the names start loading, all at once and
// in the order they were added, when every object has loaded. A name counts 200
// bytes in the total until its load reports a total of its own.
//
// A load that fails goes to the kit's error log under this class's name. With the
// log raising (its default) the error leaves the future callback that reported the
// failure: a failure reported at once leaves load() itself, a later one leaves the
// event-loop task that settled the future, so it travels up through the loop to the
// process entry. The preloader then never completes.

#include <memory>
#include <string>
#include <vector>

#include "lime/app/Event.h"
#include "lime/utils/AssetLibrary.h"

namespace lime::utils {

class Preloader {
 public:
  static constexpr const char* className = "lime.utils.Preloader";
  // What a name counts in the byte total until its load says otherwise.
  static constexpr int defaultNameBytes = 200;

  Preloader();
  ~Preloader();
  Preloader(const Preloader&) = delete;
  Preloader& operator=(const Preloader&) = delete;

  app::Event<> onComplete;
  app::Event<int, int> onProgress;

  bool complete = false;

  void addLibrary(std::shared_ptr<AssetLibrary> library);
  // Adds the name once; a name added again is ignored.
  void addLibraryName(const std::string& name);
  // Starts loading; later calls are ignored.
  void load();

  const std::vector<std::shared_ptr<AssetLibrary>>& libraries() const { return libraries_; }
  const std::vector<std::string>& libraryNames() const { return libraryNames_; }

 private:
  // Progress of one library or name.
  struct Item {
    int loaded = 0;
    int total = 0;
    bool done = false;
  };

  void startLibraryNames();
  // Passes one load's progress and outcome to its item in `items`.
  void watch(AssetLibrary::LoadFuture load, std::vector<Item> Preloader::*items, std::size_t index);
  void itemProgress(Item& item, int loaded, int total);
  void itemComplete(Item& item);
  void itemError(const std::string& message);
  void update();

  std::vector<std::shared_ptr<AssetLibrary>> libraries_;
  std::vector<std::string> libraryNames_;
  std::vector<Item> libraryItems_;
  std::vector<Item> nameItems_;
  std::size_t loadedCount_ = 0;
  bool started_ = false;
  bool namesStarted_ = false;
  // Future callbacks hold this weakly, so a preloader destroyed before its loads
  // settle is never touched.
  std::shared_ptr<Preloader*> self_;
};

}  // namespace lime::utils
