/*
 * Keeps one process-wide, mutex-guarded map from dotted class name to factory. Registration,
 * removal and lookup each take the lock, and createInstance copies the factory out before calling
 * it.
 */
#include "runtime/Type.h"

#include <map>
#include <mutex>

namespace runtime {
namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, Type::Factory, std::less<>> classes;
};

// A function-local static, so the registry is built on first use, whichever caller registers
// first.
Registry& registry() {
  static Registry instance;
  return instance;
}
}  // namespace

void Type::registerClass(const std::string& name, Factory factory) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Assigning replaces any factory already registered under that name.
  r.classes[name] = std::move(factory);
}

bool Type::unregisterClass(std::string_view name) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto found = r.classes.find(name);
  if (found == r.classes.end()) return false;
  r.classes.erase(found);
  return true;
}

bool Type::hasClass(std::string_view name) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.classes.find(name) != r.classes.end();
}

std::optional<Type::Factory> Type::resolveClass(std::string_view name) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto found = r.classes.find(name);
  if (found == r.classes.end()) return std::nullopt;
  // A copy, so the factory stays callable even if the class is unregistered or replaced while it
  // runs.
  return found->second;
}

std::optional<std::any> Type::createInstance(std::string_view name, const std::vector<Dynamic>& args) {
  // The factory runs outside the lock: a constructor may itself look classes up.
  auto factory = resolveClass(name);
  if (!factory) return std::nullopt;
  return (*factory)(args);
}

}  // namespace runtime
