#pragma once
// An asset manifest: the entries of one asset library (id, file, type word, size,
// preload flag, ...) with the library's class and its constructor arguments. Read
// from a JSON text whose "assets" is either a JSON array of entry objects or, when
// "version" is at most 2, a text in the runtime's serialisation format.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lime/utils/Bytes.h"
#include "runtime/Dynamic.h"

namespace lime::utils {

class AssetManifest {
 public:
  AssetManifest();

  // The entry objects in order (an array, empty when the file lists none).
  runtime::Dynamic assets;
  // Constructor arguments of the library class, in order: texts, or null where the
  // file holds null.
  std::vector<runtime::Dynamic> libraryArgs;
  // Dotted class name of the library; none means the plain asset library.
  std::optional<std::string> libraryType;
  std::optional<std::string> name;
  // Where the entries' paths start: the given root joined with the file's "rootPath".
  std::optional<std::string> rootPath;
  // Always 2: the file's "version" only steers how "assets" is read.
  int version = 2;

  // The manifest of a JSON text, or null for an empty text. A malformed JSON text or
  // serialisation text raises runtime::Error with the reader's message. An empty or
  // missing root leaves `rootPath` as the file says (the road of a bundle's manifest).
  static std::shared_ptr<AssetManifest> parse(std::string_view text,
                                              const std::optional<std::string>& rootPath = std::nullopt);
  static std::shared_ptr<AssetManifest> fromBytes(const Bytes& bytes,
                                                  const std::optional<std::string>& rootPath = std::nullopt);

  // What reading a manifest file gave.
  struct FileReading {
    enum class Outcome { Unreadable, Empty, Parsed };
    Outcome outcome = Outcome::Unreadable;
    std::shared_ptr<AssetManifest> manifest;  // set when Parsed
  };
  // Synchronous read of a manifest file (the registry runs it on a worker); a
  // malformed text raises. Without a root, the root is the one resolveRootPath gives.
  static FileReading fromFile(const std::string& path, const std::optional<std::string>& rootPath = std::nullopt);

  // A text field of an object: none when absent or null, else its text form.
  static std::optional<std::string> textField(const runtime::Dynamic& object, std::string_view key);

  // What every reader of an entry takes from it: its id ("id", else "path"), its
  // path and its type word.
  struct EntryKey {
    std::string id;
    std::optional<std::string> path;
    std::optional<std::string> type;
  };
  // Nothing for an entry that is no object or has neither "id" nor "path": it has
  // nothing to be found by.
  static std::optional<EntryKey> entryKey(const runtime::Dynamic& asset);

  // The file a manifest path names: a path whose part before any "?" ends, once "\"
  // is "/" and trailing "/" are dropped, in ".bundle" names "library.json" inside
  // that folder (the part from "?" on kept after it); any other path is unchanged.
  static std::string resolvePath(const std::string& path);
  // The root for a manifest at `path` when none is given: the ".bundle" folder itself,
  // else the text before the path's last "/" or "\" (empty when it has neither).
  static std::string resolveRootPath(const std::optional<std::string>& rootPath, const std::string& path);
};

}  // namespace lime::utils
