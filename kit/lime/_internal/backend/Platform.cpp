#include "lime/_internal/backend/Platform.h"

#include <mutex>

#include "lime/_internal/backend/sdl/SdlPlatform.h"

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
  if (!installed()) installed() = std::make_shared<sdl::SdlPlatform>();
  return installed();
}

void Platform::install(std::shared_ptr<Platform> platform) {
  std::lock_guard<std::mutex> lock(platformMutex);
  installed() = std::move(platform);
}

}  // namespace lime::_internal::backend
