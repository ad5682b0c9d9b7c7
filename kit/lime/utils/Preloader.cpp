#include "lime/utils/Preloader.h"

#include <algorithm>

#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"

namespace lime::utils {

Preloader::Preloader() : self_(std::make_shared<Preloader*>(this)) {}

Preloader::~Preloader() = default;

void Preloader::addLibrary(std::shared_ptr<AssetLibrary> library) {
  // Once loading has started the set is fixed: a late addition would never load.
  if (started_ || !library) return;
  libraries_.push_back(std::move(library));
}

void Preloader::addLibraryName(const std::string& name) {
  if (started_) return;
  if (std::find(libraryNames_.begin(), libraryNames_.end(), name) == libraryNames_.end()) libraryNames_.push_back(name);
}

void Preloader::load() {
  if (started_) return;
  started_ = true;

  libraryItems_.assign(libraries_.size(), Item{});
  nameItems_.assign(libraryNames_.size(), Item{});
  for (std::size_t i = 0; i < libraries_.size(); ++i) libraryItems_[i].total = libraries_[i]->bytesTotal();
  for (auto& item : nameItems_) item.total = defaultNameBytes;

  // Copies: a library's load may settle at once and run our callbacks re-entrantly.
  auto libraries = libraries_;
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    watch(libraries[i]->load(), &Preloader::libraryItems_, i);
  }
  update();
}

void Preloader::startLibraryNames() {
  namesStarted_ = true;
  auto names = libraryNames_;
  for (std::size_t i = 0; i < names.size(); ++i) {
    watch(Assets::loadLibrary(names[i]), &Preloader::nameItems_, i);
  }
}

void Preloader::watch(AssetLibrary::LoadFuture load, std::vector<Item> Preloader::*items, std::size_t index) {
  // Through the weak handle: the preloader may be gone before a load settles.
  std::weak_ptr<Preloader*> weak = self_;
  load.onProgress([weak, items, index](int loaded, int total) {
        if (auto self = weak.lock()) (*self)->itemProgress(((*self)->*items)[index], loaded, total);
      })
      .onComplete([weak, items, index](const std::shared_ptr<AssetLibrary>&) {
        if (auto self = weak.lock()) (*self)->itemComplete(((*self)->*items)[index]);
      })
      .onError([weak](const runtime::Dynamic& error) {
        if (auto self = weak.lock()) (*self)->itemError(error.toString());
      });
}

void Preloader::itemProgress(Item& item, int loaded, int total) {
  if (item.done || complete) return;
  // A load that knows its own total replaces the placeholder count.
  if (total > 0) item.total = total;
  item.loaded = std::clamp(loaded, 0, item.total);
  update();
}

void Preloader::itemComplete(Item& item) {
  if (item.done || complete) return;
  item.done = true;
  item.loaded = item.total;
  ++loadedCount_;
  update();
}

void Preloader::itemError(const std::string& message) { Log::error(className, message); }

void Preloader::update() {
  if (complete) return;
  long long loaded = 0;
  long long total = 0;
  for (const auto* items : {&libraryItems_, &nameItems_}) {
    for (const auto& item : *items) {
      loaded += item.loaded;
      total += item.total;
    }
  }
  onProgress.dispatch(int(std::min<long long>(loaded, INT32_MAX)), int(std::min<long long>(total, INT32_MAX)));

  // Names start once every library object has loaded. Their loads may settle at once
  // and come back through here; the check below then finds the preloader complete.
  if (!namesStarted_ && loadedCount_ == libraries_.size()) startLibraryNames();
  if (namesStarted_ && !complete && loadedCount_ == libraries_.size() + libraryNames_.size()) {
    complete = true;
    Assets::preloadComplete = true;
    onComplete.dispatch();
  }
}

}  // namespace lime::utils
