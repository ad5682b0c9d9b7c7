#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "lime/_internal/backend/Platform.h"
#include "lime/app/Application.h"
#include "lime/system/System.h"

namespace lime::system {
namespace {

void endProcess(int code) {
  // Release the windows and SDL before the process goes, so the display server
  // sees an orderly close.
  System::__shutdownPlatform();
  // std::exit would run the static destructors while loading workers still run (one
  // may wait forever on a FIFO, or inflate for seconds), and they could touch what is
  // being destroyed. Nothing but the standard streams holds unwritten data.
  // Only these two: flushing every stream would wait for the lock of a file that a
  // worker holds while it waits in a read.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

std::mutex handlerMutex;
System::ExitHandler& handler() {
  static System::ExitHandler installed = endProcess;
  return installed;
}

}  // namespace

void System::__shutdownPlatform() {
  if (auto* application = app::Application::current()) {
    application->__shutdown();
  } else {
    _internal::backend::Platform::current()->shutdown();
  }
}

System::ExitHandler System::setExitHandler(ExitHandler replacement) {
  std::lock_guard<std::mutex> lock(handlerMutex);
  ExitHandler previous = std::move(handler());
  handler() = replacement ? std::move(replacement) : ExitHandler(endProcess);
  return previous;
}

void System::exit(int code) {
  app::Application* application = app::Application::current();
  if (application && !application->__dispatchExit(code)) return;
  if (application) application->__stop(code);
  ExitHandler run;
  {
    std::lock_guard<std::mutex> lock(handlerMutex);
    run = handler();
  }
  run(code);
}

}  // namespace lime::system
