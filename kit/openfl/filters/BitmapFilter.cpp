#include "openfl/filters/BitmapFilter.h"

namespace openfl::filters {

// Out of line so the vtable has one home.
BitmapFilter::~BitmapFilter() = default;

}  // namespace openfl::filters
