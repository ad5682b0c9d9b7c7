// The real program ends when asked, whatever its loading workers are doing: here one
// is inflating a bundle entry of several hundred megabytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "display/XClient.h"
#include "support/Process.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = std::chrono::seconds(30);

// Resident memory of a process in KiB, 0 once it has gone.
long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// A plain bundle whose one listed file inflates from under a megabyte to `mib` MiB of
// zeros, written by Python's zipfile with the sizes in the local header.
void writeInflatingBundle(const std::filesystem::path& out, int mib) {
  std::string script =
      "import sys, zipfile\n"
      "out, mib = sys.argv[1], int(sys.argv[2])\n"
      "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "    z.writestr('library.json', '{\"assets\": [{\"path\": \"big.bin\", \"type\": \"BINARY\"}]}')\n"
      "    with z.open('big.bin', 'w', force_zip64=False) as f:\n"
      "        block = bytes(1 << 20)\n"
      "        for _ in range(mib):\n"
      "            f.write(block)\n";
  runOrThrow(python() + " -c " + shellQuote(script) + " " + shellQuote(out.string()) + " " + std::to_string(mib));
}

enum class Ending { Terminate, CloseWindow };

TEST(VeskExit, EndsWithZeroWhileAWorkerInflates) {
  const Ending endings[] = {Ending::Terminate, Ending::CloseWindow};
  for (Ending ending : endings) {
    SCOPED_TRACE(ending == Ending::Terminate ? "SIGTERM" : "window closed");
    Xvfb server;
    XClient client(server.display());
    TempFolder tree("vesk-exit");
    std::filesystem::copy(VESK_ASSETS_DIR, tree.path(), std::filesystem::copy_options::recursive);
    writeInflatingBundle(tree.path("lib/loading.zip"), 768);

    ProcessOptions options;
    options.program = VESK_EXECUTABLE;
    options.workingDirectory = tree.path().string();
    options.environment = server.environment();
    Process vesk(options);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    auto window = client.waitForWindowOf(vesk.pid(), deadline);
    ASSERT_TRUE(window) << "no window; stderr: " << vesk.standardError();
    // The entry's buffer is taken before the inflate starts: past 256 MiB resident,
    // a worker is inside it.
    while (residentKiB(vesk.pid()) < 256 * 1024 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // polling another process
    }
    ASSERT_GE(residentKiB(vesk.pid()), 256 * 1024) << "the program never started inflating";

    if (ending == Ending::Terminate) {
      vesk.signal(SIGTERM);
    } else {
      client.requestClose(*window);
    }
    auto status = vesk.waitForExit(kBound);
    ASSERT_TRUE(status) << "Vesk did not end while a worker inflated";
    EXPECT_EQ(*status, 0) << vesk.standardError();
  }
}

}  // namespace
}  // namespace vesk::test
