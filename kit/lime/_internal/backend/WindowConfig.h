#pragma once
// Window and context attributes as typed values. The attributes arrive as a dynamic
// record that configuration and the command line may have filled with anything;
// this is where each value is checked once, so backends only see sound values.
//
// Rules (one per kind of field):
// - integers: an integer, or a finite number truncated toward zero; anything else
//   (null, text, flag, record), or a value outside the field's range, gives the
//   field's default. width and height must lie in 1..16384, frameRate in 0..1000
//   (0: no frames), antialiasing in 0..16, colorDepth is 16, 24 or 32.
// - x and y: an integer places the window there; null or any other value lets the
//   system place it.
// - flags: only a flag counts; any other value gives the default.
// - title: a text; any other value gives the default (empty).
// - background: an integer 0xRRGGBB (higher bits dropped); null means black; any
//   other value gives the default, white.
// - type: null or "opengl" is OpenGL 3.3 core, the kit's only renderer; any other
//   text also gets OpenGL and a warning in the kit's log.

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/Dynamic.h"

namespace lime::_internal::backend {

struct WindowConfig {
  int width = 800;
  int height = 600;
  std::optional<int> x;
  std::optional<int> y;
  std::string title;
  double frameRate = 30;
  bool allowHighDPI = false;
  bool alwaysOnTop = false;
  bool borderless = false;
  bool fullscreen = false;
  bool hidden = false;
  bool maximized = false;
  bool minimized = false;
  bool resizable = true;

  // Rendering context.
  int antialiasing = 0;  // samples per pixel; 0: no multisampling
  std::uint32_t background = 0xFFFFFF;
  int colorDepth = 32;
  bool depth = true;
  bool stencil = true;
  bool hardware = true;
  bool vsync = false;
  std::string type = "opengl";

  static WindowConfig fromAttributes(const runtime::Dynamic& attributes);
};

}  // namespace lime::_internal::backend
