#pragma once
// What one frame does to one placement: place it, update it or remove it, with the
// properties it sets. Properties left out of the record are none.

#include <optional>
#include <string>
#include <vector>

#include "openfl/display/BlendMode.h"
#include "openfl/geom/ColorTransform.h"
#include "openfl/geom/Matrix.h"
#include "swf/exporters/animate/AnimateFilter.h"

namespace swf::exporters::animate {

struct AnimateFrameObject {
  // 0 place, 1 update, 2 remove; any other value does nothing.
  enum Type : int { Create = 0, Update = 1, Destroy = 2 };

  int type = Create;
  int id = 0;      // the placement
  int symbol = 0;  // the symbol a place shows
  int depth = 0;
  int clipDepth = 0;  // above 0: a mask over the depths (depth, clipDepth]
  std::optional<std::string> name;
  std::optional<openfl::geom::Matrix> matrix;
  std::optional<openfl::geom::ColorTransform> colorTransform;
  // None: the object's filters are removed.
  std::optional<std::vector<AnimateFilter>> filters;
  std::optional<bool> visible;
  // None also for a name that is no blend mode.
  std::optional<openfl::display::BlendMode> blendMode;
  std::optional<bool> cacheAsBitmap;
};

}  // namespace swf::exporters::animate
