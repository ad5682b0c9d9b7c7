#pragma once
// Classes made by dotted name, as the runtime's reflection gives them to the kit: an
// asset manifest names its library class ("libraryType") and the classes that supply
// asset content ("className") this way. A class is known once something registers a
// factory for it; the factory gets the constructor arguments in order.
//
// An instance travels as std::any so that each kind of class keeps its own type: a
// library class yields std::shared_ptr<lime::utils::AssetLibrary>, a content class
// the content it supplies (bytes, a picture, ...). Registration and lookup may happen
// on any thread.

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Dynamic.h"

namespace runtime {

class Type {
 public:
  using Factory = std::function<std::any(const std::vector<Dynamic>& args)>;

  // Registers (or replaces) the class of that dotted name.
  static void registerClass(const std::string& name, Factory factory);
  // Forgets a class; true when it was known.
  static bool unregisterClass(std::string_view name);
  static bool hasClass(std::string_view name);
  // A new instance, or nothing when no class has that name. Errors the constructor
  // raises pass through.
  static std::optional<std::any> createInstance(std::string_view name, const std::vector<Dynamic>& args = {});

 private:
  // The class's factory, or nothing when no class has that name.
  static std::optional<Factory> resolveClass(std::string_view name);
};

}  // namespace runtime
