// The real program ends when asked, whatever its loading workers are doing: here one
// waits forever on a FIFO that stands in place of a data file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "display/XClient.h"
#include "support/Process.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = std::chrono::seconds(30);

// The write end of a FIFO, opened once the program has it open for reading: from then
// on its reader waits for data that never comes.
class StalledFifo {
 public:
  explicit StalledFifo(std::string path) : path_(std::move(path)) {
    std::filesystem::remove(path_);
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("cannot make FIFO " + path_);
  }
  ~StalledFifo() {
    if (writer_ >= 0) ::close(writer_);
  }
  StalledFifo(const StalledFifo&) = delete;
  StalledFifo& operator=(const StalledFifo&) = delete;

  // A non-blocking open for writing succeeds only while a reader has the FIFO open.
  bool waitForReader(std::chrono::steady_clock::time_point deadline) {
    while (std::chrono::steady_clock::now() < deadline) {
      writer_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer_ >= 0) return true;
      std::this_thread::sleep_for(10ms);  // polling another process, not the kit's clock
    }
    return false;
  }

 private:
  std::string path_;
  int writer_ = -1;
};

enum class Ending { Terminate, CloseWindow };

TEST(VeskExit, EndsWithZeroWhileALoadWaitsOnAFifo) {
  struct Case {
    const char* fifo;  // relative to the data tree
    Ending ending;
  } cases[] = {
      {"lib/loading.zip", Ending::Terminate},
      {"manifest/default.json", Ending::CloseWindow},
      {"data/vesk.dat", Ending::Terminate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fifo);
    Xvfb server;
    XClient client(server.display());
    TempFolder tree("vesk-exit");
    std::filesystem::copy(VESK_ASSETS_DIR, tree.path(), std::filesystem::copy_options::recursive);
    StalledFifo fifo(tree.path(c.fifo));

    ProcessOptions options;
    options.program = VESK_EXECUTABLE;
    options.workingDirectory = tree.path().string();
    options.environment = server.environment();
    Process vesk(options);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    auto window = client.waitForWindowOf(vesk.pid(), deadline);
    ASSERT_TRUE(window) << "no window; stderr: " << vesk.standardError();
    ASSERT_TRUE(fifo.waitForReader(deadline)) << "the program never opened " << c.fifo;

    if (c.ending == Ending::Terminate) {
      vesk.signal(SIGTERM);
    } else {
      client.requestClose(*window);
    }
    auto status = vesk.waitForExit(kBound);
    ASSERT_TRUE(status) << "Vesk did not end while a load waited on " << c.fifo;
    EXPECT_EQ(*status, 0) << vesk.standardError();
  }
}

}  // namespace
}  // namespace vesk::test
