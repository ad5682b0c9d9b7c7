#pragma once
// A child taken as a movie clip: null stays null, any other kind is the runtime's
// cast error "Invalid Cast".

#include <memory>
#include <string>

#include "openfl/display/DisplayObject.h"
#include "openfl/display/MovieClip.h"
#include "openfl/utils/Assets.h"
#include "runtime/Error.h"

inline std::shared_ptr<openfl::display::MovieClip> castMovieClip(
    const std::shared_ptr<openfl::display::DisplayObject>& child) {
  if (!child) return nullptr;
  auto clip = std::dynamic_pointer_cast<openfl::display::MovieClip>(child);
  if (!clip) throw runtime::Error("Invalid Cast");
  return clip;
}

// The root timeline of a library, by its id "name:". The kit prints a miss and may
// be set to go on with null; the screens cannot, so a miss is raised here too.
inline std::shared_ptr<openfl::display::MovieClip> rootTimeline(const std::string& id) {
  auto clip = openfl::utils::Assets::getMovieClip(id);
  if (!clip) throw runtime::Error("There is no MovieClip asset with an ID of \"" + id + "\"");
  return clip;
}
