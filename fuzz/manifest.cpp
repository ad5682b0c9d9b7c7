// Fuzzes the asset manifest reader and the library built from it: the JSON text, the
// serialisation text form of "assets", entry registration with its path rules, and
// the lookups that need no file. The first byte picks a root to join with.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/Log.h"
#include "runtime/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lime::utils::AssetLibrary;
  using lime::utils::AssetManifest;
  // Unknown library types print a warning per input; keep the output to crashes.
  lime::utils::Log::level = lime::utils::Log::Level::None;
  if (size == 0) return 0;

  static const std::optional<std::string> roots[] = {std::nullopt, "", "./manifest", "a\\b/.."};
  const auto& root = roots[data[0] % 4];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::shared_ptr<AssetManifest> manifest;
  try {
    manifest = AssetManifest::parse(text, root);
  } catch (const runtime::Error&) {
    return 0;  // malformed manifests raise the reader's error: expected
  }
  if (!manifest) return 0;

  std::string path(text.substr(0, 64));
  (void)AssetManifest::resolvePath(path);
  (void)AssetManifest::resolveRootPath(std::nullopt, path);
  (void)AssetLibrary::resolvePath(path);

  auto library = AssetLibrary::fromManifest(manifest);
  if (!library) return 0;
  for (const auto& id : library->ids()) {
    for (const char* type : {"TEXT", "BINARY", "IMAGE", "SOUND", "MUSIC", "FONT"}) (void)library->exists(id, type);
    (void)library->exists(id, std::nullopt);
    (void)library->getPath(id);
    (void)library->typeOf(id);
  }
  (void)library->bytesTotal();
  return 0;
}
