/*
 * Keeps the asset registry and drives library loading on the event loop. loadLibrary picks a road
 * (a running load, a registered library, a bundle path, a manifest path, or the id taken as a
 * manifest path) and enters a promise in a pending table keyed by library id before any work
 * starts. Each road ends either in fail, which drops the entry and rejects the promise, or in
 * registerAndLoad, which registers the library and follows its own load. Lookups split the id,
 * find the library, check that it lists the id with an accepted type, report what is missing, and
 * then defer to the library.
 */
#include "lime/utils/Assets.h"

#include <vector>

#include "lime/graphics/Image.h"
#include "lime/media/AudioBuffer.h"
#include "lime/text/Font.h"
#include "lime/utils/AssetBundle.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/AssetType.h"
#include "lime/utils/BundleOpener.h"
#include "lime/utils/LoadMessages.h"
#include "lime/utils/LoadWork.h"
#include "lime/utils/Log.h"
#include "runtime/Error.h"

namespace lime::utils {

std::map<std::string, std::string> Assets::bundlePaths;
std::map<std::string, std::string> Assets::libraryPaths;
std::map<std::string, std::shared_ptr<AssetLibrary>> Assets::libraries;
bool Assets::preloadComplete = false;

namespace {

using LibraryPromise = app::Promise<std::shared_ptr<AssetLibrary>>;

// A load in progress, with the loop its work reports to.
struct PendingLoad {
  LibraryPromise promise;
  // The listener belongs to the thread that asked, so a later loadLibrary can tell whether this
  // load can still settle.
  LoadWork::Listener listener;
};

// Loads in progress by library id, so that asking again gives the same future.
std::map<std::string, PendingLoad>& pendingLoads() {
  static std::map<std::string, PendingLoad> pending;
  return pending;
}

void forget(const std::string& id, const LibraryPromise& promise) {
  auto& pending = pendingLoads();
  auto found = pending.find(id);
  // An entry is removed only while it still holds this promise, so the settling of a load that a
  // newer one replaced does not drop the newer entry.
  if (found != pending.end() && found->second.promise.future().sameAs(promise.future())) pending.erase(found);
}

void fail(const std::string& id, LibraryPromise promise, const std::string& message) {
  // The entry is dropped before the error is given, so anyone reacting to the failure by loading
  // again is not handed this failed future.
  forget(id, promise);
  promise.error(runtime::Dynamic(message));
}

// Registers the built library, then runs its own load and passes its outcome on.
void registerAndLoad(const std::string& id, LibraryPromise promise, const std::shared_ptr<AssetLibrary>& library) {
  // The library is registered before its own load runs and stays registered when that load fails,
  // so the next loadLibrary takes the registered road and tries the load again.
  Assets::registerLibrary(id, library);
  app::Future<std::shared_ptr<AssetLibrary>> ownLoad;
  try {
    ownLoad = library->load();
  } catch (...) {
    // A library whose own load raises (a malformed description, say) fails its load
    // with the error's text instead of taking the event loop down.
    return fail(id, promise, LoadWork::describe(std::current_exception()));
  }
  // Settled either way, the load is no longer pending.
  ownLoad.onError([id, promise](const runtime::Dynamic&) { forget(id, promise); });
  promise.follow(ownLoad, [id, promise](const std::shared_ptr<AssetLibrary>& loaded) {
    forget(id, promise);
    return loaded;
  });
}

// Makes a library from a manifest, on the loop; null (after the failure is reported)
// when none can be made.
std::shared_ptr<AssetLibrary> openLibrary(const std::string& id, const LibraryPromise& promise,
                                          const std::function<std::shared_ptr<AssetLibrary>()>& make) {
  std::shared_ptr<AssetLibrary> library;
  try {
    library = make();
  } catch (...) {
    fail(id, promise, withCause("Cannot open library " + quoted(id), LoadWork::describe(std::current_exception())));
    return nullptr;
  }
  // A make that returns null fails with the bare message; only a make that raised adds its cause.
  if (!library) fail(id, promise, "Cannot open library " + quoted(id));
  return library;
}

// --- the bundle road ---

void loadBundle(const std::string& id, const std::string& path, LibraryPromise promise) {
  BundleOpener::open(
      id, path, [id, promise](std::shared_ptr<AssetLibrary> library) { registerAndLoad(id, promise, library); },
      [id, promise](const std::string& message) { fail(id, promise, message); });
}

// --- the manifest roads ---

// A manifest file read on a worker: its reading, or the reader's message for a
// malformed text.
struct ManifestRead {
  AssetManifest::FileReading reading;
  std::optional<std::string> malformed;
};

void loadManifest(const std::string& id, const std::string& path, LibraryPromise promise) {
  LoadWork::run<ManifestRead>(
      [path] {
        ManifestRead read;
        try {
          // A malformed text raises inside fromFile; the message travels to the loop as text,
          // since the callback there only receives the read.
          read.reading = AssetManifest::fromFile(path);
        } catch (...) {
          read.malformed = LoadWork::describe(std::current_exception());
        }
        return read;
      },
      [id, promise](ManifestRead read) {
        using Outcome = AssetManifest::FileReading::Outcome;
        // An empty manifest and a malformed one share a message, and only the malformed one
        // carries a cause.
        if (read.malformed || read.reading.outcome == Outcome::Empty) {
          return fail(id, promise,
                      withCause("Cannot parse asset manifest for library " + quoted(id), read.malformed.value_or("")));
        }
        if (read.reading.outcome == Outcome::Unreadable) {
          return fail(id, promise, "There is no asset library with an ID of " + quoted(id));
        }
        auto library = openLibrary(id, promise, [&] { return AssetLibrary::fromManifest(read.reading.manifest); });
        if (library) registerAndLoad(id, promise, library);
      },
      [id, promise](const std::string& cause) {
        // This callback runs when the work itself fails, as opposed to the file being malformed or
        // missing.
        fail(id, promise, withCause("Cannot parse asset manifest for library " + quoted(id), cause));
      });
}

}  // namespace

std::shared_ptr<AssetLibrary> Assets::getLibrary(const std::string& name) {
  auto found = libraries.find(name.empty() ? "default" : name);
  return found == libraries.end() ? nullptr : found->second;
}

void Assets::registerLibrary(const std::string& name, std::shared_ptr<AssetLibrary> library) {
  const std::string id = name.empty() ? "default" : name;
  if (!library) {
    libraries.erase(id);
    return;
  }
  libraries[id] = std::move(library);
}

app::Future<std::shared_ptr<AssetLibrary>> Assets::loadLibrary(const std::string& name) {
  const std::string id = name.empty() ? "default" : name;
  auto& pending = pendingLoads();
  if (auto running = pending.find(id); running != pending.end()) {
    // A load whose loop is gone can never settle, so its entry is dropped and the roads below
    // start a new load.
    if (running->second.listener.canStillSettle()) return running->second.promise.future();
    pending.erase(running);
  }
  if (auto registered = libraries.find(id); registered != libraries.end() && registered->second) {
    return registered->second->load();
  }

  LibraryPromise promise;
  // Entered before any work starts: a load that settles at once removes it again.
  pending[id] = {promise, LoadWork::Listener::ofThisThread()};
  auto future = promise.future();
  // Bundle paths are checked before manifest paths, so an id listed in both loads as a bundle.
  if (auto bundle = bundlePaths.find(id); bundle != bundlePaths.end()) {
    loadBundle(id, bundle->second, promise);
  } else if (auto manifest = libraryPaths.find(id); manifest != libraryPaths.end()) {
    loadManifest(id, manifest->second, promise);
  } else {
    // With no path registered, an id such as "x.bundle" is read as x.bundle/library.json with
    // x.bundle as root.
    loadManifest(id, id, promise);
  }
  return future;
}

// --- lookups ---

std::pair<std::string, std::string> Assets::splitId(const std::string& id) {
  // The split is at the first colon only: "ui:icons:a" gives ("ui", "icons:a"), ":a" gives
  // ("default", "a"), and "a" gives ("default", "a").
  std::size_t colon = id.find(':');
  if (colon == std::string::npos) return {"default", id};
  std::string library = id.substr(0, colon);
  return {library.empty() ? "default" : library, id.substr(colon + 1)};
}

namespace {

// The library that holds the id's asset with an accepted type, after reporting what
// is missing; null when something is.
std::shared_ptr<AssetLibrary> libraryHolding(const std::string& id, std::optional<std::string_view> type,
                                             std::string& symbol) {
  auto [libraryName, name] = Assets::splitId(id);
  // The symbol is filled even when the lookup fails, so callers always get the part after the
  // colon.
  symbol = std::move(name);
  auto library = Assets::getLibrary(libraryName);
  if (!library) {
    std::string message = "There is no asset library named " + quoted(libraryName);
    if (!Assets::preloadComplete) message += ", or it is not yet preloaded";
    Log::error(Assets::className, message);
    return nullptr;
  }
  if (!library->exists(symbol, type)) {
    // Without a type the word is left out: "There is no asset with an ID of \"x\"".
    std::string kind = type ? std::string(*type) + " " : std::string();
    // The report names the full id with its library prefix, not just the symbol.
    Log::error(Assets::className, "There is no " + kind + "asset with an ID of " + quoted(id));
    return nullptr;
  }
  return library;
}

}  // namespace

// Unlike the getters, exists reports nothing; an unregistered library simply answers false.
bool Assets::exists(const std::string& id, std::optional<std::string_view> type) {
  auto [libraryName, symbol] = splitId(id);
  auto library = getLibrary(libraryName);
  return library && library->exists(symbol, type);
}

AssetContent Assets::getAsset(const std::string& id, std::string_view type) {
  std::string symbol;
  auto library = libraryHolding(id, type, symbol);
  return library ? library->getAsset(symbol, type) : AssetContent();
}

std::optional<std::string> Assets::getText(const std::string& id) {
  std::string symbol;
  auto library = libraryHolding(id, AssetType::TEXT, symbol);
  return library ? library->getText(symbol) : std::nullopt;
}

SharedBytes Assets::getBytes(const std::string& id) {
  std::string symbol;
  auto library = libraryHolding(id, AssetType::BINARY, symbol);
  return library ? library->getBytes(symbol) : nullptr;
}

std::shared_ptr<graphics::Image> Assets::getImage(const std::string& id) {
  std::string symbol;
  auto library = libraryHolding(id, AssetType::IMAGE, symbol);
  return library ? library->getImage(symbol) : nullptr;
}

std::shared_ptr<media::AudioBuffer> Assets::getAudioBuffer(const std::string& id) {
  std::string symbol;
  // A lookup of SOUND type also accepts ids listed as MUSIC.
  auto library = libraryHolding(id, AssetType::SOUND, symbol);
  return library ? library->getAudioBuffer(symbol) : nullptr;
}

std::shared_ptr<text::Font> Assets::getFont(const std::string& id) {
  std::string symbol;
  auto library = libraryHolding(id, AssetType::FONT, symbol);
  return library ? library->getFont(symbol) : nullptr;
}

std::optional<std::string> Assets::getPath(const std::string& id) {
  std::string symbol;
  // With no type, any listed id passes, whatever its type word.
  auto library = libraryHolding(id, std::nullopt, symbol);
  return library ? library->getPath(symbol) : std::nullopt;
}

}  // namespace lime::utils
