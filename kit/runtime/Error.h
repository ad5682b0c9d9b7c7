#pragma once
// The runtime's error: any dynamic value may be raised. Its text form is what the
// process entry shows in the "Error" box and what handlers print.

#include <exception>
#include <string>

#include "runtime/Dynamic.h"

namespace runtime {

class Error : public std::exception {
 public:
  explicit Error(Dynamic value) : value_(std::move(value)), text_(value_.toString()) {}
  explicit Error(const std::string& message) : Error(Dynamic(message)) {}
  explicit Error(const char* message) : Error(Dynamic(message)) {}

  const Dynamic& value() const noexcept { return value_; }
  const std::string& text() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Dynamic value_;
  std::string text_;
};

}  // namespace runtime
