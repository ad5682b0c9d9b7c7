#pragma once
// Which library a symbol class name belongs to: a library that makes display objects
// records its class names here when it reads them, so the kit can find the library
// a named class comes from. A later library that names the same class takes it over.
// Libraries may be read on worker threads: every call is safe from any thread.

#include <memory>
#include <string>
#include <string_view>

namespace openfl::utils {

class AssetLibrary;

class ClassLibraries {
 public:
  ClassLibraries() = delete;

  static void record(const std::string& className, const std::shared_ptr<AssetLibrary>& library);
  // The library the class belongs to; null when no library has named it or the
  // library has gone.
  static std::shared_ptr<AssetLibrary> libraryOf(std::string_view className);
  // Drops every class name that belongs to the library (it is going, or its names
  // are read again).
  static void forget(const AssetLibrary* library);
};

}  // namespace openfl::utils
