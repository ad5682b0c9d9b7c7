#include "lime/utils/AssetBundle.h"

#include "runtime/Error.h"

namespace lime::utils {

std::shared_ptr<AssetBundle> AssetBundle::fromBytes(const Bytes& bytes) {
  (void)bytes;
  throw runtime::Error("zip reader not built yet");
}

std::shared_ptr<AssetBundle> AssetBundle::fromFile(const std::string& path) {
  auto bytes = readFile(path);
  if (!bytes) return nullptr;
  return fromBytes(*bytes);
}

}  // namespace lime::utils
