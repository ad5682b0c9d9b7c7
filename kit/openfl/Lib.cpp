/*
 * Defines the display layer's two process-wide globals, both empty at start.
 */
#include "openfl/Lib.h"

#include "openfl/display/Application.h"
#include "openfl/display/MovieClip.h"

namespace openfl {

std::shared_ptr<display::Application> Lib::application;
std::shared_ptr<display::MovieClip> Lib::current;

}  // namespace openfl
