// One ordered stream of everything the program prints: the debug lines and the
// kit's log reach the same sink, in the order they were written.
#include "runtime/LogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lime/utils/Log.h"
#include "runtime/Log.h"

namespace vesk::test {
namespace {

using Stream = runtime::LogSink::Stream;

class RecordingSink final : public runtime::LogSink {
 public:
  void write(Stream stream, std::string_view line) override { lines.emplace_back(stream, std::string(line)); }
  std::vector<std::pair<Stream, std::string>> lines;
};

class LogSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLevel_ = lime::utils::Log::level;
    lime::utils::Log::level = lime::utils::Log::Level::Info;
  }
  void TearDown() override { lime::utils::Log::level = savedLevel_; }

  // The lines every case writes, in this order; returns the first line as the
  // sink receives it (the others are fixed).
  static std::string writeMixedLines() {
    const int line = __LINE__ + 1;
    VESK_TRACE("first");
    lime::utils::Log::warn("lime.ui.Window", "second");
    lime::utils::Log::verbose("lime.ui.Window", "hidden at the default level");
    lime::utils::Log::info("lime.utils.Assets", "third");
    runtime::LogSink::writeLine(Stream::Err, "fourth");
    return "tests/LogSinkTest.cpp:" + std::to_string(line) + ": first";
  }

 private:
  lime::utils::Log::Level savedLevel_{};
};

TEST_F(LogSinkTest, DebugLinesAndTheKitsLogReachOneSinkInOrder) {
  auto sink = std::make_shared<RecordingSink>();
  auto previous = runtime::LogSink::install(sink);
  std::string first = writeMixedLines();
  runtime::LogSink::install(previous);
  const std::vector<std::pair<Stream, std::string>> expected{
      {Stream::Out, first},
      {Stream::Out, "[lime.ui.Window] WARNING: second"},
      {Stream::Out, "[lime.utils.Assets] third"},
      {Stream::Err, "fourth"},
  };
  EXPECT_EQ(sink->lines, expected);
}

TEST_F(LogSinkTest, WithoutASinkLinesGoToTheStandardStreams) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  std::string first = writeMixedLines();
  std::string out = ::testing::internal::GetCapturedStdout();
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, first + "\n[lime.ui.Window] WARNING: second\n[lime.utils.Assets] third\n");
  EXPECT_EQ(err, "fourth\n");
}

}  // namespace
}  // namespace vesk::test
