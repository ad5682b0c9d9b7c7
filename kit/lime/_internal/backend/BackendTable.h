#pragma once
// A table of interchangeable backends of one kind (platforms, renderers, audio), by
// name. Backends register themselves from their own folder; the kit picks one when
// it needs it: the one an environment variable names, else the first in order that
// can serve. A backend that only makes sense when asked for (a headless platform, a
// renderer that draws nothing) is registered on demand only and never picked by
// itself.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Error.h"

namespace lime::_internal::backend {

template <typename Product, typename... Args>
class BackendTable {
 public:
  // Makes the backend for args; null when it cannot serve them (the next is tried).
  // A raised error also passes on to the next, unless this backend was asked for.
  using Factory = std::function<std::unique_ptr<Product>(Args...)>;

  struct Entry {
    std::string name;
    int order = 0;  // lower is tried first
    bool onDemandOnly = false;
    Factory factory;
  };

  // kind names the backends in messages ("platform"); variable is the environment
  // variable that chooses one ("VESK_PLATFORM").
  BackendTable(std::string kind, std::string variable) : kind_(std::move(kind)), variable_(std::move(variable)) {}

  // Returns true, so a backend can register from a static initialiser.
  bool add(Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& each) { return each.name == entry.name; }),
        entries_.end());
    auto at = std::upper_bound(entries_.begin(), entries_.end(), entry.order,
                               [](int order, const Entry& each) { return order < each.order; });
    entries_.insert(at, std::move(entry));
    return true;
  }

  // Registered names in the order they are tried.
  std::vector<std::string> names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const Entry& each : entries_) out.push_back(each.name);
    return out;
  }

  const std::string& variable() const { return variable_; }

  // The backend the environment variable names, else the first that serves.
  std::unique_ptr<Product> create(Args... args) const {
    const char* chosen = std::getenv(variable_.c_str());
    if (chosen && *chosen) return createNamed(chosen, args...);
    std::vector<Entry> entries = snapshot();
    std::string failures;
    for (const Entry& each : entries) {
      if (each.onDemandOnly) continue;
      try {
        if (auto made = each.factory(args...)) return made;
        failures += "; " + each.name + ": cannot serve here";
      } catch (const std::exception& error) {
        // Recorded for the final message: a later backend may still serve.
        failures += "; " + each.name + ": " + error.what();
      }
    }
    throw runtime::Error("No " + kind_ + " backend available" + failures);
  }

  // That backend or an error saying why not.
  std::unique_ptr<Product> createNamed(std::string_view name, Args... args) const {
    std::vector<Entry> entries = snapshot();
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& each) { return each.name == name; });
    if (found == entries.end()) {
      std::string known;
      for (const Entry& each : entries) known += (known.empty() ? "" : ", ") + each.name;
      throw runtime::Error("Unknown " + kind_ + " backend \"" + std::string(name) + "\" in " + variable_ +
                           " (known: " + known + ")");
    }
    if (auto made = found->factory(args...)) return made;
    throw runtime::Error("The " + kind_ + " backend \"" + std::string(name) + "\" cannot serve here");
  }

 private:
  std::vector<Entry> snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

  std::string kind_;
  std::string variable_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace lime::_internal::backend
