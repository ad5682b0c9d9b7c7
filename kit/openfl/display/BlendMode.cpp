/*
 * Maps blend modes to and from the lowercase names users write, using one shared table that both
 * functions search linearly, so a mode and its name are paired in exactly one place.
 */
#include "openfl/display/BlendMode.h"

#include <array>
#include <utility>

namespace openfl::display {

namespace {
constexpr std::array<std::pair<BlendMode, std::string_view>, 15> kNames = {{
    {BlendMode::ADD, "add"},
    {BlendMode::ALPHA, "alpha"},
    {BlendMode::DARKEN, "darken"},
    {BlendMode::DIFFERENCE, "difference"},
    {BlendMode::ERASE, "erase"},
    {BlendMode::HARDLIGHT, "hardlight"},
    {BlendMode::INVERT, "invert"},
    {BlendMode::LAYER, "layer"},
    {BlendMode::LIGHTEN, "lighten"},
    {BlendMode::MULTIPLY, "multiply"},
    {BlendMode::NORMAL, "normal"},
    {BlendMode::OVERLAY, "overlay"},
    {BlendMode::SCREEN, "screen"},
    {BlendMode::SHADER, "shader"},
    {BlendMode::SUBTRACT, "subtract"},
}};
}  // namespace

std::string_view blendModeName(BlendMode mode) {
  for (const auto& [each, name] : kNames) {
    if (each == mode) return name;
  }
  // Reached only for a value with no row in the table; such a value reads back as "normal".
  return "normal";
}

std::optional<BlendMode> blendModeFromName(std::string_view name) {
  // The comparison is exact and case-sensitive, so "Add" or " add" yields no mode.
  for (const auto& [mode, each] : kNames) {
    if (each == name) return mode;
  }
  return std::nullopt;
}

}  // namespace openfl::display
