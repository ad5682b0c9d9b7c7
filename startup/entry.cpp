// The process entry: hands control to the start-up class and turns an error that
// escapes into the "Error" box and exit code -1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "ApplicationMain.h"
#include "lime/_internal/backend/Platform.h"
#include "lime/app/EventLoop.h"
#include "lime/system/System.h"
#include "lime/utils/Log.h"
#include "runtime/Error.h"

// Ask hybrid-graphics drivers for the high-performance GPU. The drivers look these
// up by name in the executable's exported symbols.
extern "C" {
__attribute__((visibility("default"), used)) std::uint32_t NvOptimusEnablement = 1;
__attribute__((visibility("default"), used)) int AmdPowerXpressRequestHighPerformance = 1;
}

namespace {

// Ends the process the way System::exit does: loading work still running on the
// kit's workers is abandoned rather than joined by static destructors.
[[noreturn]] void endProcess(int code) {
  // Only the standard streams: flushing every stream would wait for the lock of a
  // file that a worker holds while it waits in a read.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

int fail(const std::string& text) {
  // The windows go first so the box is not left behind a frozen window.
  lime::system::System::__shutdownPlatform();
  // Without a display the box cannot show; the text must not be lost.
  if (!lime::_internal::backend::Platform::current()->showError("Error", text)) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  return -1;
}

int run(int argc, char** argv) {
  try {
    // The main thread's loop: the application runs on it, and work posted to it
    // after the application has returned still runs below.
    lime::app::EventLoop mainLoop;
    lime::system::System::setArguments(std::vector<std::string>(argv + 1, argv + argc));
    lime::utils::Log::initFromArguments(argc, argv);
    ApplicationMain::main();
    while (mainLoop.runPending() > 0) {
    }
    return 0;
  } catch (const runtime::Error& error) {
    return fail(error.text());
  } catch (const std::exception& error) {
    return fail(error.what());
  } catch (...) {
    return fail("Unknown error");
  }
}

}  // namespace

int main(int argc, char** argv) { endProcess(run(argc, argv)); }
