#include "lime/utils/BundleOpener.h"

#include <optional>
#include <vector>

#include "lime/utils/AssetBundle.h"
#include "lime/utils/AssetLibrary.h"
#include "lime/utils/AssetManifest.h"
#include "lime/utils/LoadMessages.h"
#include "lime/utils/LoadWork.h"
#include "runtime/Error.h"

namespace lime::utils {

// The steps, each on the thread its driver gives it.
class BundleOpener::Steps {
 public:
  // The archive as read on a worker: its bytes, where its entries lie, and its
  // "library.json" parsed (or why not).
  struct Archive {
    SharedBytes bytes;  // null: there is no file
    AssetBundle::Placed placed;
    std::optional<std::string> descriptionFault;
  };

  struct ArchiveRead {
    std::shared_ptr<Archive> archive;
    AssetLibrary::BundleDescription description;
  };

  // One file's outcome: what the library stores, or the fault that stops the opening,
  // with whether it lies in the archive or in what the entry holds.
  struct FileOutcome {
    AssetLibrary::DecodedFile decoded;
    std::optional<std::string> archiveFault;
    std::optional<std::string> contentFault;
  };

  // The files of one opening, stored in manifest order once all are decoded, so a
  // later file of the same id still wins.
  struct Opening {
    std::string id;
    std::shared_ptr<AssetLibrary> library;
    std::vector<AssetLibrary::DecodedFile> decoded;
    std::size_t remaining = 0;
    bool hasFailed = false;
    BundleOpener::Opened onOpened;
    BundleOpener::Failed onFailed;

    void fail(const std::string& message) {
      if (hasFailed) return;
      hasFailed = true;
      onFailed(message);
    }
  };

  // Loop: the archive is read on a worker.
  static void start(const std::string& id, const std::string& path, Opened opened, Failed failed) {
    auto opening = std::make_shared<Opening>();
    opening->id = id;
    opening->onOpened = std::move(opened);
    opening->onFailed = std::move(failed);
    LoadWork::run<ArchiveRead>(
        [path] { return Steps::readArchive(path); },
        [opening](ArchiveRead read) { Steps::startFiles(opening, std::move(read)); },
        [opening](const std::string& cause) {
          opening->fail(withCause("Cannot load bundle for library " + quoted(opening->id), cause));
        });
  }

  // Worker: the file, its entries, and its description.
  static ArchiveRead readArchive(const std::string& path) {
    auto bytes = readFileForLoad(path);
    if (!bytes) return {};
    return placeArchive(std::make_shared<const Bytes>(std::move(*bytes)));
  }

  // Any thread: where the entries of archive bytes lie, and the description.
  static ArchiveRead placeArchive(SharedBytes bytes) {
    ArchiveRead read;
    auto archive = std::make_shared<Archive>();
    archive->bytes = std::move(bytes);
    archive->placed = AssetBundle::place(*archive->bytes);
    read.archive = archive;

    const auto& entries = archive->placed.entries;
    std::optional<std::size_t> libraryJson;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].name == "library.json") libraryJson = i;
    }
    if (!libraryJson) return read;
    Bytes text = AssetBundle::inflate(*archive->bytes, entries[*libraryJson], *archive->placed.allowance);
    try {
      read.description = AssetLibrary::describeBundle(&text);
    } catch (...) {
      archive->descriptionFault = LoadWork::describe(std::current_exception());
    }
    return read;
  }

  // Any thread: the library the description makes, null when it makes none. Raises
  // the description's fault or the library's own error.
  static std::shared_ptr<AssetLibrary> makeLibrary(const ArchiveRead& read) {
    if (read.archive->descriptionFault) throw runtime::Error(*read.archive->descriptionFault);
    return AssetLibrary::libraryForBundle(read.description);
  }

  // Any thread: the archive's files that the library takes, in manifest order.
  static std::vector<AssetLibrary::BundleFile> filesOf(const ArchiveRead& read) {
    std::vector<std::string> names;
    names.reserve(read.archive->placed.entries.size());
    for (const auto& entry : read.archive->placed.entries) names.push_back(entry.name);
    return AssetLibrary::bundleFiles(names, read.description.manifest.get());
  }

  // Worker: one file inflated and decoded.
  static FileOutcome inflateAndDecode(const Archive& archive, const AssetLibrary::BundleFile& file) {
    FileOutcome outcome;
    SharedBytes bytes;
    std::string path;
    if (file.entry) {
      const AssetBundle::Entry& entry = archive.placed.entries[*file.entry];
      path = entry.name;
      try {
        bytes = std::make_shared<const Bytes>(AssetBundle::inflate(*archive.bytes, entry, *archive.placed.allowance));
      } catch (...) {
        outcome.archiveFault = LoadWork::describe(std::current_exception());
        return outcome;
      }
    }
    try {
      outcome.decoded = AssetLibrary::decodeBundleFile(file, path, bytes);
    } catch (...) {
      outcome.contentFault = LoadWork::describe(std::current_exception());
    }
    return outcome;
  }

  // Loop: the library made, and a job started for each of its files.
  static void startFiles(const std::shared_ptr<Opening>& opening, ArchiveRead read) {
    const std::string& id = opening->id;
    if (!read.archive) return opening->fail("There is no asset library with an ID of " + quoted(id));
    try {
      opening->library = makeLibrary(read);
    } catch (...) {
      return opening->fail(
          withCause("Cannot open library " + quoted(id), LoadWork::describe(std::current_exception())));
    }
    if (!opening->library) return opening->fail("Cannot open library " + quoted(id));

    auto files = filesOf(read);
    if (files.empty()) return opening->onOpened(opening->library);

    opening->decoded.resize(files.size());
    opening->remaining = files.size();
    for (std::size_t i = 0; i < files.size(); ++i) {
      LoadWork::run<FileOutcome>(
          [archive = read.archive, file = std::move(files[i])] { return inflateAndDecode(*archive, file); },
          [opening, i](FileOutcome outcome) { storeWhenAllAreIn(opening, i, std::move(outcome)); },
          [opening](const std::string& cause) {
            opening->fail(withCause("Cannot open library " + quoted(opening->id), cause));
          });
    }
  }

  // Loop: one file is in; the last one in stores them all.
  static void storeWhenAllAreIn(const std::shared_ptr<Opening>& opening, std::size_t index, FileOutcome outcome) {
    if (opening->hasFailed) return;
    if (outcome.archiveFault) {
      return opening->fail(withCause("Cannot load bundle for library " + quoted(opening->id), *outcome.archiveFault));
    }
    if (outcome.contentFault) {
      return opening->fail(withCause("Cannot open library " + quoted(opening->id), *outcome.contentFault));
    }
    opening->decoded[index] = std::move(outcome.decoded);
    if (--opening->remaining > 0) return;
    for (auto& file : opening->decoded) opening->library->addBundleFile(std::move(file));
    opening->decoded.clear();
    opening->onOpened(opening->library);
  }
};

void BundleOpener::open(const std::string& id, const std::string& path, Opened opened, Failed failed) {
  Steps::start(id, path, std::move(opened), std::move(failed));
}

std::shared_ptr<AssetLibrary> BundleOpener::openNow(SharedBytes bytes) {
  Steps::ArchiveRead read = Steps::placeArchive(std::move(bytes));
  std::shared_ptr<AssetLibrary> library = Steps::makeLibrary(read);
  if (!library) return nullptr;
  for (const auto& file : Steps::filesOf(read)) {
    Steps::FileOutcome outcome = Steps::inflateAndDecode(*read.archive, file);
    if (auto fault = outcome.archiveFault ? outcome.archiveFault : outcome.contentFault) {
      throw runtime::Error(*fault);
    }
    library->addBundleFile(std::move(outcome.decoded));
  }
  return library;
}

}  // namespace lime::utils
