/*
 * Reads an asset manifest out of JSON text. It copies the name, the library type and the library
 * arguments as texts, then takes the entry list either straight from a JSON array or, when
 * "version" reads as a number of at most 2, by unserialising the "assets" text. Last, it joins a
 * caller's root onto the file's own "rootPath". fromFile first maps a ".bundle" folder path to the
 * "library.json" inside it and derives a root from the path when none is given, then parses.
 * entryKey gives every reader the same id fallback, from "id" to "path".
 */
#include "lime/utils/AssetManifest.h"

#include <cmath>
#include <cstdlib>

#include "runtime/DynamicRead.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Unserializer.h"

namespace lime::utils {
namespace {

// A "version" taken as a number (a flag as 0 or 1, a text by its leading number);
// NaN for what reads as no number.
double versionNumber(const runtime::Dynamic& value) {
  // A plain number passes as it is (3 gives 3), and a flag counts as 1 or 0, so "version": true
  // takes the unserialising branch.
  if (auto number = runtime::numberOrNone(value)) return *number;
  if (value.isBool()) return value.asBool() ? 1 : 0;
  if (auto text = runtime::textOrNone(value)) {
    char* end = nullptr;
    double number = std::strtod(text->c_str(), &end);
    // strtod takes the leading number: "1.5beta" gives 1.5. In "beta" nothing is consumed, so end
    // equals the start and the result is NaN.
    return end != text->c_str() ? number : std::nan("");
  }
  return std::nan("");
}

// The ".bundle" test of a path without its query part.
bool namesBundleFolder(std::string path, std::string& folder) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  while (!path.empty() && path.back() == '/') path.pop_back();
  static constexpr std::string_view suffix = ".bundle";
  // The length check comes first, so a path shorter than ".bundle" is rejected before the compare.
  if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  folder = std::move(path);
  return true;
}

}  // namespace

AssetManifest::AssetManifest() : assets(runtime::Dynamic::array()) {}

std::shared_ptr<AssetManifest> AssetManifest::parse(std::string_view text, const std::optional<std::string>& rootPath) {
  // An empty text gives null before the JSON reader runs; fromFile reports that as Empty, not as
  // malformed.
  if (text.empty()) return nullptr;
  runtime::Dynamic data = runtime::Json::parse(text);
  auto manifest = std::make_shared<AssetManifest>();

  if (data.has("name")) manifest->name = textField(data, "name");
  if (data.has("libraryType")) manifest->libraryType = textField(data, "libraryType");
  if (const runtime::Dynamic* args = data.find("libraryArgs"); args && args->isArray()) {
    for (const auto& arg : args->elements()) {
      auto text = runtime::printedOrNone(arg);
      // An argument with no text form becomes null in its slot, so the arguments keep their
      // positions for the library constructor.
      manifest->libraryArgs.push_back(text ? runtime::Dynamic(std::move(*text)) : runtime::Dynamic());
    }
  }

  if (const runtime::Dynamic* assets = data.find("assets")) {
    const runtime::Dynamic* version = data.find("version");
    // A NaN version compares false, so it falls through to the JSON-array branch. In either
    // branch, a result that is not an array leaves the constructor's empty array in place.
    if (version && !version->isNull() && versionNumber(*version) <= 2) {
      runtime::Dynamic list = runtime::Unserializer::run(assets->toString());
      if (list.isArray()) manifest->assets = list;
    } else if (assets->isArray()) {
      manifest->assets = *assets;
    }
  }

  if (data.has("rootPath")) manifest->rootPath = textField(data, "rootPath");

  // Only a non-empty given root changes rootPath. For example, root "lib" with a file rootPath of
  // "sub" gives "lib/sub", and root "lib" with no file rootPath gives "lib".
  if (rootPath && !rootPath->empty()) {
    if (!manifest->rootPath || manifest->rootPath->empty()) {
      manifest->rootPath = *rootPath;
    } else {
      manifest->rootPath = *rootPath + "/" + *manifest->rootPath;
    }
  }
  return manifest;
}

std::shared_ptr<AssetManifest> AssetManifest::fromBytes(const Bytes& bytes,
                                                        const std::optional<std::string>& rootPath) {
  return parse(asText(bytes), rootPath);
}

AssetManifest::FileReading AssetManifest::fromFile(const std::string& path,
                                                   const std::optional<std::string>& rootPath) {
  std::string root = resolveRootPath(rootPath, path);
  auto bytes = readFileForLoad(resolvePath(path));
  // A file that cannot be read yields the default reading, Unreadable with a null manifest.
  if (!bytes) return {};
  auto manifest = fromBytes(*bytes, root);
  if (!manifest) return {FileReading::Outcome::Empty, nullptr};
  return {FileReading::Outcome::Parsed, std::move(manifest)};
}

std::optional<std::string> AssetManifest::textField(const runtime::Dynamic& object, std::string_view key) {
  const runtime::Dynamic* value = object.find(key);
  return value ? runtime::printedOrNone(*value) : std::nullopt;
}

std::optional<AssetManifest::EntryKey> AssetManifest::entryKey(const runtime::Dynamic& asset) {
  if (!asset.isObject()) return std::nullopt;
  EntryKey key;
  key.path = textField(asset, "path");
  auto id = textField(asset, "id");
  // An entry with only "path": "img/a.png" gets "img/a.png" as its id.
  if (!id) id = key.path;
  if (!id) return std::nullopt;
  key.id = std::move(*id);
  key.type = textField(asset, "type");
  return key;
}

std::string AssetManifest::resolvePath(const std::string& path) {
  // The query part is kept out of the ".bundle" test: "x.bundle?v=3" becomes
  // "x.bundle/library.json?v=3".
  std::size_t query = path.find('?');
  std::string beforeQuery = path.substr(0, query);
  std::string folder;
  if (!namesBundleFolder(beforeQuery, folder)) return path;
  std::string resolved = folder + "/library.json";
  if (query != std::string::npos) resolved += path.substr(query);
  return resolved;
}

std::string AssetManifest::resolveRootPath(const std::optional<std::string>& rootPath, const std::string& path) {
  if (rootPath) return *rootPath;
  std::string folder;
  // A ".bundle" path roots at the folder itself, with its separators made "/": "libs\\x.bundle\\"
  // gives "libs/x.bundle".
  if (namesBundleFolder(path.substr(0, path.find('?')), folder)) return folder;
  std::size_t slash = path.find_last_of("/\\");
  // "data/a.json" gives "data", while "a.json" gives the empty root.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace lime::utils
