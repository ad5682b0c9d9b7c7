#include "openfl/Lib.h"

#include "openfl/display/Application.h"

namespace openfl {

std::shared_ptr<display::Application> Lib::application;

}  // namespace openfl
