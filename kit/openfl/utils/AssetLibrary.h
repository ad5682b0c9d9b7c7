#pragma once
// The display kit's asset library. Libraries that make display objects (the
// Animate library) derive from it; a plain kit library loaded through
// openfl::utils::Assets is wrapped in one that passes every lookup and its load on
// to the wrapped library.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lime/app/Future.h"
#include "lime/utils/AssetLibrary.h"

namespace openfl::display {
class MovieClip;
}

namespace openfl::utils {

class AssetLibrary : public lime::utils::AssetLibrary {
 public:
  static constexpr const char* className = "openfl.utils.AssetLibrary";

  AssetLibrary();
  ~AssetLibrary() override;

  // A display-kit library is given back as is; any other is wrapped. Null for null.
  static std::shared_ptr<AssetLibrary> fromLimeLibrary(std::shared_ptr<lime::utils::AssetLibrary> library);

  // The wrapped library, or null for a library of the display kit's own.
  const std::shared_ptr<lime::utils::AssetLibrary>& proxy() const { return proxy_; }

  // A new clip of the named symbol ("" for the root timeline); null when the library
  // has no such clip or makes no clips at all (the default).
  virtual std::shared_ptr<display::MovieClip> getMovieClip(const std::string& name);

  bool exists(std::string_view id, std::optional<std::string_view> type) const override;
  lime::utils::AssetContent getAsset(const std::string& id, std::string_view type) override;
  std::optional<std::string> getText(const std::string& id) override;
  lime::utils::SharedBytes getBytes(const std::string& id) override;
  std::shared_ptr<lime::graphics::Image> getImage(const std::string& id) override;
  std::shared_ptr<lime::media::AudioBuffer> getAudioBuffer(const std::string& id) override;
  std::shared_ptr<lime::text::Font> getFont(const std::string& id) override;
  std::optional<std::string> getPath(const std::string& id) const override;
  bool isLocal(const std::string& id, std::optional<std::string_view> type) const override;
  // The wrapped library's load, completing with this library.
  LoadFuture load() override;
  bool isLoaded() const override;
  int bytesLoaded() const override;
  int bytesTotal() const override;

 private:
  std::shared_ptr<lime::utils::AssetLibrary> proxy_;
  // While the wrapped library loads: that load's future and this library's.
  std::optional<LoadFuture> proxyLoad_;
  std::optional<LoadFuture> wrappedLoad_;
};

}  // namespace openfl::utils
