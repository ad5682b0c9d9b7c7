#include "runtime/Json.h"

#include "runtime/Error.h"

namespace runtime {

Dynamic Json::parse(std::string_view text) {
  (void)text;
  throw Error("JSON reader not built yet");
}

}  // namespace runtime
