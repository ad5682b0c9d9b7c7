// The kit's command-line window options: "--window-<option>=<value>" overrides a window
// or context attribute; any other name=value lands in the window's `parameters`.

#include <map>
#include <string>
#include <string_view>

#include "lime/system/System.h"
#include "runtime/Std.h"

namespace lime::system {
namespace {

using runtime::Dynamic;

constexpr std::string_view kWindowPrefix = "--window-";

enum class Target { Window, Context };
enum class Kind { Flag, Integer, Background, Text };

struct Option {
  std::string_view name;
  Target target;
  std::string_view field;
  Kind kind;
};

constexpr Option kOptions[] = {
    {"allow-high-dpi", Target::Window, "allowHighDPI", Kind::Flag},
    {"always-on-top", Target::Window, "alwaysOnTop", Kind::Flag},
    {"antialiasing", Target::Context, "antialiasing", Kind::Integer},
    {"background", Target::Context, "background", Kind::Background},
    {"borderless", Target::Window, "borderless", Kind::Flag},
    {"colorDepth", Target::Context, "colorDepth", Kind::Integer},
    {"depth", Target::Context, "depth", Kind::Flag},
    {"depth-buffer", Target::Context, "depth", Kind::Flag},
    {"fullscreen", Target::Window, "fullscreen", Kind::Flag},
    {"hardware", Target::Context, "hardware", Kind::Flag},
    {"height", Target::Window, "height", Kind::Integer},
    {"hidden", Target::Window, "hidden", Kind::Flag},
    {"maximized", Target::Window, "maximized", Kind::Flag},
    {"minimized", Target::Window, "minimized", Kind::Flag},
    {"render-type", Target::Context, "type", Kind::Text},
    {"renderer", Target::Context, "type", Kind::Text},
    {"render-version", Target::Context, "version", Kind::Text},
    {"renderer-version", Target::Context, "version", Kind::Text},
    {"resizable", Target::Window, "resizable", Kind::Flag},
    {"stencil", Target::Context, "stencil", Kind::Flag},
    {"stencil-buffer", Target::Context, "stencil", Kind::Flag},
    {"vsync", Target::Context, "vsync", Kind::Flag},
    {"width", Target::Window, "width", Kind::Integer},
    {"x", Target::Window, "x", Kind::Integer},
    {"y", Target::Window, "y", Kind::Integer},
};

const Option* findOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// A number when the value starts with one, else none (null), which is stored as is.
Dynamic integerValue(const std::string& value) {
  auto number = runtime::Std::parseInt(value);
  return number ? Dynamic(*number) : Dynamic();
}

Dynamic optionValue(Kind kind, const std::string& value) {
  switch (kind) {
    case Kind::Flag:
      return Dynamic(value == "true");
    case Kind::Integer:
      return integerValue(value);
    case Kind::Background:
      return value.empty() || value == "null" ? Dynamic() : integerValue(value);
    case Kind::Text:
      return Dynamic(value);
  }
  return Dynamic();
}

// Drops one pair of matching quote marks around the value.
std::string unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

}  // namespace

void System::__parseArguments(runtime::Dynamic& attributes, const std::vector<std::string>& arguments) {
  // A text map: a name given twice keeps its last value, and names come out in the
  // map's own (sorted) order.
  std::map<std::string, std::string> options;
  for (const std::string& argument : arguments) {
    std::size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    options[argument.substr(0, equals)] = unquote(std::string_view(argument).substr(equals + 1));
  }
  if (options.empty()) return;
  // Without a record there is nowhere to put anything.
  if (!attributes.isObject()) return;

  if (attributes.get("parameters").isNull()) attributes.set("parameters", Dynamic::object());
  if (attributes.get("context").isNull()) attributes.set("context", Dynamic::object());

  for (const auto& [name, value] : options) {
    if (!name.starts_with(kWindowPrefix)) {
      // Records share by reference, so this writes into the attributes' own record.
      Dynamic parameters = attributes.get("parameters");
      if (!parameters.has(name)) parameters.set(name, Dynamic(value));
      continue;
    }
    const Option* option = findOption(std::string_view(name).substr(kWindowPrefix.size()));
    if (!option) continue;  // unknown options are dropped, not passed on as parameters
    Dynamic record = option->target == Target::Window ? attributes : attributes.get("context");
    record.set(option->field, optionValue(option->kind, value));
  }
}

}  // namespace lime::system
