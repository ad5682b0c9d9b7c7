#pragma once
// The text of the runtime error an action raises, for tests of error messages.

#include <functional>
#include <string>

#include "runtime/Error.h"

namespace vesk::test {

// The error's text, or "no error" when the action raises nothing.
inline std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const runtime::Error& error) {
    return error.text();
  }
  return "no error";
}

}  // namespace vesk::test

// Tests written before the helper moved into vesk::test call it unqualified.
using vesk::test::errorOf;
