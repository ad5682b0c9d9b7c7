#pragma once
// What a gradient paints beyond its ends: the end colours (pad), the gradient
// mirrored back and forth ("reflect"), or the gradient again ("repeat").

namespace openfl::display {

enum class SpreadMethod { PAD, REFLECT, REPEAT };

}  // namespace openfl::display
