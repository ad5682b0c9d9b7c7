#include <cstdio>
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
  static ExitHandler installed = &System::defaultExit;
  return installed;
}

[[noreturn]] void System::defaultExit(int code) {
  // Release the windows and SDL before the process goes, so the display server
  // sees an orderly close.
  shutdownPlatform();
  // std::exit would run the static destructors while loading workers still run (one
  // may inflate for seconds), and they could touch what is being destroyed. Nothing
  // but the standard streams holds unwritten data. Only these two: flushing every
  // stream would wait for the lock of a file that a worker holds while it reads.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

void System::shutdownPlatform() {
  if (auto* application = app::Application::current()) {
    application->shutdown();
  } else {
    // Only a platform already made: making one here just to close it could fail.
    if (auto platform = _internal::backend::Platform::made()) platform->shutdown();
  }
}

System::ExitHandler System::setExitHandler(ExitHandler replacement) {
  std::lock_guard<std::mutex> lock(handlerMutex);
  ExitHandler previous = std::move(exitHandler());
  exitHandler() = replacement ? std::move(replacement) : ExitHandler(&System::defaultExit);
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
