/*
 * Keeps one process-wide platform behind a mutex. install() replaces it, and installing null makes
 * the next current() create one again.
 */
#include "lime/_internal/backend/Platform.h"

#include <mutex>

namespace lime::_internal::backend {
namespace {
std::mutex platformMutex;
std::shared_ptr<Platform>& installed() {
  static std::shared_ptr<Platform> platform;
  return platform;
}
}  // namespace

std::shared_ptr<Platform> Platform::current() {
  std::lock_guard<std::mutex> lock(platformMutex);
  // The platform is created under the lock, so concurrent first calls make only one. If create()
  // throws, nothing is stored and the next call tries again.
  if (!installed()) installed() = backends().create();
  return installed();
}

void Platform::install(std::shared_ptr<Platform> platform) {
  std::lock_guard<std::mutex> lock(platformMutex);
  installed() = std::move(platform);
}

Platform::Table& Platform::backends() {
  static Table table("platform", "VESK_PLATFORM");
  return table;
}

}  // namespace lime::_internal::backend
