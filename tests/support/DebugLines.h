#pragma once
// The program's debug lines ("file:line: message"), handed one by one to a test
// while its owner lives: a LogSink that takes them out of the one stream. The
// kit's log ("[class] ...") and the standard-error lines still reach their
// standard streams, so a failing test shows them as before.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/LogSink.h"

namespace vesk::test {

class DebugLines {
 public:
  using OnLine = std::function<void(const std::string& line)>;

  explicit DebugLines(OnLine onLine)
      : previous_(runtime::LogSink::install(std::make_shared<Sink>(std::move(onLine)))) {}
  ~DebugLines() { runtime::LogSink::install(std::move(previous_)); }

  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;

 private:
  class Sink final : public runtime::LogSink {
   public:
    explicit Sink(OnLine onLine) : onLine_(std::move(onLine)) {}
    void write(Stream stream, std::string_view line) override {
      if (stream == Stream::Out && !line.starts_with('[')) return onLine_(std::string(line));
      writeStandard(stream, line);
    }

   private:
    OnLine onLine_;
  };

  std::shared_ptr<runtime::LogSink> previous_;
};

}  // namespace vesk::test
