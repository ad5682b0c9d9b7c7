// vesk-inspect: loads an Animate bundle through the asset registry and prints the
// display list of its root timeline (or of a named symbol) at a frame, or after
// playing for a time, or draws it into a PNG. See --help for the output format.

#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lime/app/EventLoop.h"
#include "lime/system/Clock.h"
#include "lime/utils/Assets.h"
#include "openfl/_internal/renderer/gl/GlOffscreenRenderer.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BlendMode.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Shape.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/ColorMatrixFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"
#include "openfl/text/StaticText.h"
#include "openfl/text/TextField.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "swf/exporters/animate/AnimateLibrary.h"
#include "swf/exporters/animate/AnimateTimeline.h"

namespace {

using namespace openfl::display;
using runtime::formatFloat;

// Printed in full for --help and after most usage errors, so it states the output format that
// print below must keep.
constexpr const char* kUsage = R"(usage: vesk-inspect PATH [--symbol NAME] [--frame N | --time MS]
                    [--png FILE [--width W] [--height H] [--scale S] [--renderer gl|software]]

Loads PATH, an Animate bundle (lib/x.zip) or a movie folder (its lib/vesk.zip is
read), through the asset registry, makes a movie clip of the root timeline (or of the
sprite whose class name is NAME) and prints its display list:
  --frame N   after going to frame N (stopped there)
  --time MS   after playing MS milliseconds from frame 1, every clip stepped at the
              library's frame rate by a manual clock
  (neither)   at frame 1, as the clip is made
  --png FILE  draws the clip instead, over white, into the PNG picture FILE: the
              area from (0,0) to (W,H) in the clip's parent space (default
              550x400), S pixels a unit (default 1); at most 16384 pixels a side
              and 64 Mi pixels in all
  --renderer  draws with OpenGL offscreen (gl, the default: EGL, no window or
              display needed) or with Cairo into memory (software)

One line per display object, in tree order (back to front), indented two spaces per
level of nesting. A button's states follow it, one level deeper, each line starting
with the state's name in brackets ([up], [over], [down], [hit]). Fields, in order:
  CLASS                 MovieClip, Sprite, Shape, Bitmap, SimpleButton, TextField,
                        StaticText, DisplayObject
  name="NAME"
  depth=D               the depth the parent's timeline shows it at ("-": none)
  matrix=(a,b,c,d,tx,ty)
  color=(rm,gm,bm,am,ro,go,bo,ao)  the colour transform: multipliers, then offsets
  alpha=A visible=true|false blend=MODE
  filters=[...]         Blur(bx,by,q) ColorMatrix(m0..m19) DropShadow(dist,angle,
                        0xRRGGBB,alpha,bx,by,strength,q,inner,knockout,hide)
                        Glow(0xRRGGBB,alpha,bx,by,strength,q,inner,knockout)
  mask=none|depth:D|"NAME"   the object masking it: its timeline depth, else its name
  frame=C/T label=LABEL      movie clips only: current and total frames, and the
                             last label at or before the current frame ("-": none)

Exit status: 0 printed or drawn; 1 the bundle did not load, has no such symbol, or
the picture could not be written; 2 bad usage.
)";

std::string hex(std::uint32_t color) {
  char buffer[16];
  // Six uppercase hex digits, zero-padded: 0xFF0000 prints as "0xFF0000" and 0x00FF00 as
  // "0x00FF00".
  std::snprintf(buffer, sizeof buffer, "0x%06X", color);
  return buffer;
}

std::string describeFilter(const openfl::filters::BitmapFilter& filter) {
  using namespace openfl::filters;
  // Booleans are printed as the words true and false, as in the usage text.
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  if (auto* f = dynamic_cast<const BlurFilter*>(&filter)) {
    return "Blur(" + formatFloat(f->blurX) + "," + formatFloat(f->blurY) + "," + std::to_string(f->quality) + ")";
  }
  if (auto* f = dynamic_cast<const ColorMatrixFilter*>(&filter)) {
    std::string out = "ColorMatrix(";
    // The values are joined with commas and have no leading comma; the count is whatever the
    // matrix holds.
    for (std::size_t i = 0; i < f->matrix.size(); ++i) out += (i ? "," : "") + formatFloat(f->matrix[i]);
    return out + ")";
  }
  if (auto* f = dynamic_cast<const DropShadowFilter*>(&filter)) {
    return "DropShadow(" + formatFloat(f->distance) + "," + formatFloat(f->angle) + "," + hex(f->color) + "," +
           formatFloat(f->alpha) + "," + formatFloat(f->blurX) + "," + formatFloat(f->blurY) + "," +
           formatFloat(f->strength) + "," + std::to_string(f->quality) + "," + b(f->inner) + "," + b(f->knockout) +
           "," + b(f->hideObject) + ")";
  }
  if (auto* f = dynamic_cast<const GlowFilter*>(&filter)) {
    return "Glow(" + hex(f->color) + "," + formatFloat(f->alpha) + "," + formatFloat(f->blurX) + "," +
           formatFloat(f->blurY) + "," + formatFloat(f->strength) + "," + std::to_string(f->quality) + "," +
           b(f->inner) + "," + b(f->knockout) + ")";
  }
  // A filter of any other type prints only its kind, with no parameters.
  return "Filter";
}

// The first match wins, so this order decides the name printed for an object that matches more
// than one of these types.
std::string className(const DisplayObject& object) {
  if (dynamic_cast<const MovieClip*>(&object)) return "MovieClip";
  if (dynamic_cast<const Sprite*>(&object)) return "Sprite";
  if (dynamic_cast<const Shape*>(&object)) return "Shape";
  if (dynamic_cast<const Bitmap*>(&object)) return "Bitmap";
  if (dynamic_cast<const SimpleButton*>(&object)) return "SimpleButton";
  if (dynamic_cast<const openfl::text::TextField*>(&object)) return "TextField";
  if (dynamic_cast<const openfl::text::StaticText*>(&object)) return "StaticText";
  return "DisplayObject";
}

// The depth the parent's timeline shows the object at.
std::optional<int> timelineDepth(const DisplayObject& object) {
  auto* clip = dynamic_cast<const MovieClip*>(object.parent());
  auto* timeline = clip ? dynamic_cast<const swf::exporters::animate::AnimateTimeline*>(clip->timeline()) : nullptr;
  // Gives nullopt when the parent is not a movie clip or its timeline is not an Animate timeline.
  return timeline ? timeline->depthOf(object) : std::nullopt;
}

void print(const DisplayObject& object, int level, const std::string& prefix) {
  // Two spaces per level; the prefix carries a button state's name, such as "[up] ".
  std::string line(std::size_t(level) * 2, ' ');
  line += prefix + className(object) + " name=\"" + object.name + "\"";
  auto depth = timelineDepth(object);
  line += " depth=" + (depth ? std::to_string(*depth) : std::string("-"));
  const auto& m = object.matrix();
  line += " matrix=(" + formatFloat(m.a) + "," + formatFloat(m.b) + "," + formatFloat(m.c) + "," + formatFloat(m.d) +
          "," + formatFloat(m.tx) + "," + formatFloat(m.ty) + ")";
  const auto& c = object.colorTransform();
  line += " color=(" + formatFloat(c.redMultiplier) + "," + formatFloat(c.greenMultiplier) + "," +
          formatFloat(c.blueMultiplier) + "," + formatFloat(c.alphaMultiplier) + "," + formatFloat(c.redOffset) + "," +
          formatFloat(c.greenOffset) + "," + formatFloat(c.blueOffset) + "," + formatFloat(c.alphaOffset) + ")";
  line += " alpha=" + formatFloat(object.alpha());
  line += std::string(" visible=") + (object.visible ? "true" : "false");
  line += " blend=" + std::string(blendModeName(object.blendMode));
  line += " filters=[";
  for (std::size_t i = 0; i < object.filters.size(); ++i) {
    // A null entry in the filter list prints as "null" so the position of each filter stays
    // visible.
    line += (i ? "," : "") + (object.filters[i] ? describeFilter(*object.filters[i]) : std::string("null"));
  }
  line += "]";
  // A mask is named by its timeline depth when its parent's timeline shows one, else by its name.
  if (!object.mask) {
    line += " mask=none";
  } else if (auto maskDepth = timelineDepth(*object.mask)) {
    line += " mask=depth:" + std::to_string(*maskDepth);
  } else {
    line += " mask=\"" + object.mask->name + "\"";
  }
  if (auto* clip = dynamic_cast<const MovieClip*>(&object)) {
    line += " frame=" + std::to_string(clip->currentFrame()) + "/" + std::to_string(clip->totalFrames());
    // A clip with no label at or before the current frame prints "-".
    line += " label=" + clip->currentLabel().value_or("-");
  }
  std::cout << line << "\n";
  // Children are printed before a button's states, each one level deeper than this object.
  if (auto* container = dynamic_cast<const DisplayObjectContainer*>(&object)) {
    for (const auto& child : container->children()) print(*child, level + 1, "");
  }
  if (auto* button = dynamic_cast<const SimpleButton*>(&object)) {
    // Pointers to the state members avoid copying the shared pointers; an empty state is skipped.
    const std::pair<const char*, const std::shared_ptr<DisplayObject>*> states[] = {{"[up] ", &button->upState},
                                                                                    {"[over] ", &button->overState},
                                                                                    {"[down] ", &button->downState},
                                                                                    {"[hit] ", &button->hitTestState}};
    for (const auto& [label, state] : states) {
      if (*state) print(**state, level + 1, label);
    }
  }
}

// Every movie clip of the tree moves on by the elapsed time, parents first, as the
// stage does each frame.
void advanceAll(DisplayObject& object, int elapsedMs) {
  // The object is advanced before its children, so parents move first, as the stage does.
  if (auto* clip = dynamic_cast<MovieClip*>(&object)) clip->advance(elapsedMs);
  if (auto* container = dynamic_cast<DisplayObjectContainer*>(&object)) {
    // A copy: a step may change the children.
    auto children = container->children();
    for (const auto& child : children) advanceAll(*child, elapsedMs);
  }
  if (auto* button = dynamic_cast<SimpleButton*>(&object)) {
    for (const auto& state : {button->upState, button->overState, button->downState, button->hitTestState}) {
      if (state) advanceAll(*state, elapsedMs);
    }
  }
}

// The largest picture drawn, as the picture decoder bounds them: the renderer holds
// it whole in memory.
constexpr double kMaxPictureSide = 16384;
// 64 Mi pixels: an 8192 by 8192 picture is exactly at the bound and still allowed.
constexpr double kMaxPicturePixels = 64.0 * 1024 * 1024;

// Writes a renderer's picture (premultiplied ARGB words) as an RGBA PNG.
template <typename Picture>
bool writePng(const Picture& picture, const std::string& path, std::string& reason) {
  const int width = picture.width();
  const int height = picture.height();
  std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = picture.pixel(x, y);
      // The top byte is alpha; the lower three bytes hold red, green and blue, premultiplied by
      // it.
      const std::uint32_t a = pixel >> 24;
      unsigned char* out = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
      for (int channel = 0; channel < 3; ++channel) {
        const std::uint32_t value = (pixel >> (16 - 8 * channel)) & 0xFF;
        // Undoes the premultiplication with rounding: alpha 128 and a stored 64 give (64 * 255 +
        // 64) / 128 = 128. Fully transparent pixels become black, and the clamp keeps a channel
        // stored above alpha at 255.
        out[channel] = a == 0 ? 0 : static_cast<unsigned char>(std::min<std::uint32_t>(255, (value * 255 + a / 2) / a));
      }
      out[3] = static_cast<unsigned char>(a);
    }
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    reason = "cannot write " + path;
    return false;
  }
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_ihdr ihdr{};
  ihdr.width = std::uint32_t(width);
  ihdr.height = std::uint32_t(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  // Each step runs only when the one before it succeeded; a context that could not be made counts
  // as SPNG_EMEM.
  int status = ctx ? spng_set_png_file(ctx, file) : SPNG_EMEM;
  if (status == 0) status = spng_set_ihdr(ctx, &ihdr);
  if (status == 0) status = spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (ctx) spng_ctx_free(ctx);
  // The context is freed before the file is closed, and a failed fclose, which can lose buffered
  // data, also counts as a failed write.
  const bool closed = std::fclose(file) == 0;
  if (status != 0 || !closed) {
    reason = "cannot write " + path + (status != 0 ? std::string(": ") + spng_strerror(status) : std::string());
    return false;
  }
  return true;
}

std::optional<double> positiveArgument(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // Rejects empty text, trailing characters ("2x"), infinities, NaN, zero and negatives.
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

std::optional<long> wholeArgument(const std::string& text) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // Zero is accepted here; empty text, trailing characters and negatives are not.
  if (text.empty() || *end != '\0' || value < 0) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> path;
  std::optional<std::string> symbol;
  std::optional<long> frame;
  std::optional<long> time;
  std::optional<std::string> png;
  std::string renderer = "gl";
  double pictureWidth = 550;
  double pictureHeight = 400;
  double scale = 1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Consumes the next word as the option's value by advancing i, so that value is never parsed
    // as an option itself.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--symbol") {
      symbol = value();
      // The loop stops on a missing value; the check after the loop turns this into a usage error.
      if (!symbol) break;
    } else if (arg == "--frame" || arg == "--time") {
      auto text = value();
      auto number = text ? wholeArgument(*text) : std::nullopt;
      if (!number) {
        std::cerr << "vesk-inspect: " << arg << " needs a whole number\n" << kUsage;
        return 2;
      }
      (arg == "--frame" ? frame : time) = number;
    } else if (arg == "--png") {
      png = value();
      if (!png) {
        std::cerr << "vesk-inspect: --png needs a file\n" << kUsage;
        return 2;
      }
    } else if (arg == "--renderer") {
      auto name = value();
      if (!name || (*name != "gl" && *name != "software")) {
        std::cerr << "vesk-inspect: --renderer is gl or software\n" << kUsage;
        return 2;
      }
      renderer = *name;
    } else if (arg == "--width" || arg == "--height" || arg == "--scale") {
      auto text = value();
      auto number = text ? positiveArgument(*text) : std::nullopt;
      if (!number) {
        std::cerr << "vesk-inspect: " << arg << " needs a number above 0\n" << kUsage;
        return 2;
      }
      (arg == "--width" ? pictureWidth : arg == "--height" ? pictureHeight : scale) = *number;
    } else if (!path && arg.rfind("--", 0) != 0) {
      path = arg;
    } else {
      std::cerr << "vesk-inspect: unexpected argument " << arg << "\n" << kUsage;
      return 2;
    }
  }
  // Rejects a missing path, --frame and --time given together, and a trailing --symbol with no
  // name (the loop broke on it above).
  if (!path || (frame && time) || (argc > 1 && std::string(argv[argc - 1]) == "--symbol")) {
    std::cerr << kUsage;
    return 2;
  }

  // For example, the default 550x400 area at --scale 2 gives a 1100 by 800 pixel picture.
  const double pixelsWide = std::round(pictureWidth * scale);
  const double pixelsHigh = std::round(pictureHeight * scale);
  if (png && (pixelsWide < 1 || pixelsHigh < 1 || pixelsWide > kMaxPictureSide || pixelsHigh > kMaxPictureSide ||
              pixelsWide * pixelsHigh > kMaxPicturePixels)) {
    std::cerr << "vesk-inspect: the picture must be 1 to 16384 pixels a side, 64 Mi pixels in all\n";
    return 2;
  }

  std::string bundle = *path;
  // A movie folder is read through its lib/vesk.zip.
  if (std::filesystem::is_directory(bundle)) bundle = (std::filesystem::path(bundle) / "lib" / "vesk.zip").string();

  swf::exporters::animate::AnimateLibrary::registerType();
  lime::app::EventLoop loop(std::make_shared<lime::system::ManualClock>());
  // The bundle is registered under the name "inspect", which loadLibrary then loads; runUntil
  // drives the loop until the future settles.
  lime::utils::Assets::bundlePaths["inspect"] = bundle;
  auto future = lime::utils::Assets::loadLibrary("inspect");
  loop.runUntil([&] { return future.isComplete() || future.isError(); });
  if (future.isError()) {
    std::cerr << "vesk-inspect: " << future.error().toString() << "\n";
    return 1;
  }
  // Gives null when the loaded library is not an AnimateLibrary.
  auto library = std::dynamic_pointer_cast<swf::exporters::animate::AnimateLibrary>(future.value());
  if (!library) {
    std::cerr << "vesk-inspect: " << bundle << " is not an Animate bundle\n";
    return 1;
  }

  std::shared_ptr<MovieClip> clip;
  try {
    // An empty name asks for the root timeline, matching the "at the root" message below.
    clip = library->getMovieClip(symbol.value_or(""));
    if (!clip) {
      std::cerr << "vesk-inspect: no sprite " << (symbol ? "named \"" + *symbol + "\"" : "at the root") << "\n";
      return 1;
    }
    if (frame) {
      // The frame is clamped to 2^30 so the conversion to int cannot overflow.
      clip->gotoAndStop(int(std::min<long>(*frame, 1 << 30)));
    } else if (time) {
      // The stage's frames, at the library's frame rate, by a clock moved by hand.
      lime::system::ManualClock clock;
      // A frame rate of zero or less is treated as one frame a second.
      const double rate = library->frameRate() > 0 ? library->frameRate() : 1;
      // Whole milliseconds, at least one: 24 fps gives int(41.67) = 41 ms, and any rate above 1000
      // gives 1 ms.
      const double period = std::max(1.0, double(int(1000 / rate)));
      double last = 0;
      // For example, --time 100 at 24 fps steps to 41 and 82 ms; another step would reach 123, so
      // the loop stops.
      while (clock.now() + period <= double(*time)) {
        clock.advance(period);
        advanceAll(*clip, int(clock.now() - last));
        last = clock.now();
      }
      // The remainder below one period is one last, shorter step: 18 ms in the example above, for
      // a total of exactly 100 ms.
      if (clock.now() < double(*time)) {
        clock.set(double(*time));
        advanceAll(*clip, int(clock.now() - last));
      }
    }
  } catch (const runtime::Error& error) {
    std::cerr << "vesk-inspect: " << error.text() << "\n";
    return 1;
  }
  if (png) {
    // Written once for both renderer types; its result is the exit status main returns.
    auto render = [&](auto& picture) {
      std::string reason;
      try {
        // The frame is cleared to white (0xFFFFFF) at the checked pixel size before drawing.
        picture.beginFrame(int(pixelsWide), int(pixelsHigh), 0xFFFFFF);
        // The scale matrix maps units of the clip's parent space to pixels, with (0,0) at the
        // picture's top-left corner.
        picture.drawDisplayList(*clip, openfl::geom::Matrix(scale, 0, 0, scale, 0, 0));
        picture.endFrame();
      } catch (const runtime::Error& error) {
        std::cerr << "vesk-inspect: " << error.text() << "\n";
        return 1;
      }
      if (!writePng(picture, *png, reason)) {
        std::cerr << "vesk-inspect: " << reason << "\n";
        return 1;
      }
      return 0;
    };
    if (renderer == "software") {
      openfl::_internal::renderer::software::SoftwareRenderer picture;
      return render(picture);
    }
    // The GL renderer is made inside a try because its constructor can throw runtime::Error, which
    // becomes exit status 1.
    std::unique_ptr<openfl::_internal::renderer::gl::GlOffscreenRenderer> picture;
    try {
      picture = std::make_unique<openfl::_internal::renderer::gl::GlOffscreenRenderer>();
    } catch (const runtime::Error& error) {
      std::cerr << "vesk-inspect: " << error.text() << "\n";
      return 1;
    }
    return render(*picture);
  }
  print(*clip, 0, "");
  return 0;
}
