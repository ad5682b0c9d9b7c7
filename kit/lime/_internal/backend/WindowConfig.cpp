/*
 * Starts from WindowConfig's defaults and replaces each field only when the record's value passes
 * that field's check, so a bad or missing value keeps the default.
 */
#include "lime/_internal/backend/WindowConfig.h"

#include "lime/utils/Log.h"
#include "runtime/DynamicRead.h"

namespace lime::_internal::backend {

WindowConfig WindowConfig::fromAttributes(const runtime::Dynamic& attributes) {
  WindowConfig config;
  // The current default is passed as the fallback, so width stays 800 when the key is absent, is
  // text, or is 0 or 20000.
  config.width = runtime::wholeInRangeOr(attributes.get("width"), config.width, 1, 16384);
  config.height = runtime::wholeInRangeOr(attributes.get("height"), config.height, 1, 16384);
  config.x = runtime::wholeOrNone(attributes.get("x"));
  config.y = runtime::wholeOrNone(attributes.get("y"));
  config.title = runtime::textOrNone(attributes.get("title")).value_or(config.title);
  config.frameRate = runtime::finiteNumberInRangeOr(attributes.get("frameRate"), config.frameRate, 0, 1000);
  config.allowHighDPI = runtime::flagOr(attributes.get("allowHighDPI"), config.allowHighDPI);
  config.alwaysOnTop = runtime::flagOr(attributes.get("alwaysOnTop"), config.alwaysOnTop);
  config.borderless = runtime::flagOr(attributes.get("borderless"), config.borderless);
  config.fullscreen = runtime::flagOr(attributes.get("fullscreen"), config.fullscreen);
  config.hidden = runtime::flagOr(attributes.get("hidden"), config.hidden);
  config.maximized = runtime::flagOr(attributes.get("maximized"), config.maximized);
  config.minimized = runtime::flagOr(attributes.get("minimized"), config.minimized);
  config.resizable = runtime::flagOr(attributes.get("resizable"), config.resizable);

  runtime::Dynamic context = attributes.get("context");
  // Without a context record every rendering field keeps its default; the window fields above are
  // already set.
  if (!context.isObject()) return config;
  config.antialiasing = runtime::wholeInRangeOr(context.get("antialiasing"), config.antialiasing, 0, 16);
  // find rather than get, so a missing key (default white) can be told apart from an explicit null
  // (black).
  if (const runtime::Dynamic* background = context.find("background")) {
    if (background->isNull()) {
      config.background = 0x000000;
    } else if (auto colour = runtime::wholeOrNone(*background)) {
      // Only the low 24 bits are kept: -1 becomes 0xFFFFFFFF as unsigned and then 0xFFFFFF.
      config.background = std::uint32_t(*colour) & 0xFFFFFF;
    }
  }
  int depth = runtime::wholeOr(context.get("colorDepth"), config.colorDepth);
  // Any other whole number, such as 8, is dropped and the depth stays at its default.
  if (depth == 16 || depth == 24 || depth == 32) config.colorDepth = depth;
  config.depth = runtime::flagOr(context.get("depth"), config.depth);
  config.stencil = runtime::flagOr(context.get("stencil"), config.stencil);
  config.hardware = runtime::flagOr(context.get("hardware"), config.hardware);
  config.vsync = runtime::flagOr(context.get("vsync"), config.vsync);
  // Only a text other than "opengl" warns, and config.type is left at "opengl" whatever the text
  // says.
  if (runtime::Dynamic type = context.get("type"); type.isString() && type.asString() != "opengl") {
    lime::utils::Log::warn("lime.ui.Window",
                           "Renderer \"" + std::string(type.asString()) + "\" is not available, using OpenGL");
  }
  return config;
}

}  // namespace lime::_internal::backend
