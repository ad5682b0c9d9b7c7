#pragma once

namespace openfl::text {

// DYNAMIC: text set by code only; INPUT: the user edits it with the keyboard.
enum class TextFieldType { DYNAMIC, INPUT };

}  // namespace openfl::text
