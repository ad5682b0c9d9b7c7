#include <cstdlib>
#include <mutex>

#include "lime/_internal/backend/Platform.h"
#include "lime/app/Application.h"
#include "lime/system/System.h"

namespace lime::system {
namespace {

std::mutex handlerMutex;
}  // namespace

System::ExitHandler& System::exitHandler() {
  static ExitHandler installed = &System::endProcess;
  return installed;
}

void System::endProcess(int code) {
  // Release the windows and SDL before the process goes, so the display server
  // sees an orderly close.
  shutdownPlatform();
  std::exit(code);
}

void System::shutdownPlatform() {
  if (auto* application = app::Application::current()) {
    application->shutdown();
  } else {
    _internal::backend::Platform::current()->shutdown();
  }
}

System::ExitHandler System::setExitHandler(ExitHandler replacement) {
  std::lock_guard<std::mutex> lock(handlerMutex);
  ExitHandler previous = std::move(exitHandler());
  exitHandler() = replacement ? std::move(replacement) : ExitHandler(&System::endProcess);
  return previous;
}

void System::exit(int code) {
  app::Application* application = app::Application::current();
  if (application && !application->dispatchExit(code)) return;
  if (application) application->stop(code);
  ExitHandler run;
  {
    std::lock_guard<std::mutex> lock(handlerMutex);
    run = exitHandler();
  }
  run(code);
}

}  // namespace lime::system
