#include "runtime/Unserializer.h"

#include "runtime/Error.h"

namespace runtime {

Dynamic Unserializer::run(std::string_view text) {
  (void)text;
  throw Error("serialisation reader not built yet");
}

}  // namespace runtime
