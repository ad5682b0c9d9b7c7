/*
 * Defines InteractiveObject's constructor and destructor out of line.
 */
#include "openfl/display/InteractiveObject.h"

namespace openfl::display {

InteractiveObject::InteractiveObject() = default;
InteractiveObject::~InteractiveObject() = default;

}  // namespace openfl::display
