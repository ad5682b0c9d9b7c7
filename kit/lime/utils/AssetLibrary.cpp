/*
 * Keeps a library's entries by id (type word, file path, path group, size, preload flag, content
 * class) and, per kind, the text, bytes, pictures, sounds and fonts already decoded for them.
 * Lookups try the stored content, then a content class's instance, then the file, without storing
 * what they find. `load` reads every preloaded entry: what is stored already or given by a content
 * class is counted at once, and the rest is read and decoded by `LoadWork` workers whose results
 * are stored and counted on completion. The first failed read rejects the load and silences the
 * remaining reads. Bundle steps turn a library JSON and an archive's names into entries matched by
 * path, with decoded contents stored by `addBundleFile`.
 */
#include "lime/utils/AssetLibrary.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <set>

#include "lime/graphics/Image.h"
#include "lime/media/AudioBuffer.h"
#include "lime/text/Font.h"
#include "lime/utils/AssetBundle.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/AssetType.h"
#include "lime/utils/LoadWork.h"
#include "lime/utils/Log.h"
#include "runtime/DynamicRead.h"
#include "runtime/Error.h"
#include "runtime/Type.h"

namespace lime::utils {
namespace {

// The kinds a library's load reads; any other preloaded id is left alone.
bool isReadKind(AssetKind kind) { return kind != AssetKind::Template && kind != AssetKind::Other; }

// An entry's "size": its integer part; null (or anything that is no number) counts 0.
int sizeValue(const runtime::Dynamic& value) { return runtime::clampedWholeOr(value, 0); }

// An entry's "preload": a flag, or a number that is not 0; anything else is false.
bool preloadValue(const runtime::Dynamic& value) { return runtime::flagOr(value, runtime::numberOr(value, 0) != 0); }

// Adds in `long long` so the sum cannot overflow before it is clamped: INT_MAX plus 1 stays
// INT_MAX. Byte counts stay within `int` this way however many sizes are summed.
int addClamped(int a, int b) {
  long long sum = static_cast<long long>(a) + b;
  return int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

SharedBytes sharedBytes(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// A file's bytes, or null when it is missing or empty.
SharedBytes fileBytes(const std::string& path) {
  // An empty file is treated as a missing one, so a lookup falls through to null rather than empty
  // bytes.
  auto bytes = readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return sharedBytes(std::move(*bytes));
}

// What a content class's instance gives as each kind.
SharedBytes instanceBytes(const std::any& instance) {
  // `std::any_cast` matches only the exact held type, so the order is the order of preference.
  // Mutable shared bytes are handed out as the same buffer; plain bytes and strings are copied
  // byte for byte. Any other held type gives null.
  if (auto* shared = std::any_cast<SharedBytes>(&instance)) return *shared;
  if (auto* mutableShared = std::any_cast<std::shared_ptr<Bytes>>(&instance)) return *mutableShared;
  if (auto* plain = std::any_cast<Bytes>(&instance)) return sharedBytes(*plain);
  if (auto* text = std::any_cast<std::string>(&instance)) return sharedBytes(Bytes(text->begin(), text->end()));
  return nullptr;
}

template <class T>
std::shared_ptr<T> instanceOf(const std::any& instance) {
  // Only an exact `std::shared_ptr<T>` matches; a pointer held as any other type gives null.
  if (auto* shared = std::any_cast<std::shared_ptr<T>>(&instance)) return *shared;
  return nullptr;
}

// What a type word stores for a file's bytes: text, the bytes, or a decoded picture,
// sound or font. Nothing for null bytes or what cannot be decoded. Thread-safe.
AssetContent decodeContent(AssetKind kind, const SharedBytes& bytes) {
  // Text is copied out of the bytes. Image and Sound are decoded from the buffer itself, while
  // Music and Font receive the shared pointer so the buffer outlives this call. Binary, Template
  // and Other fall out of the switch and keep the bytes as they are.
  if (!bytes) return {};
  switch (kind) {
    case AssetKind::Text:
      return std::string(asText(*bytes));
    case AssetKind::Image: {
      auto image = graphics::Image::fromBytes(*bytes);
      return image ? AssetContent(image) : AssetContent();
    }
    case AssetKind::Sound: {
      auto audio = media::AudioBuffer::fromBytes(*bytes);
      return audio ? AssetContent(audio) : AssetContent();
    }
    case AssetKind::Music: {
      // Music stays encoded and is decoded as it plays.
      auto audio = media::AudioBuffer::streamFromBytes(bytes);
      return audio ? AssetContent(audio) : AssetContent();
    }
    case AssetKind::Font: {
      auto font = text::Font::fromBytes(bytes);
      return font ? AssetContent(font) : AssetContent();
    }
    case AssetKind::Binary:
    case AssetKind::Template:
    case AssetKind::Other:
      break;
  }
  return bytes;
}

// The error for a file of this kind that is there and cannot be decoded; none for
// kinds that keep any bytes.
std::optional<runtime::Error> undecodable(AssetKind kind, const std::string& path) {
  // Text and Binary are absent from the error list because decodeContent turns any non-null bytes
  // into non-empty content for them.
  switch (kind) {
    case AssetKind::Image:
      return runtime::Error("Cannot decode picture \"" + path + "\"");
    case AssetKind::Sound:
    case AssetKind::Music:
      return runtime::Error("Cannot decode sound \"" + path + "\"");
    case AssetKind::Font:
      return runtime::Error("Cannot read font \"" + path + "\"");
    case AssetKind::Binary:
    case AssetKind::Template:
    case AssetKind::Text:
    case AssetKind::Other:
      break;
  }
  return std::nullopt;
}

// What a content class's instance gives as the type word asks; nothing when it gives
// nothing of that kind.
AssetContent instanceContent(const std::any& instance, AssetKind kind) {
  // Text accepts whatever `instanceBytes` accepts, so a string or any of the byte holders all give
  // text. Template and Other always give empty content.
  switch (kind) {
    case AssetKind::Text: {
      SharedBytes bytes = instanceBytes(instance);
      return bytes ? AssetContent(std::string(asText(*bytes))) : AssetContent();
    }
    case AssetKind::Binary:
      return instanceBytes(instance);
    case AssetKind::Image:
      return instanceOf<graphics::Image>(instance);
    case AssetKind::Sound:
    case AssetKind::Music:
      return instanceOf<media::AudioBuffer>(instance);
    case AssetKind::Font:
      return instanceOf<text::Font>(instance);
    case AssetKind::Template:
    case AssetKind::Other:
      break;
  }
  return {};
}

bool isEmpty(const AssetContent& content) {
  return std::visit(
      [](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        // An empty string still counts as content, so empty text is stored; only a null pointer or
        // no value at all is empty.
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
AssetContent readForLoad(AssetKind kind, const std::optional<std::string>& path) {
  // An id with nothing to read from has no cause to give.
  if (!path) throw runtime::Error(std::string());
  // A missing file is an error here, unlike in `fileBytes`, where it only gives null.
  auto bytes = readFileForLoad(*path);
  if (!bytes) throw runtime::Error("Cannot read file \"" + *path + "\"");
  // An empty text or binary file stores nothing: a lookup then gives null for it, as
  // it does for one that is not preloaded.
  if (bytes->empty() && (kind == AssetKind::Text || kind == AssetKind::Binary)) return {};
  AssetContent content = decodeContent(kind, sharedBytes(std::move(*bytes)));
  if (!isEmpty(content)) {
    // Only a font learns where it came from; other kinds keep no path.
    if (auto* font = std::get_if<std::shared_ptr<text::Font>>(&content)) (*font)->path = *path;
    return content;
  }
  // Reached only when decoding gave nothing, which happens just for the picture, sound and font
  // kinds.
  if (auto error = undecodable(kind, *path)) throw *error;
  return content;
}

// The steps of AssetLibrary::resolvePath, on a path whose "\\" are "/" already.

// Removes a leading "http://" or "https://" and returns it: the "//" after a web
// scheme belongs to the address.
std::string takeWebScheme(std::string& path) {
  // Matching is exact and case-sensitive; comparing a prefix longer than the path simply fails.
  // The scheme is set aside so the slash folding below cannot touch its "//", and resolvePath puts
  // it back in front.
  for (std::string_view prefix : {"http://", "https://"}) {
    if (path.compare(0, prefix.size(), prefix) == 0) {
      path.erase(0, prefix.size());
      return std::string(prefix);
    }
  }
  return {};
}

void dropDoubledSlashes(std::string& path) {
  // Each pass erases one slash of the first pair and searches again from the start, so "a///b"
  // becomes "a//b" and then "a/b".
  for (std::size_t at; (at = path.find("//")) != std::string::npos;) path.erase(at, 1);
}

// Empty segments are kept: "/a/" gives "", "a", "" and an empty path gives one empty segment. That
// leading "" is how foldDotSegments sees the root.
std::vector<std::string> segmentsOf(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    segments.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) return segments;
    start = slash + 1;
  }
}

// "." and ".." segments folded into the ones before them; a leading "." and the ".."
// that climb above a relative start are kept.
std::string foldDotSegments(const std::string& path) {
  // Worked example: "a/./b/../c" gives segments a . b .. c; "." is dropped, ".." pops "b", and the
  // result is "a/c". "./../x" keeps the leading ".", turns it into "..", and gives "../x".
  const bool absolute = !path.empty() && path.front() == '/';
  const std::vector<std::string> segments = segmentsOf(path);
  std::vector<std::string> folded;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string& segment = segments[i];
    if (segment == ".") {
      if (i == 0) folded.push_back(segment);
    } else if (segment == "..") {
      // A relative path starting with ".." keeps it, and further ".." stack up ("../.." stays). An
      // absolute path always has "" first, so it never reaches the empty case.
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
  std::string joined;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (i > 0) joined += '/';
    joined += folded[i];
  }
  // "/.." and "/a/.." both fold to just the root's empty segment, which joins to nothing; this
  // puts the "/" back.
  if (absolute && joined.empty()) joined = "/";
  return joined;
}

// A picture, sound or font: the stored one, else the content class's instance, else
// the file read by `fromFile`.
template <class T, class FromFile>
std::shared_ptr<T> lookupDecoded(const std::map<std::string, std::shared_ptr<T>, std::less<>>& cache,
                                 const std::string& id, const std::optional<std::string>& className,
                                 const std::optional<std::string>& path, FromFile fromFile) {
  // Nothing found past the stored map is stored, so every later call makes the instance or reads
  // the file again.
  if (auto found = cache.find(id); found != cache.end()) return found->second;
  if (className) {
    if (auto instance = runtime::Type::createInstance(*className)) {
      if (auto content = instanceOf<T>(*instance)) return content;
    }
  }
  return path ? fromFile(*path) : nullptr;
}

}  // namespace

// Shared by load and every read's callbacks. `remaining` counts reads not yet finished; `failed`
// makes all callbacks after the first error do nothing.
struct AssetLibrary::LoadState {
  app::Promise<std::shared_ptr<AssetLibrary>> promise;
  LoadWork::Listener listener;
  std::size_t remaining = 0;
  bool failed = false;
};

AssetLibrary::AssetLibrary() = default;
AssetLibrary::~AssetLibrary() = default;

void registerLibraryFactory(
    const std::string& dottedName,
    std::function<std::shared_ptr<AssetLibrary>(const std::vector<runtime::Dynamic>&)> factory) {
  // The instance is held as `std::shared_ptr<AssetLibrary>`, the exact type `fromManifest` accepts
  // through `instanceOf`.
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
    // The manifest's own arguments are passed to the class; a name that creates nothing also
    // leaves `library` null.
    auto instance = runtime::Type::createInstance(*manifest->libraryType, manifest->libraryArgs);
    if (instance) library = instanceOf<AssetLibrary>(*instance);
    // A class of that name that makes no library is as good as none.
    if (!library) {
      Log::warn(className, "Could not find library type: " + *manifest->libraryType);
      return nullptr;
    }
  }
  // The entries are added to the library the class made, so they join whatever it already holds.
  library->addManifestEntries(*manifest);
  return library;
}

void AssetLibrary::addManifestEntries(const AssetManifest& manifest) {
  // Worked example: rootPath "assets" with path "img/../a.png" resolves to "assets/a.png"; with no
  // root path the listed path is resolved alone.
  std::string base = manifest.rootPath.value_or(std::string());
  if (!base.empty()) base += '/';

  for (const auto& asset : manifest.assets.elements()) {
    auto key = AssetManifest::entryKey(asset);
    if (!key) continue;

    // A repeated id reuses its entry: size and type are set again each time, while path, path
    // group, preload and class name change only when this asset states them.
    Entry& entry = entryFor(key->id);
    const runtime::Dynamic* size = asset.find("size");
    // An entry that gives no "size" counts 100 toward the load's total.
    entry.size = size ? sizeValue(*size) : 100;
    if (key->path) entry.path = resolvePath(base + *key->path);
    if (const runtime::Dynamic* group = asset.find("pathGroup")) {
      entry.pathGroup.clear();
      for (const auto& element : group->elements()) {
        // A null member still names a path, as the runtime prints it.
        entry.pathGroup.push_back(resolvePath(base + runtime::printedOrNone(element).value_or("null")));
      }
    }
    entry.type = std::move(key->type);
    if (const runtime::Dynamic* preload = asset.find("preload")) entry.preload = preloadValue(*preload);
    if (auto name = AssetManifest::textField(asset, "className")) entry.className = std::move(*name);
  }
  // Done once after all assets, since preload flags and sizes may have changed anywhere.
  recomputeBytesTotal();
}

std::string AssetLibrary::resolvePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string scheme = takeWebScheme(path);
  dropDoubledSlashes(path);
  // Paths without "./" skip the fold and keep any trailing "." or ".." as written.
  if (path.find("./") != std::string::npos) path = foldDotSegments(path);
  return scheme + path;
}

// --- bundles ---

AssetLibrary::BundleDescription AssetLibrary::describeBundle(const Bytes* libraryJson) {
  // No JSON means no manifest at all. A JSON is marked present even when it yields no manifest,
  // and libraryForBundle then gives null.
  if (!libraryJson) return {};
  auto manifest = AssetManifest::fromBytes(*libraryJson, std::nullopt);
  return {true, std::move(manifest)};
}

std::vector<AssetLibrary::BundleFile> AssetLibrary::bundleFiles(const std::vector<std::string>& names,
                                                                const AssetManifest* manifest) {
  // Each name maps to its last index, matching the archive rule that a later entry of the same
  // name replaces an earlier one. The views point into `names`, which outlives the map.
  std::map<std::string_view, std::size_t> lastEntry;
  for (std::size_t i = 0; i < names.size(); ++i) lastEntry[names[i]] = i;
  std::vector<BundleFile> files;
  // Without a manifest every distinct name becomes one binary file in the order first seen,
  // pointing at its last entry.
  if (!manifest) {
    std::set<std::string_view> seen;
    for (const auto& name : names) {
      if (seen.insert(name).second) files.push_back({name, std::string(AssetType::BINARY), lastEntry[name]});
    }
    return files;
  }
  // With a manifest every keyed asset becomes a file even when its path is absent from the
  // archive; such a file gets no entry. Paths are matched as listed, without root path or
  // resolving.
  for (const auto& asset : manifest->assets.elements()) {
    auto key = AssetManifest::entryKey(asset);
    if (!key) continue;
    std::optional<std::size_t> entry;
    if (key->path) {
      if (auto found = lastEntry.find(*key->path); found != lastEntry.end()) entry = found->second;
    }
    files.push_back({std::move(key->id), key->type ? std::move(key->type) : std::string(AssetType::BINARY), entry});
  }
  return files;
}

AssetLibrary::DecodedFile AssetLibrary::decodeBundleFile(const BundleFile& file, const std::string& path,
                                                         const SharedBytes& bytes) {
  // A file with no type is decoded as binary, which keeps its bytes as they are.
  const AssetKind kind = assetKind(file.type.value_or(AssetType::BINARY));
  AssetContent content = decodeContent(kind, bytes);
  // A file the archive lacks stores nothing, like a listed file that is missing; one
  // that is there and cannot be decoded is a broken bundle.
  if (bytes && isEmpty(content)) {
    if (auto error = undecodable(kind, path)) throw *error;
  }
  return {file.id, file.type, std::move(content)};
}

std::shared_ptr<AssetLibrary> AssetLibrary::libraryForBundle(const BundleDescription& description) {
  // With no library JSON the bundle gets an empty plain library, and addBundleFile creates its
  // entries.
  if (!description.present) return std::make_shared<AssetLibrary>();
  auto library = fromManifest(description.manifest);
  if (!library) return nullptr;
  // A bundle's entries hold their files already; their preload flags and sizes do
  // not apply.
  for (auto& [id, entry] : library->entries_) entry.preload.reset();
  library->recomputeBytesTotal();
  return library;
}

void AssetLibrary::addBundleFile(DecodedFile file) {
  // Creates the entry when missing, so a bundle without manifest still lists each file under its
  // type.
  entryFor(file.id).type = file.type;
  // Empty content is not stored, so lookups fall back to the content class or file path for that
  // id.
  if (!std::holds_alternative<std::monostate>(file.content)) store(file.id, std::move(file.content));
}

// --- lookups ---

bool AssetLibrary::exists(std::string_view id, std::optional<std::string_view> type) const {
  // An entry with no type word exists for no type at all.
  const Entry* entry = findEntry(id);
  if (!entry || !entry->type) return false;
  const std::string& recorded = *entry->type;
  if (!type || recorded == *type) return true;
  const AssetKind asked = assetKind(*type);
  const AssetKind held = assetKind(recorded);
  // A request for binary matches any type, since every kind can give its bytes, and a request for
  // text also matches a held binary. The reverse, a text entry asked as an image, is false.
  if (isSoundKind(asked) && isSoundKind(held)) return true;
  if (asked == AssetKind::Binary) return true;
  return asked == AssetKind::Text && held == AssetKind::Binary;
}

AssetContent AssetLibrary::getAsset(const std::string& id, std::string_view type) {
  switch (assetKind(type)) {
    case AssetKind::Text: {
      auto text = getText(id);
      return text ? AssetContent(std::move(*text)) : AssetContent();
    }
    case AssetKind::Binary:
      return getBytes(id);
    case AssetKind::Image:
      return getImage(id);
    case AssetKind::Sound:
    case AssetKind::Music:
      return getAudioBuffer(id);
    case AssetKind::Font:
      return getFont(id);
    case AssetKind::Template:
      // Template and unknown type words raise errors rather than giving empty content.
      throw runtime::Error("Not sure how to get template: " + id);
    case AssetKind::Other:
      break;
  }
  throw runtime::Error("Unknown asset type: " + std::string(type));
}

std::optional<std::string> AssetLibrary::getText(const std::string& id) {
  // Text made from bytes is not stored, so each call converts them again.
  if (auto found = cachedText.find(id); found != cachedText.end()) return found->second;
  SharedBytes bytes = getBytes(id);
  if (!bytes) return std::nullopt;
  return std::string(asText(*bytes));
}

SharedBytes AssetLibrary::getBytes(const std::string& id) {
  if (auto found = cachedBytes.find(id); found != cachedBytes.end()) return found->second;
  if (auto text = cachedText.find(id); text != cachedText.end()) {
    // Text turned into bytes is stored, so later calls share one buffer; bytes from a class or a
    // file are not.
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
  // Only an entry whose recorded word is exactly the music word streams; an unknown id or any
  // other word is decoded in full.
  const bool music = typeOf(id).word == AssetType::MUSIC;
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
  // The first member of a path group stands in when no single path was given.
  if (!entry->pathGroup.empty()) return entry->pathGroup.front();
  return std::nullopt;
}

// --- loading ---

AssetLibrary::LoadFuture AssetLibrary::load() {
  auto self = shared_from_this();
  // A finished library answers every later load with a ready future and reads nothing again.
  if (loaded_) return LoadFuture::withValue(self);
  // A load still in progress is shared rather than started twice, unless its listener can no
  // longer settle it.
  if (loading_ && loading_->listener.canStillSettle()) return loading_->promise.future();

  auto state = std::make_shared<LoadState>();
  // Records this thread's listener, which `canStillSettle` later checks for a load in progress.
  state->listener = LoadWork::Listener::ofThisThread();
  loading_ = state;
  recomputeBytesTotal();
  // Counting restarts from zero; takeWhatIsAtHand and each finished read add to it.
  bytesLoaded_ = 0;

  // The future is taken before finishLoad, which may complete the promise within this call.
  LoadFuture future = state->promise.future();
  std::vector<FileRead> reads = takeWhatIsAtHand();
  if (reads.empty()) {
    finishLoad(state);
  } else {
    startReads(state, std::move(reads));
  }
  return future;
}

std::vector<AssetLibrary::FileRead> AssetLibrary::takeWhatIsAtHand() {
  std::vector<FileRead> reads;
  for (const auto& id : ids_) {
    // Every id in `ids_` has an entry, since entryFor adds both together, so this lookup always
    // finds one.
    const Entry& entry = entries_.find(id)->second;
    // Untyped and non-preloaded entries add nothing to `bytesLoaded_`, matching
    // recomputeBytesTotal, which counts only preloaded ones.
    if (!entry.preload.value_or(false) || !entry.type) continue;
    const AssetKind kind = assetKind(*entry.type);
    if (!isReadKind(kind)) continue;
    if (isStored(id, kind)) {
      // Content stored already counts as loaded at once, so a second load after a failure does not
      // read it again.
      bytesLoaded_ = addClamped(bytesLoaded_, entry.size);
      continue;
    }
    // A content class supplies its asset here, on the loop: it is the kit's own code.
    // Its files are left to the workers.
    if (entry.className && runtime::Type::hasClass(*entry.className)) {
      AssetContent content;
      // `hasClass` guards the instance, so unregistered names go straight to the workers. An
      // instance that gives nothing of this kind still leaves its file to be read.
      if (auto instance = runtime::Type::createInstance(*entry.className)) content = instanceContent(*instance, kind);
      if (!isEmpty(content)) {
        store(id, std::move(content));
        bytesLoaded_ = addClamped(bytesLoaded_, entry.size);
        continue;
      }
    }
    // An entry with no path is queued anyway; readForLoad then fails it with an empty cause.
    reads.push_back({id, kind, entry.path, entry.size});
  }
  return reads;
}

void AssetLibrary::startReads(const std::shared_ptr<LoadState>& state, std::vector<FileRead> reads) {
  auto self = shared_from_this();
  // Set to the full count before any read starts, so counting down reaches zero only after the
  // last one finishes.
  state->remaining = reads.size();
  for (auto& read : reads) {
    LoadWork::run<AssetContent>([kind = read.kind, path = read.path] { return readForLoad(kind, path); },
                                [self, state, id = read.id, size = read.size](AssetContent content) {
                                  // After the first failure later results are neither stored nor
                                  // counted, and the promise is not settled again.
                                  if (state->failed) return;
                                  self->store(id, std::move(content));
                                  self->bytesLoaded_ = addClamped(self->bytesLoaded_, size);
                                  state->promise.progress(self->bytesLoaded_, self->bytesTotal_);
                                  if (--state->remaining == 0) self->finishLoad(state);
                                },
                                [self, state, id = read.id](const std::string& cause) {
                                  if (state->failed) return;
                                  state->failed = true;
                                  // Only this load is cleared, so a newer load started meanwhile
                                  // stays in place, and the next load call starts afresh.
                                  if (self->loading_ == state) self->loading_.reset();
                                  std::string message = "Error loading asset \"" + id + "\"";
                                  if (!cause.empty()) message += ": " + cause;
                                  state->promise.error(runtime::Dynamic(message));
                                });
  }
}

void AssetLibrary::finishLoad(const std::shared_ptr<LoadState>& state) {
  // Set before the promise completes, so anything the completion triggers sees the library as
  // loaded.
  loaded_ = true;
  if (loading_ == state) loading_.reset();
  state->promise.complete(shared_from_this());
}

// --- records ---

AssetLibrary::RecordedType AssetLibrary::typeOf(std::string_view id) const {
  const Entry* entry = findEntry(id);
  // An unknown id gives an empty record; a known id is marked found even when it has no type word.
  if (!entry) return {};
  return {true, entry->type};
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
  // An id that was unknown gets a new entry with no type, which load still skips.
  entryFor(id).preload = preload;
  recomputeBytesTotal();
}

AssetLibrary::Entry& AssetLibrary::entryFor(const std::string& id) {
  auto found = entries_.find(id);
  if (found != entries_.end()) return found->second;
  // `ids_` keeps first-insertion order, which load walks; the map alone would give sorted order.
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

bool AssetLibrary::isStored(const std::string& id, AssetKind kind) const {
  switch (kind) {
    case AssetKind::Text:
      return cachedText.count(id) > 0;
    case AssetKind::Binary:
      return cachedBytes.count(id) > 0;
    case AssetKind::Image:
      return cachedImages.count(id) > 0;
    case AssetKind::Sound:
    // Sound and Music share one map, so either kind finds a buffer stored under the other.
    case AssetKind::Music:
      return cachedAudioBuffers.count(id) > 0;
    case AssetKind::Font:
      return cachedFonts.count(id) > 0;
    case AssetKind::Template:
    case AssetKind::Other:
      break;
  }
  return false;
}

// A value replaces whatever the id held of that kind. Strings are stored even when empty, null
// pointers are ignored, and empty content stores nothing.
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
    // Only entries whose flag is set count; an unset flag counts as false. Clamping keeps a huge
    // sum at INT_MAX.
    if (entry.preload.value_or(false)) total = addClamped(total, entry.size);
  }
  bytesTotal_ = total;
}

}  // namespace lime::utils
