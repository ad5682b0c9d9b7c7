/*
 * Gives the display kit's asset library two modes, chosen by whether proxy_ is set: with a wrapped
 * kit library, every lookup, count and load is passed on to it; without one, each call falls to
 * the base kit library's own version. fromLimeLibrary makes the wrapper. load lets callers of one
 * running wrapped load share a single future through proxyLoad_ and wrappedLoad_, and both are
 * cleared as soon as that load completes or fails.
 */
#include "openfl/utils/AssetLibrary.h"

#include "openfl/display/MovieClip.h"

namespace openfl::utils {

AssetLibrary::AssetLibrary() = default;
AssetLibrary::~AssetLibrary() = default;

// A library that is already of the display kit comes back as the same object, so passing a wrapper
// in again gives that wrapper rather than a wrapper around it.
std::shared_ptr<AssetLibrary> AssetLibrary::fromLimeLibrary(std::shared_ptr<lime::utils::AssetLibrary> library) {
  if (!library) return nullptr;
  if (auto own = std::dynamic_pointer_cast<AssetLibrary>(library)) return own;
  auto wrapper = std::make_shared<AssetLibrary>();
  wrapper->proxy_ = std::move(library);
  return wrapper;
}

// Each lookup and count below has the same shape: it goes to the wrapped library when there is
// one, and otherwise to the base class.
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

bool AssetLibrary::isLoaded() const { return proxy_ ? proxy_->isLoaded() : lime::utils::AssetLibrary::isLoaded(); }

int AssetLibrary::bytesLoaded() const {
  return proxy_ ? proxy_->bytesLoaded() : lime::utils::AssetLibrary::bytesLoaded();
}

int AssetLibrary::bytesTotal() const { return proxy_ ? proxy_->bytesTotal() : lime::utils::AssetLibrary::bytesTotal(); }

// Without a wrapped library the base load runs. With an already loaded one, the future at once
// holds this wrapper, not the wrapped library.
AssetLibrary::LoadFuture AssetLibrary::load() {
  if (!proxy_) return lime::utils::AssetLibrary::load();
  if (proxy_->isLoaded()) return LoadFuture::withValue(shared_from_this());
  // One running load of the wrapped library serves every caller: its load gives the
  // same future while it runs (a new one once its loop is gone). A settled future is
  // not kept: it would hold this library and so keep itself alive.
  LoadFuture proxyLoad = proxy_->load();
  // The kept future is reused only when the wrapped library hands back the same running future and
  // this library's future for it is still kept. Otherwise a new promise is chained to the new
  // load.
  if (proxyLoad_ && proxyLoad_->sameAs(proxyLoad) && wrappedLoad_) return *wrappedLoad_;
  lime::app::Promise<std::shared_ptr<lime::utils::AssetLibrary>> promise;
  proxyLoad_ = proxyLoad;
  wrappedLoad_ = promise.future();
  // The callbacks hold this library only weakly, so a pending load does not keep the wrapper
  // alive.
  std::weak_ptr<lime::utils::AssetLibrary> weak = weak_from_this();
  auto settled = [weak] {
    if (auto self = std::static_pointer_cast<AssetLibrary>(weak.lock())) {
      self->proxyLoad_.reset();
      self->wrappedLoad_.reset();
    }
  };
  proxyLoad.onProgress([promise](int loaded, int total) mutable { promise.progress(loaded, total); })
      .onComplete([promise, weak, settled](const std::shared_ptr<lime::utils::AssetLibrary>&) mutable {
        // Callers receive the wrapper, not the library the wrapped load reports. It is locked
        // before settled clears the stored futures, and is null if the wrapper is already gone.
        auto self = weak.lock();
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

std::shared_ptr<display::MovieClip> AssetLibrary::getMovieClip(const std::string&) { return nullptr; }

}  // namespace openfl::utils
