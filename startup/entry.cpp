// The process entry: hands control to the start-up class and turns an error that
// escapes into the "Error" box and exit code -1.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "ApplicationMain.h"
#include "lime/_internal/backend/AudioBackend.h"
#include "lime/_internal/backend/Platform.h"
#include "lime/app/EventLoop.h"
#include "lime/system/System.h"
#include "lime/utils/Log.h"
#include "runtime/Error.h"
#include "runtime/LogSink.h"

// Ask hybrid-graphics drivers for the high-performance GPU. The drivers look these
// up by name in the executable's exported symbols.
extern "C" {
__attribute__((visibility("default"), used)) std::uint32_t NvOptimusEnablement = 1;
__attribute__((visibility("default"), used)) int AmdPowerXpressRequestHighPerformance = 1;
}

namespace {

int fail(lime::system::System::EntryKey key, const std::string& text) {
  // The windows go first so the box is not left behind a frozen window.
  lime::system::System::shutdownPlatform(key);
  // Without a display the box cannot show; the text must not be lost.
  bool shown = false;
  try {
    shown = lime::_internal::backend::Platform::current()->showError("Error", text);
  } catch (const std::exception&) {
    // No platform could be made (the error may be that very failure): the text
    // goes to standard error below.
  }
  if (!shown) runtime::LogSink::writeLine(runtime::LogSink::Stream::Err, text);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int code = 0;
  try {
    // The audio backends set the environment they read (setenv) now, while this is
    // the process's only thread.
    lime::_internal::backend::prepareAudioBackends();
    // The main thread's loop: the application runs on it, and work posted to it
    // after the application has returned still runs below.
    lime::app::EventLoop mainLoop;
    lime::system::System::setArguments(std::vector<std::string>(argv + 1, argv + argc));
    lime::utils::Log::initFromArguments(argc, argv);
    ApplicationMain::main();
    while (mainLoop.runPending() > 0) {
    }
  } catch (const runtime::Error& error) {
    code = fail({}, error.text());
  } catch (const std::exception& error) {
    code = fail({}, error.what());
  } catch (...) {
    code = fail({}, "Unknown error");
  }
  // Loading work still running on the kit's workers is abandoned, not joined by
  // static destructors.
  lime::system::System::endProcess({}, code);
}
