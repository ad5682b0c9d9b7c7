#include "lime/utils/AssetLibrary.h"

namespace lime::utils {

AssetLibrary::AssetLibrary() = default;
AssetLibrary::~AssetLibrary() = default;

app::Future<std::shared_ptr<AssetLibrary>> AssetLibrary::load() {
  return app::Future<std::shared_ptr<AssetLibrary>>::withValue(shared_from_this());
}

}  // namespace lime::utils
