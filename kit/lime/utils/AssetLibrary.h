#pragma once
// An asset library: ids with their files, type words, sizes and preload flags, and
// the stores of what has been read. Built from an asset manifest or a bundle.
//
// A library lives on the event-loop thread: its lookups, its stores and its load's
// callbacks are used there only. Its load reads the preloaded assets on the kit's
// worker threads and stores them on the loop.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lime/app/Future.h"
#include "lime/utils/AssetType.h"
#include "lime/utils/Bytes.h"
#include "runtime/Dynamic.h"

namespace lime::graphics {
class Image;
}
namespace lime::media {
class AudioBuffer;
}
namespace lime::text {
class Font;
}

namespace lime::utils {

class AssetBundle;
class AssetManifest;

// An asset as getAsset gives it: nothing, a text, bytes, a picture, a sound or a font.
using AssetContent = std::variant<std::monostate, std::string, SharedBytes, std::shared_ptr<graphics::Image>,
                                  std::shared_ptr<media::AudioBuffer>, std::shared_ptr<text::Font>>;

class AssetLibrary : public std::enable_shared_from_this<AssetLibrary> {
 public:
  static constexpr const char* className = "lime.utils.AssetLibrary";
  using LoadFuture = app::Future<std::shared_ptr<AssetLibrary>>;

  AssetLibrary();
  virtual ~AssetLibrary();

  AssetLibrary(const AssetLibrary&) = delete;
  AssetLibrary& operator=(const AssetLibrary&) = delete;

  // --- building ---

  // The library a manifest describes: the plain library when it names no library
  // type, a new instance of the registered class (made with the manifest's
  // libraryArgs) when it does, and null with the warning "Could not find library
  // type: <type>" when no class has that name. Null for a null manifest.
  static std::shared_ptr<AssetLibrary> fromManifest(const std::shared_ptr<AssetManifest>& manifest);

  // Library classes by dotted name, for a manifest's "libraryType". T is made with
  // the manifest's libraryArgs (texts, or null).
  template <class T>
  static void registerLibraryType(const std::string& dottedName);

  // Records the manifest's entries, in order (see the .cpp for the path rules), and
  // sets the byte total of the preloaded ids.
  void addManifestEntries(const AssetManifest& manifest);

  // --- lookups (every asset is local: all of them read synchronously) ---

  // Whether the id is listed with a type that a lookup of `type` accepts (any type
  // for none): TEXT accepts BINARY, SOUND and MUSIC accept each other, BINARY
  // accepts everything.
  virtual bool exists(std::string_view id, std::optional<std::string_view> type) const;
  // The asset read as the type word asks; "TEMPLATE" raises "Not sure how to get
  // template: <id>", an unknown word "Unknown asset type: <word>".
  virtual AssetContent getAsset(const std::string& id, std::string_view type);
  // Each of these gives the stored content, else the content class's instance, else
  // reads the id's file; a file that is missing or empty (or undecodable) gives
  // null, with no report.
  virtual std::optional<std::string> getText(const std::string& id);
  virtual SharedBytes getBytes(const std::string& id);
  virtual std::shared_ptr<graphics::Image> getImage(const std::string& id);
  virtual std::shared_ptr<media::AudioBuffer> getAudioBuffer(const std::string& id);
  virtual std::shared_ptr<text::Font> getFont(const std::string& id);
  // The id's resolved path, else the first of its path group, else none.
  virtual std::optional<std::string> getPath(const std::string& id) const;
  virtual bool isLocal(const std::string& id, std::optional<std::string_view> type) const { return true; }

  // --- loading ---

  // Reads every preloaded id by its type off the loop and stores it; progress is
  // (bytes loaded, byte total) after each asset. Completes once with this library
  // (at once when it has loaded before or has nothing to read). A call while a load
  // runs gives that load's future, unless that load's event loop was destroyed before
  // it settled: then a new load starts. An asset that cannot be read fails the load with
  // "Error loading asset \"<id>\": <cause>" (or without ": <cause>" when there is
  // none) - this includes a preloaded file that is missing or cannot be decoded, and
  // a preloaded id that has no file at all (no cause); a failed load may be tried
  // again. Subclasses extend it and call it for the base part.
  virtual LoadFuture load();
  // Virtual so a library that wraps another reports the wrapped one's.
  virtual bool isLoaded() const { return loaded_; }
  virtual int bytesLoaded() const { return bytesLoaded_; }
  virtual int bytesTotal() const { return bytesTotal_; }

  // --- what the entries recorded ---

  // Ids in the order they were first listed.
  const std::vector<std::string>& ids() const { return ids_; }
  // What the entries recorded as an id's type word.
  struct RecordedType {
    bool listed = false;              // false: the id is not in the library
    std::optional<std::string> word;  // none: listed without a type word
    bool operator==(const RecordedType&) const = default;
  };
  RecordedType typeOf(std::string_view id) const;
  bool isPreloaded(std::string_view id) const;
  std::optional<int> sizeOf(std::string_view id) const;
  std::vector<std::string> pathGroupOf(std::string_view id) const;
  std::optional<std::string> classNameOf(std::string_view id) const;

  // The path rules applied to base + path: "\" to "/", "//" to "/" (keeping the one
  // after a web scheme), and "." and ".." segments folded when the path has "./".
  static std::string resolvePath(std::string path);

 protected:
  // Marks an id for preloading (a subclass's own assets).
  void setPreload(const std::string& id, bool preload);

  // Stores, by kind. Subclasses may replace what they hold.
  std::map<std::string, std::string, std::less<>> cachedText;
  std::map<std::string, SharedBytes, std::less<>> cachedBytes;
  std::map<std::string, std::shared_ptr<graphics::Image>, std::less<>> cachedImages;
  std::map<std::string, std::shared_ptr<media::AudioBuffer>, std::less<>> cachedAudioBuffers;
  std::map<std::string, std::shared_ptr<text::Font>, std::less<>> cachedFonts;

 private:
  friend class BundleOpener;

  // --- bundle contents, for BundleOpener ---

  // The "library.json" of an archive: absent, present but empty, or a manifest.
  struct BundleDescription {
    bool present = false;
    std::shared_ptr<AssetManifest> manifest;  // null when absent or empty
  };
  // One archive file the library takes: its id, its type word and the archive entry
  // that holds it (none when the archive lacks it).
  struct BundleFile {
    std::string id;
    std::optional<std::string> type;
    std::optional<std::size_t> entry;
  };
  // One file ready for the stores.
  struct DecodedFile {
    std::string id;
    std::optional<std::string> type;
    AssetContent content;
  };
  // A malformed text raises.
  static BundleDescription describeBundle(const Bytes* libraryJson);
  // The files the library takes, in manifest order (every name once, as "BINARY"
  // bytes, without a manifest); names are the archive's entries in order, and a
  // later entry of a name wins.
  static std::vector<BundleFile> bundleFiles(const std::vector<std::string>& names, const AssetManifest* manifest);
  // Thread-safe: turns one file's bytes (null when missing) into what its type stores.
  // A picture, sound or font that cannot be decoded raises, naming its path.
  static DecodedFile decodeBundleFile(const BundleFile& file, const std::string& path, const SharedBytes& bytes);
  // The library for an archive before its files are stored: the manifest's library,
  // or the plain one when there is no manifest; null when none can be made.
  static std::shared_ptr<AssetLibrary> libraryForBundle(const BundleDescription& description);
  // Stores a decoded file under its id and records its type word.
  void addBundleFile(DecodedFile file);

  struct LoadState;
  struct Entry {
    std::optional<std::string> path;
    std::vector<std::string> pathGroup;
    std::optional<std::string> type;
    int size = 100;
    std::optional<bool> preload;
    std::optional<std::string> className;
  };

  Entry& entryFor(const std::string& id);
  const Entry* findEntry(std::string_view id) const;
  std::optional<std::string> filePath(std::string_view id) const;
  bool isStored(const std::string& id, AssetKind kind) const;

  // --- the steps of load() ---

  // A preloaded file left to read on a worker.
  struct FileRead {
    std::string id;
    AssetKind kind;
    std::optional<std::string> path;
    int size;
  };
  // Counts what is stored already and stores what content classes give, on the
  // loop; the files left to read.
  std::vector<FileRead> takeWhatIsAtHand();
  void startReads(const std::shared_ptr<LoadState>& state, std::vector<FileRead> reads);
  void finishLoad(const std::shared_ptr<LoadState>& state);
  void store(const std::string& id, AssetContent content);
  void recomputeBytesTotal();

  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<std::string> ids_;
  int bytesLoaded_ = 0;
  int bytesTotal_ = 0;
  bool loaded_ = false;
  std::shared_ptr<LoadState> loading_;
};

// Registers a factory that makes T from the manifest's libraryArgs.
void registerLibraryFactory(const std::string& dottedName,
                            std::function<std::shared_ptr<AssetLibrary>(const std::vector<runtime::Dynamic>&)> factory);

template <class T>
void AssetLibrary::registerLibraryType(const std::string& dottedName) {
  registerLibraryFactory(dottedName, [](const std::vector<runtime::Dynamic>& args) -> std::shared_ptr<AssetLibrary> {
    return std::make_shared<T>(args);
  });
}

}  // namespace lime::utils
