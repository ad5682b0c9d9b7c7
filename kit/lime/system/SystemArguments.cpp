#include "lime/system/System.h"

namespace lime::system {

void System::__parseArguments(runtime::Dynamic& attributes, const std::vector<std::string>& arguments) {
  (void)attributes;
  (void)arguments;
}

}  // namespace lime::system
