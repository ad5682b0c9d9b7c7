#include <cstdlib>

#include "lime/system/System.h"

namespace lime::system {

void System::exit(int code) { std::exit(code); }

}  // namespace lime::system
