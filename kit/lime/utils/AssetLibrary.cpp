#include "lime/utils/AssetLibrary.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <set>

#include "lime/app/EventLoop.h"
#include "lime/graphics/Image.h"
#include "lime/media/AudioBuffer.h"
#include "lime/text/Font.h"
#include "lime/utils/AssetBundle.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/AssetType.h"
#include "lime/utils/LoadWork.h"
#include "lime/utils/Log.h"
#include "runtime/Error.h"
#include "runtime/Type.h"

namespace lime::utils {
namespace {

bool isSoundType(std::string_view type) { return type == AssetType::SOUND || type == AssetType::MUSIC; }

// The types a library's load reads; any other preloaded id is left alone.
bool isReadType(std::string_view type) {
  return type == AssetType::BINARY || type == AssetType::FONT || type == AssetType::IMAGE || isSoundType(type) ||
         type == AssetType::TEXT;
}

int clampToInt(double value) {
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  if (value >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(value);
}

// An entry's "size": its integer part; null (or anything that is no number) counts 0.
int sizeValue(const runtime::Dynamic& value) { return value.isNumber() ? clampToInt(value.asNumber()) : 0; }

bool flagValue(const runtime::Dynamic& value) {
  if (value.isBool()) return value.asBool();
  if (value.isNumber()) return value.asNumber() != 0;
  return false;
}

int addClamped(int a, int b) {
  long long sum = static_cast<long long>(a) + b;
  return int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

SharedBytes sharedBytes(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// A file's bytes, or null when it is missing or empty.
SharedBytes fileBytes(const std::string& path) {
  auto bytes = readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return sharedBytes(std::move(*bytes));
}

// What a content class's instance gives as each kind.
SharedBytes instanceBytes(const std::any& instance) {
  if (auto* shared = std::any_cast<SharedBytes>(&instance)) return *shared;
  if (auto* mutableShared = std::any_cast<std::shared_ptr<Bytes>>(&instance)) return *mutableShared;
  if (auto* plain = std::any_cast<Bytes>(&instance)) return sharedBytes(*plain);
  if (auto* text = std::any_cast<std::string>(&instance)) return sharedBytes(Bytes(text->begin(), text->end()));
  return nullptr;
}

template <class T>
std::shared_ptr<T> instanceOf(const std::any& instance) {
  if (auto* shared = std::any_cast<std::shared_ptr<T>>(&instance)) return *shared;
  return nullptr;
}

// What a type word stores for a file's bytes: text, the bytes, or a decoded picture,
// sound or font. Nothing for null bytes or what cannot be decoded. Thread-safe.
AssetContent decodeContent(std::string_view type, const SharedBytes& bytes) {
  if (!bytes) return {};
  if (type == AssetType::TEXT) return std::string(asText(*bytes));
  if (type == AssetType::IMAGE) {
    auto image = graphics::Image::fromBytes(*bytes);
    return image ? AssetContent(image) : AssetContent();
  }
  if (isSoundType(type)) {
    // Music stays encoded and is decoded as it plays.
    auto audio =
        type == AssetType::MUSIC ? media::AudioBuffer::streamFromBytes(bytes) : media::AudioBuffer::fromBytes(*bytes);
    return audio ? AssetContent(audio) : AssetContent();
  }
  if (type == AssetType::FONT) {
    auto font = text::Font::fromBytes(bytes);
    return font ? AssetContent(font) : AssetContent();
  }
  return bytes;
}

// What a content class's instance gives as the type word asks; nothing when it gives
// nothing of that kind.
AssetContent instanceContent(const std::any& instance, std::string_view type) {
  if (type == AssetType::TEXT) {
    SharedBytes bytes = instanceBytes(instance);
    return bytes ? AssetContent(std::string(asText(*bytes))) : AssetContent();
  }
  if (type == AssetType::BINARY) return instanceBytes(instance);
  if (type == AssetType::IMAGE) return instanceOf<graphics::Image>(instance);
  if (isSoundType(type)) return instanceOf<media::AudioBuffer>(instance);
  if (type == AssetType::FONT) return instanceOf<text::Font>(instance);
  return {};
}

bool isEmpty(const AssetContent& content) {
  return std::visit(
      [](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return false;
        } else {
          return !value;
        }
      },
      content);
}

// Reads a preloaded asset's file by its type, on a worker. Raises the cause when the
// asset cannot be read.
AssetContent readForLoad(const std::string& type, const std::optional<std::string>& path) {
  // An id with nothing to read from has no cause to give.
  if (!path) throw runtime::Error(std::string());
  auto bytes = readFile(*path);
  if (!bytes) throw runtime::Error("Cannot read file \"" + *path + "\"");
  // An empty text or binary file stores nothing: a lookup then gives null for it, as
  // it does for one that is not preloaded.
  if (bytes->empty() && (type == AssetType::TEXT || type == AssetType::BINARY)) return {};
  AssetContent content = decodeContent(type, sharedBytes(std::move(*bytes)));
  if (!isEmpty(content)) {
    if (auto* font = std::get_if<std::shared_ptr<text::Font>>(&content)) (*font)->path = *path;
    return content;
  }
  if (type == AssetType::IMAGE) throw runtime::Error("Cannot decode picture \"" + *path + "\"");
  if (isSoundType(type)) throw runtime::Error("Cannot decode sound \"" + *path + "\"");
  throw runtime::Error("Cannot read font \"" + *path + "\"");
}

// A picture, sound or font: the stored one, else the content class's instance, else
// the file read by `fromFile`.
template <class T, class FromFile>
std::shared_ptr<T> lookupDecoded(const std::map<std::string, std::shared_ptr<T>, std::less<>>& cache,
                                 const std::string& id, const std::optional<std::string>& className,
                                 const std::optional<std::string>& path, FromFile fromFile) {
  if (auto found = cache.find(id); found != cache.end()) return found->second;
  if (className) {
    if (auto instance = runtime::Type::createInstance(*className)) {
      if (auto content = instanceOf<T>(*instance)) return content;
    }
  }
  return path ? fromFile(*path) : nullptr;
}

}  // namespace

struct AssetLibrary::LoadState {
  app::Promise<std::shared_ptr<AssetLibrary>> promise;
  // The loop the load's work reports to; null when there is none (it settles at once).
  std::shared_ptr<app::EventLoop::Mailbox> mailbox;
  std::size_t remaining = 0;
  bool failed = false;
};

AssetLibrary::AssetLibrary() = default;
AssetLibrary::~AssetLibrary() = default;

void registerLibraryFactory(
    const std::string& dottedName,
    std::function<std::shared_ptr<AssetLibrary>(const std::vector<runtime::Dynamic>&)> factory) {
  runtime::Type::registerClass(dottedName, [factory = std::move(factory)](const std::vector<runtime::Dynamic>& args) {
    return std::any(factory(args));
  });
}

// --- building ---

std::shared_ptr<AssetLibrary> AssetLibrary::fromManifest(const std::shared_ptr<AssetManifest>& manifest) {
  if (!manifest) return nullptr;
  std::shared_ptr<AssetLibrary> library;
  if (!manifest->libraryType) {
    library = std::make_shared<AssetLibrary>();
  } else {
    auto instance = runtime::Type::createInstance(*manifest->libraryType, manifest->libraryArgs);
    if (instance) library = instanceOf<AssetLibrary>(*instance);
    // A class of that name that makes no library is as good as none.
    if (!library) {
      Log::warn(className, "Could not find library type: " + *manifest->libraryType);
      return nullptr;
    }
  }
  library->addManifestEntries(*manifest);
  return library;
}

void AssetLibrary::addManifestEntries(const AssetManifest& manifest) {
  std::string base = manifest.rootPath.value_or(std::string());
  if (!base.empty()) base += '/';

  for (const auto& asset : manifest.assets.elements()) {
    auto key = AssetManifest::entryKey(asset);
    if (!key) continue;

    Entry& entry = entryFor(key->id);
    const runtime::Dynamic* size = asset.find("size");
    entry.size = size ? sizeValue(*size) : 100;
    if (key->path) entry.path = resolvePath(base + *key->path);
    if (const runtime::Dynamic* group = asset.find("pathGroup")) {
      entry.pathGroup.clear();
      for (const auto& element : group->elements()) entry.pathGroup.push_back(resolvePath(base + element.toString()));
    }
    entry.type = std::move(key->type);
    if (const runtime::Dynamic* preload = asset.find("preload")) entry.preload = flagValue(*preload);
    if (auto name = AssetManifest::textField(asset, "className")) entry.className = std::move(*name);
  }
  recomputeBytesTotal();
}

std::string AssetLibrary::resolvePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');

  // The "//" after a web scheme belongs to the address.
  std::string scheme;
  for (std::string_view prefix : {"http://", "https://"}) {
    if (path.compare(0, prefix.size(), prefix) == 0) {
      scheme = std::string(prefix);
      path.erase(0, prefix.size());
      break;
    }
  }
  for (std::size_t at; (at = path.find("//")) != std::string::npos;) path.erase(at, 1);

  if (path.find("./") != std::string::npos) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (;;) {
      std::size_t slash = path.find('/', start);
      segments.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    std::vector<std::string> folded;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const std::string& segment = segments[i];
      if (segment == ".") {
        if (i == 0) folded.push_back(segment);
      } else if (segment == "..") {
        if (folded.empty() || folded.back() == "..") {
          folded.push_back(segment);
        } else if (folded.back() == ".") {
          // "./.." is the parent folder, not the current one.
          folded.back() = "..";
        } else if (absolute && folded.size() == 1) {
          // Above the root stays at the root.
        } else {
          folded.pop_back();
        }
      } else {
        folded.push_back(segment);
      }
    }
    path.clear();
    for (std::size_t i = 0; i < folded.size(); ++i) {
      if (i > 0) path += '/';
      path += folded[i];
    }
    if (absolute && path.empty()) path = "/";
  }
  return scheme + path;
}

// --- bundles ---

std::optional<std::shared_ptr<AssetManifest>> AssetLibrary::bundleManifest(const AssetBundle& bundle) {
  auto found = bundle.data.find("library.json");
  if (found == bundle.data.end()) return std::nullopt;
  if (!found->second) return std::shared_ptr<AssetManifest>();
  return AssetManifest::fromBytes(*found->second, std::nullopt);
}

std::vector<AssetLibrary::BundleEntry> AssetLibrary::bundleEntries(const AssetBundle& bundle,
                                                                   const AssetManifest* manifest) {
  std::vector<BundleEntry> entries;
  if (!manifest) {
    std::set<std::string_view> seen;
    for (const auto& name : bundle.paths) {
      if (!seen.insert(name).second) continue;
      auto found = bundle.data.find(name);
      entries.push_back({name, std::string(AssetType::BINARY), found == bundle.data.end() ? nullptr : found->second});
    }
    return entries;
  }
  for (const auto& asset : manifest->assets.elements()) {
    auto key = AssetManifest::entryKey(asset);
    if (!key) continue;
    SharedBytes bytes;
    if (key->path) {
      auto found = bundle.data.find(*key->path);
      if (found != bundle.data.end()) bytes = found->second;
    }
    entries.push_back(
        {std::move(key->id), key->type ? std::move(key->type) : std::string(AssetType::BINARY), std::move(bytes)});
  }
  return entries;
}

AssetLibrary::DecodedEntry AssetLibrary::decodeBundleEntry(const BundleEntry& entry) {
  // An undecodable picture, sound or font stores nothing, like a missing file.
  return {entry.id, entry.type, decodeContent(entry.type.value_or(AssetType::BINARY), entry.bytes)};
}

std::shared_ptr<AssetLibrary> AssetLibrary::libraryForBundle(
    const std::optional<std::shared_ptr<AssetManifest>>& manifest) {
  if (!manifest) return std::make_shared<AssetLibrary>();
  auto library = fromManifest(*manifest);
  if (!library) return nullptr;
  // A bundle's entries hold their files already; their preload flags and sizes do
  // not apply.
  for (auto& [id, entry] : library->entries_) entry.preload.reset();
  library->recomputeBytesTotal();
  return library;
}

void AssetLibrary::addBundleEntry(DecodedEntry entry) {
  entryFor(entry.id).type = entry.type;
  if (!std::holds_alternative<std::monostate>(entry.content)) store(entry.id, std::move(entry.content));
}

std::shared_ptr<AssetLibrary> AssetLibrary::fromBundle(const AssetBundle& bundle) {
  auto manifest = bundleManifest(bundle);
  auto library = libraryForBundle(manifest);
  if (!library) return nullptr;
  for (const auto& entry : bundleEntries(bundle, manifest ? manifest->get() : nullptr)) {
    library->addBundleEntry(decodeBundleEntry(entry));
  }
  return library;
}

// --- lookups ---

bool AssetLibrary::exists(std::string_view id, std::optional<std::string_view> type) const {
  const Entry* entry = findEntry(id);
  if (!entry || !entry->type) return false;
  const std::string& recorded = *entry->type;
  if (!type || recorded == *type) return true;
  if (isSoundType(*type) && isSoundType(recorded)) return true;
  if (*type == AssetType::BINARY) return true;
  if (*type == AssetType::TEXT && recorded == AssetType::BINARY) return true;
  return false;
}

AssetContent AssetLibrary::getAsset(const std::string& id, std::string_view type) {
  if (type == AssetType::TEXT) {
    auto text = getText(id);
    return text ? AssetContent(std::move(*text)) : AssetContent();
  }
  if (type == AssetType::BINARY) return getBytes(id);
  if (type == AssetType::IMAGE) return getImage(id);
  if (isSoundType(type)) return getAudioBuffer(id);
  if (type == AssetType::FONT) return getFont(id);
  if (type == AssetType::TEMPLATE) throw runtime::Error("Not sure how to get template: " + id);
  throw runtime::Error("Unknown asset type: " + std::string(type));
}

std::optional<std::string> AssetLibrary::getText(const std::string& id) {
  if (auto found = cachedText.find(id); found != cachedText.end()) return found->second;
  SharedBytes bytes = getBytes(id);
  if (!bytes) return std::nullopt;
  return std::string(asText(*bytes));
}

SharedBytes AssetLibrary::getBytes(const std::string& id) {
  if (auto found = cachedBytes.find(id); found != cachedBytes.end()) return found->second;
  if (auto text = cachedText.find(id); text != cachedText.end()) {
    SharedBytes bytes = sharedBytes(Bytes(text->second.begin(), text->second.end()));
    cachedBytes[id] = bytes;
    return bytes;
  }
  if (auto name = classNameOf(id)) {
    if (auto instance = runtime::Type::createInstance(*name)) {
      if (SharedBytes bytes = instanceBytes(*instance)) return bytes;
    }
  }
  auto path = filePath(id);
  return path ? fileBytes(*path) : nullptr;
}

std::shared_ptr<graphics::Image> AssetLibrary::getImage(const std::string& id) {
  return lookupDecoded(cachedImages, id, classNameOf(id), filePath(id),
                       [](const std::string& path) { return graphics::Image::fromFile(path); });
}

std::shared_ptr<media::AudioBuffer> AssetLibrary::getAudioBuffer(const std::string& id) {
  const auto type = typeOf(id);
  const bool music = type && *type && **type == AssetType::MUSIC;
  return lookupDecoded(cachedAudioBuffers, id, classNameOf(id), filePath(id), [music](const std::string& path) {
    return music ? media::AudioBuffer::streamFromFile(path) : media::AudioBuffer::fromFile(path);
  });
}

std::shared_ptr<text::Font> AssetLibrary::getFont(const std::string& id) {
  return lookupDecoded(cachedFonts, id, classNameOf(id), filePath(id),
                       [](const std::string& path) { return text::Font::fromFile(path); });
}

std::optional<std::string> AssetLibrary::getPath(const std::string& id) const {
  const Entry* entry = findEntry(id);
  if (!entry) return std::nullopt;
  if (entry->path) return entry->path;
  if (!entry->pathGroup.empty()) return entry->pathGroup.front();
  return std::nullopt;
}

// --- loading ---

AssetLibrary::LoadFuture AssetLibrary::load() {
  auto self = shared_from_this();
  if (loaded_) return LoadFuture::withValue(self);
  // A load whose loop is gone never settles: it counts as none and is started anew.
  if (loading_ && (!loading_->mailbox || loading_->mailbox->isOpen())) return loading_->promise.future();

  auto state = std::make_shared<LoadState>();
  if (auto* loop = app::EventLoop::current()) state->mailbox = loop->mailbox();
  loading_ = state;
  recomputeBytesTotal();
  bytesLoaded_ = 0;

  struct Job {
    std::string id;
    std::string type;
    std::optional<std::string> path;
    int size;
  };
  std::vector<Job> jobs;
  for (const auto& id : ids_) {
    const Entry& entry = entries_.find(id)->second;
    if (!entry.preload.value_or(false) || !entry.type || !isReadType(*entry.type)) continue;
    const std::string& type = *entry.type;
    if (isStored(id, type)) {
      bytesLoaded_ = addClamped(bytesLoaded_, entry.size);
      continue;
    }
    // A content class supplies its asset here, on the loop: it is the kit's own code.
    // Its files are left to the workers.
    if (entry.className && runtime::Type::hasClass(*entry.className)) {
      AssetContent content;
      if (auto instance = runtime::Type::createInstance(*entry.className)) content = instanceContent(*instance, type);
      if (!isEmpty(content)) {
        store(id, std::move(content));
        bytesLoaded_ = addClamped(bytesLoaded_, entry.size);
        continue;
      }
    }
    jobs.push_back({id, type, entry.path, entry.size});
  }

  LoadFuture future = state->promise.future();
  auto finish = [self, state] {
    self->loaded_ = true;
    if (self->loading_ == state) self->loading_.reset();
    state->promise.complete(self);
  };
  if (jobs.empty()) {
    finish();
    return future;
  }

  state->remaining = jobs.size();
  for (auto& job : jobs) {
    LoadWork::run<AssetContent>([type = job.type, path = job.path] { return readForLoad(type, path); },
                                [self, state, finish, id = job.id, size = job.size](AssetContent content) {
                                  if (state->failed) return;
                                  self->store(id, std::move(content));
                                  self->bytesLoaded_ = addClamped(self->bytesLoaded_, size);
                                  state->promise.progress(self->bytesLoaded_, self->bytesTotal_);
                                  if (--state->remaining == 0) finish();
                                },
                                [self, state, id = job.id](const std::string& cause) {
                                  if (state->failed) return;
                                  state->failed = true;
                                  if (self->loading_ == state) self->loading_.reset();
                                  std::string message = "Error loading asset \"" + id + "\"";
                                  if (!cause.empty()) message += ": " + cause;
                                  state->promise.error(runtime::Dynamic(message));
                                });
  }
  return future;
}

// --- records ---

std::optional<std::optional<std::string>> AssetLibrary::typeOf(std::string_view id) const {
  const Entry* entry = findEntry(id);
  if (!entry) return std::nullopt;
  return entry->type;
}

bool AssetLibrary::isPreloaded(std::string_view id) const {
  const Entry* entry = findEntry(id);
  return entry && entry->preload.value_or(false);
}

std::optional<int> AssetLibrary::sizeOf(std::string_view id) const {
  const Entry* entry = findEntry(id);
  if (!entry) return std::nullopt;
  return entry->size;
}

std::vector<std::string> AssetLibrary::pathGroupOf(std::string_view id) const {
  const Entry* entry = findEntry(id);
  return entry ? entry->pathGroup : std::vector<std::string>();
}

std::optional<std::string> AssetLibrary::classNameOf(std::string_view id) const {
  const Entry* entry = findEntry(id);
  return entry ? entry->className : std::nullopt;
}

void AssetLibrary::setPreload(const std::string& id, bool preload) {
  entryFor(id).preload = preload;
  recomputeBytesTotal();
}

AssetLibrary::Entry& AssetLibrary::entryFor(const std::string& id) {
  auto found = entries_.find(id);
  if (found != entries_.end()) return found->second;
  ids_.push_back(id);
  return entries_.emplace(id, Entry{}).first->second;
}

const AssetLibrary::Entry* AssetLibrary::findEntry(std::string_view id) const {
  auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : &found->second;
}

std::optional<std::string> AssetLibrary::filePath(std::string_view id) const {
  const Entry* entry = findEntry(id);
  return entry ? entry->path : std::nullopt;
}

bool AssetLibrary::isStored(const std::string& id, std::string_view type) const {
  if (type == AssetType::TEXT) return cachedText.count(id) > 0;
  if (type == AssetType::BINARY) return cachedBytes.count(id) > 0;
  if (type == AssetType::IMAGE) return cachedImages.count(id) > 0;
  if (isSoundType(type)) return cachedAudioBuffers.count(id) > 0;
  if (type == AssetType::FONT) return cachedFonts.count(id) > 0;
  return false;
}

void AssetLibrary::store(const std::string& id, AssetContent content) {
  std::visit(
      [&](auto&& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          cachedText[id] = std::move(value);
        } else if constexpr (std::is_same_v<T, SharedBytes>) {
          if (value) cachedBytes[id] = std::move(value);
        } else if constexpr (std::is_same_v<T, std::shared_ptr<graphics::Image>>) {
          if (value) cachedImages[id] = std::move(value);
        } else if constexpr (std::is_same_v<T, std::shared_ptr<media::AudioBuffer>>) {
          if (value) cachedAudioBuffers[id] = std::move(value);
        } else if constexpr (std::is_same_v<T, std::shared_ptr<text::Font>>) {
          if (value) cachedFonts[id] = std::move(value);
        }
      },
      std::move(content));
}

void AssetLibrary::recomputeBytesTotal() {
  int total = 0;
  for (const auto& [id, entry] : entries_) {
    if (entry.preload.value_or(false)) total = addClamped(total, entry.size);
  }
  bytesTotal_ = total;
}

}  // namespace lime::utils
