#include "openfl/utils/ClassLibraries.h"

#include <map>
#include <mutex>

namespace openfl::utils {

namespace {
struct Entry {
  std::weak_ptr<AssetLibrary> library;
  // Compared on forget, when the library may be too far gone to lock.
  const AssetLibrary* owner;
};

struct Table {
  std::mutex mutex;
  std::map<std::string, Entry, std::less<>> entries;
};

// Never destroyed: libraries held in other statics forget their names while the
// process ends, after a table of function-local static storage would be gone.
Table& table() {
  static Table* made = new Table;
  return *made;
}
}  // namespace

void ClassLibraries::record(const std::string& className, const std::shared_ptr<AssetLibrary>& library) {
  if (!library) return;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.entries[className] = Entry{library, library.get()};
}

std::shared_ptr<AssetLibrary> ClassLibraries::libraryOf(std::string_view className) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto found = t.entries.find(className);
  return found == t.entries.end() ? nullptr : found->second.library.lock();
}

void ClassLibraries::forget(const AssetLibrary* library) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  std::erase_if(t.entries, [library](const auto& entry) { return entry.second.owner == library; });
}

}  // namespace openfl::utils
