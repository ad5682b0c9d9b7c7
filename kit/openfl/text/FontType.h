#pragma once

namespace openfl::text {

// EMBEDDED: registered with the kit (by a library or by code); DEVICE: installed on
// the system.
enum class FontType { EMBEDDED, DEVICE };

}  // namespace openfl::text
