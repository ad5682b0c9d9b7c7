#include "lime/_internal/backend/WindowConfig.h"

#include <cmath>

#include "lime/utils/Log.h"

namespace lime::_internal::backend {
namespace {

std::optional<int> integerOf(const runtime::Dynamic& value) {
  if (value.isInt()) return value.asInt();
  if (value.isFloat()) {
    double number = std::trunc(value.asFloat());
    if (std::isfinite(number) && number >= -2147483648.0 && number <= 2147483647.0) return int(number);
  }
  return std::nullopt;
}

int integerField(const runtime::Dynamic& record, const char* name, int fallback, int low, int high) {
  auto value = integerOf(record.get(name));
  if (!value || *value < low || *value > high) return fallback;
  return *value;
}

bool flagField(const runtime::Dynamic& record, const char* name, bool fallback) {
  runtime::Dynamic value = record.get(name);
  return value.isBool() ? value.asBool() : fallback;
}

}  // namespace

WindowConfig WindowConfig::fromAttributes(const runtime::Dynamic& attributes) {
  WindowConfig config;
  config.width = integerField(attributes, "width", config.width, 1, 16384);
  config.height = integerField(attributes, "height", config.height, 1, 16384);
  config.x = integerOf(attributes.get("x"));
  config.y = integerOf(attributes.get("y"));
  if (runtime::Dynamic title = attributes.get("title"); title.isString()) config.title = std::string(title.asString());
  if (runtime::Dynamic rate = attributes.get("frameRate");
      rate.isNumber() && std::isfinite(rate.asNumber()) && rate.asNumber() >= 0 && rate.asNumber() <= 1000) {
    config.frameRate = rate.asNumber();
  }
  config.allowHighDPI = flagField(attributes, "allowHighDPI", config.allowHighDPI);
  config.alwaysOnTop = flagField(attributes, "alwaysOnTop", config.alwaysOnTop);
  config.borderless = flagField(attributes, "borderless", config.borderless);
  config.fullscreen = flagField(attributes, "fullscreen", config.fullscreen);
  config.hidden = flagField(attributes, "hidden", config.hidden);
  config.maximized = flagField(attributes, "maximized", config.maximized);
  config.minimized = flagField(attributes, "minimized", config.minimized);
  config.resizable = flagField(attributes, "resizable", config.resizable);

  runtime::Dynamic context = attributes.get("context");
  if (!context.isObject()) return config;
  config.antialiasing = integerField(context, "antialiasing", config.antialiasing, 0, 16);
  if (const runtime::Dynamic* background = context.find("background")) {
    if (background->isNull()) {
      config.background = 0x000000;
    } else if (auto colour = integerOf(*background)) {
      config.background = std::uint32_t(*colour) & 0xFFFFFF;
    }
  }
  int depth = integerField(context, "colorDepth", config.colorDepth, 16, 32);
  if (depth == 16 || depth == 24 || depth == 32) config.colorDepth = depth;
  config.depth = flagField(context, "depth", config.depth);
  config.stencil = flagField(context, "stencil", config.stencil);
  config.hardware = flagField(context, "hardware", config.hardware);
  config.vsync = flagField(context, "vsync", config.vsync);
  if (runtime::Dynamic type = context.get("type"); type.isString() && type.asString() != "opengl") {
    lime::utils::Log::warn("lime.ui.Window",
                           "Renderer \"" + std::string(type.asString()) + "\" is not available, using OpenGL");
  }
  return config;
}

}  // namespace lime::_internal::backend
