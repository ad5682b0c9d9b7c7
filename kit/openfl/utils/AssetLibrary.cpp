#include "openfl/utils/AssetLibrary.h"

namespace openfl::utils {

AssetLibrary::AssetLibrary() = default;
AssetLibrary::~AssetLibrary() = default;

std::shared_ptr<AssetLibrary> AssetLibrary::fromLimeLibrary(std::shared_ptr<lime::utils::AssetLibrary> library) {
  if (!library) return nullptr;
  if (auto own = std::dynamic_pointer_cast<AssetLibrary>(library)) return own;
  auto wrapper = std::make_shared<AssetLibrary>();
  wrapper->proxy_ = std::move(library);
  return wrapper;
}

bool AssetLibrary::exists(std::string_view id, std::optional<std::string_view> type) const {
  return proxy_ ? proxy_->exists(id, type) : lime::utils::AssetLibrary::exists(id, type);
}

lime::utils::AssetContent AssetLibrary::getAsset(const std::string& id, std::string_view type) {
  return proxy_ ? proxy_->getAsset(id, type) : lime::utils::AssetLibrary::getAsset(id, type);
}

std::optional<std::string> AssetLibrary::getText(const std::string& id) {
  return proxy_ ? proxy_->getText(id) : lime::utils::AssetLibrary::getText(id);
}

lime::utils::SharedBytes AssetLibrary::getBytes(const std::string& id) {
  return proxy_ ? proxy_->getBytes(id) : lime::utils::AssetLibrary::getBytes(id);
}

std::shared_ptr<lime::graphics::Image> AssetLibrary::getImage(const std::string& id) {
  return proxy_ ? proxy_->getImage(id) : lime::utils::AssetLibrary::getImage(id);
}

std::shared_ptr<lime::media::AudioBuffer> AssetLibrary::getAudioBuffer(const std::string& id) {
  return proxy_ ? proxy_->getAudioBuffer(id) : lime::utils::AssetLibrary::getAudioBuffer(id);
}

std::shared_ptr<lime::text::Font> AssetLibrary::getFont(const std::string& id) {
  return proxy_ ? proxy_->getFont(id) : lime::utils::AssetLibrary::getFont(id);
}

std::optional<std::string> AssetLibrary::getPath(const std::string& id) const {
  return proxy_ ? proxy_->getPath(id) : lime::utils::AssetLibrary::getPath(id);
}

bool AssetLibrary::isLocal(const std::string& id, std::optional<std::string_view> type) const {
  return proxy_ ? proxy_->isLocal(id, type) : lime::utils::AssetLibrary::isLocal(id, type);
}

AssetLibrary::LoadFuture AssetLibrary::load() {
  if (!proxy_) return lime::utils::AssetLibrary::load();
  if (proxyLoaded_) return LoadFuture::withValue(shared_from_this());
  // One running load of the wrapped library serves every caller. A settled future is
  // not kept: it would hold this library and so keep itself alive.
  if (proxyLoad_) return *proxyLoad_;
  lime::app::Promise<std::shared_ptr<lime::utils::AssetLibrary>> promise;
  proxyLoad_ = promise.future();
  std::weak_ptr<lime::utils::AssetLibrary> weak = weak_from_this();
  auto settled = [weak] {
    if (auto self = std::static_pointer_cast<AssetLibrary>(weak.lock())) self->proxyLoad_.reset();
  };
  proxy_->load()
      .onProgress([promise](int loaded, int total) mutable { promise.progress(loaded, total); })
      .onComplete([promise, weak, settled](const std::shared_ptr<lime::utils::AssetLibrary>&) mutable {
        auto self = weak.lock();
        if (self) static_cast<AssetLibrary&>(*self).proxyLoaded_ = true;
        settled();
        promise.complete(self);
      })
      // A failed load may be tried again, as the wrapped library allows.
      .onError([promise, settled](const runtime::Dynamic& error) mutable {
        settled();
        promise.error(error);
      });
  return promise.future();
}

}  // namespace openfl::utils
