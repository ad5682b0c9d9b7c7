/*
 * Builds an asset library from a JSON description of symbols and makes display objects from it on
 * demand. load reads the description (the library's text asset, else a file), parseDescription
 * caches the text, and buildFromDescription indexes symbols by id and class name. Reference and
 * self-containment checks must pass before the library counts as parsed and its class names are
 * recorded with ClassLibraries. Sprites become MovieClips over an AnimateTimeline and buttons
 * become SimpleButtons; shapes and static texts replay command lists into Graphics cached per
 * symbol id. createMovieClip needs the library to be owned by a shared_ptr.
 */
#include "swf/exporters/animate/AnimateLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <variant>

#include "lime/graphics/Image.h"
#include "lime/utils/AssetBundle.h"
#include "lime/utils/AssetType.h"
#include "lime/utils/BundleOpener.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Graphics.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Shape.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/text/Font.h"
#include "openfl/text/StaticText.h"
#include "openfl/text/TextField.h"
#include "openfl/text/TextFormat.h"
#include "openfl/utils/ClassLibraries.h"
#include "runtime/DynamicRead.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/TextScan.h"
#include "swf/exporters/animate/AnimateBitmapSymbol.h"
#include "swf/exporters/animate/AnimateButtonSymbol.h"
#include "swf/exporters/animate/AnimateDynamicTextSymbol.h"
#include "swf/exporters/animate/AnimateFontSymbol.h"
#include "swf/exporters/animate/AnimateRecordReader.h"
#include "swf/exporters/animate/AnimateShapeSymbol.h"
#include "swf/exporters/animate/AnimateSpriteSymbol.h"
#include "swf/exporters/animate/AnimateStaticTextSymbol.h"
#include "swf/exporters/animate/AnimateTimeline.h"

namespace swf::exporters::animate {
namespace {

using runtime::Dynamic;

// Gives empty text both for a missing argument and for one printedOrNone turns into none.
std::string argumentText(const std::vector<Dynamic>& args, std::size_t index) {
  if (index >= args.size()) return {};
  return runtime::printedOrNone(args[index]).value_or(std::string());
}

// Registered as soon as the kit is linked with this class.
const bool registered = [] {
  // Runs during static initialisation in any program that links this file, so the type is
  // registered before any bundle is opened.
  AnimateLibrary::registerType();
  return true;
}();

// Opens archive bytes as the registry would and loads the library they make.
AnimateLibrary::AnimateFuture loadBundle(lime::utils::SharedBytes bytes) {
  using Future = AnimateLibrary::AnimateFuture;
  try {
    // openNow may throw runtime::Error, which the catch below turns into a failed future; a bundle
    // of another library type also gives an error future rather than a null library.
    auto library = std::dynamic_pointer_cast<AnimateLibrary>(lime::utils::BundleOpener::openNow(std::move(bytes)));
    if (!library) return Future::withError(Dynamic("Bundle is not an AnimateLibrary"));
    // The promise bridges the library's own load future to the AnimateLibrary-typed future; the
    // completion lambda holds the library's shared_ptr, which keeps it alive until loading ends.
    lime::app::Promise<std::shared_ptr<AnimateLibrary>> promise;
    auto future = promise.future();
    library->load()
        .onComplete([promise, library](const auto&) mutable { promise.complete(library); })
        .onError([promise](const Dynamic& error) mutable { promise.error(error); });
    return future;
  } catch (const runtime::Error& error) {
    return Future::withError(error.value());
  }
}

using namespace openfl::display;

template <class Enum>
Enum codeOf(int code, std::initializer_list<Enum> values, Enum fallback) {
  // Maps a written code to the enumerator at that position in values: codeOf(1, {LINEAR, RADIAL},
  // LINEAR) gives RADIAL, while -1 or 5 give the fallback LINEAR.
  return code >= 0 && std::size_t(code) < values.size() ? values.begin()[code] : fallback;
}

// Where a command list is drawn: a shape's as written; a glyph's scaled and placed at
// the pen, filled with its text record's colour.
struct CommandPlacement {
  double x = 0;
  double y = 0;
  double scale = 1;
  // A glyph's record colour (0xAARRGGBB): its BeginFill takes this, and its bitmap and
  // gradient fills are left out.
  std::optional<std::uint32_t> glyphColor;
};

// Replays a command list into graphics; bitmapOf gives a bitmap fill's picture by
// symbol id, or null to leave the fill out.
void drawCommands(const AnimateCommandList& commands, Graphics& graphics, const CommandPlacement& at,
                  const std::function<std::shared_ptr<BitmapData>(int id)>& bitmapOf) {
  using Command = AnimateShapeCommand;
  // Every coordinate is scaled, then offset. With the default placement (0, 0, 1), a shape's
  // points pass through unchanged; a glyph at pen x 100 with scale 0.0005 maps 2048 to 101.024.
  auto x = [&](double v) { return at.x + at.scale * v; };
  auto y = [&](double v) { return at.y + at.scale * v; };
  for (const auto& entry : commands) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, Command::BeginBitmapFill>) {
            // Glyphs take no bitmap fills. With no bitmapOf, or with a null picture from it, no
            // fill begins for this command.
            if (at.glyphColor || !bitmapOf) return;
            if (auto bitmap = bitmapOf(c.bitmap)) graphics.beginBitmapFill(bitmap, c.matrix, c.repeat, c.smooth);
          } else if constexpr (std::is_same_v<T, Command::BeginFill>) {
            if (at.glyphColor) {
              // Splits the record colour into RGB and an alpha from 0 to 1: 0x80FF0000 gives
              // colour 0xFF0000 and alpha 128/255, about 0.502.
              graphics.beginFill(*at.glyphColor & 0xFFFFFF, double(*at.glyphColor >> 24) / 255);
            } else {
              graphics.beginFill(c.color, c.alpha);
            }
          } else if constexpr (std::is_same_v<T, Command::BeginGradientFill>) {
            if (at.glyphColor) return;
            // Unknown codes fall back to LINEAR type, PAD spread and RGB interpolation.
            // Interpolation code 0 is LINEAR_RGB and 1 is RGB. Missing alphas or ratios are passed
            // as empty vectors.
            graphics.beginGradientFill(
                codeOf(c.type, {GradientType::LINEAR, GradientType::RADIAL}, GradientType::LINEAR), c.colors,
                c.alphas.value_or(std::vector<double>()), c.ratios.value_or(std::vector<int>()), c.matrix,
                codeOf(c.spreadMethod, {SpreadMethod::PAD, SpreadMethod::REFLECT, SpreadMethod::REPEAT},
                       SpreadMethod::PAD),
                codeOf(c.interpolationMethod, {InterpolationMethod::LINEAR_RGB, InterpolationMethod::RGB},
                       InterpolationMethod::RGB),
                c.focalPointRatio);
          } else if constexpr (std::is_same_v<T, Command::CurveTo>) {
            graphics.curveTo(x(c.controlX), y(c.controlY), x(c.anchorX), y(c.anchorY));
          } else if constexpr (std::is_same_v<T, Command::EndFill>) {
            graphics.endFill();
          } else if constexpr (std::is_same_v<T, Command::LineStyle>) {
            // A record without a thickness calls lineStyle with no arguments instead of setting a
            // stroke.
            if (!c.thickness) {
              graphics.lineStyle();
              return;
            }
            // Caps and joints are passed as none when the record leaves them out; codes outside 0
            // to 2 become ROUND.
            std::optional<CapsStyle> caps;
            if (c.caps)
              caps = codeOf(*c.caps, {CapsStyle::NONE, CapsStyle::ROUND, CapsStyle::SQUARE}, CapsStyle::ROUND);
            std::optional<JointStyle> joints;
            if (c.joints) {
              joints = codeOf(*c.joints, {JointStyle::BEVEL, JointStyle::MITER, JointStyle::ROUND}, JointStyle::ROUND);
            }
            // Missing fields default to colour 0, alpha 1, no pixel hinting and miter limit 3.
            // Scale mode defaults to code 2, which is NORMAL in the order HORIZONTAL, NONE,
            // NORMAL, VERTICAL.
            graphics.lineStyle(
                *c.thickness, c.color.value_or(0), c.alpha.value_or(1), c.pixelHinting.value_or(false),
                codeOf(c.scaleMode.value_or(2),
                       {LineScaleMode::HORIZONTAL, LineScaleMode::NONE, LineScaleMode::NORMAL, LineScaleMode::VERTICAL},
                       LineScaleMode::NORMAL),
                caps, joints, c.miterLimit.value_or(3));
          } else if constexpr (std::is_same_v<T, Command::LineTo>) {
            graphics.lineTo(x(c.x), y(c.y));
          } else {
            // Every command not matched above is replayed as a move.
            graphics.moveTo(x(c.x), y(c.y));
          }
        },
        entry.command);
  }
}

// The symbol ids a timeline places.
void placedSymbols(const AnimateSpriteSymbol& sprite, std::vector<int>& out) {
  // Only Create objects name a symbol to show; updates and removals are skipped. Repeats are kept
  // here and removed by the caller.
  for (const auto& frame : sprite.frames) {
    for (const auto& object : frame.objects) {
      if (object.type == AnimateFrameObject::Create) out.push_back(object.symbol);
    }
  }
}

}  // namespace

// Argument 0 is the description's asset id and argument 1 the instance id. A missing or null
// second argument makes the instance id equal the first: ("a") gives "a" for both.
AnimateLibrary::AnimateLibrary(const std::vector<Dynamic>& libraryArgs)
    : id_(argumentText(libraryArgs, 0)), instanceID_(argumentText(libraryArgs, 1)) {
  if (libraryArgs.size() < 2 || libraryArgs[1].isNull()) instanceID_ = id_;
}

// Drops whatever class-name records ClassLibraries holds for this library.
AnimateLibrary::~AnimateLibrary() { openfl::utils::ClassLibraries::forget(this); }

// The glyph outlines of one static text, drawn together, along with the characters they spell.
struct AnimateLibrary::StaticTextDrawing {
  Graphics graphics;
  std::string text;
};

// Reading registered keeps the static initialiser above tied to this function; the library type is
// registered under className.
void AnimateLibrary::registerType() {
  (void)registered;
  lime::utils::AssetLibrary::registerLibraryType<AnimateLibrary>(className);
}

AnimateLibrary::AnimateFuture AnimateLibrary::loadFromFile(const std::string& path) {
  // An unreadable file gives an error future naming the path rather than an exception.
  auto bytes = lime::utils::readFile(path);
  if (!bytes) return AnimateFuture::withError(Dynamic("Cannot read bundle \"" + path + "\""));
  return loadBundle(std::make_shared<const lime::utils::Bytes>(std::move(*bytes)));
}

AnimateLibrary::AnimateFuture AnimateLibrary::loadFromBytes(const lime::utils::Bytes& bytes) {
  return loadBundle(std::make_shared<const lime::utils::Bytes>(bytes));
}

AnimateLibrary::LoadFuture AnimateLibrary::load() {
  // A library that has parsed already skips reading and parsing, so a later load only reruns the
  // base load.
  if (!parsed_) {
    try {
      std::optional<std::string> text;
      // Text comes from the library's own text asset under id_ when it has one; otherwise from the
      // file at getPath(id_), or at id_ itself when there is no path.
      if (exists(id_, lime::utils::AssetType::TEXT)) text = getText(id_);
      if (!text) {
        std::string path = getPath(id_).value_or(id_);
        auto bytes = lime::utils::readFile(path);
        if (!bytes) throw runtime::Error("Cannot read library description \"" + path + "\"");
        text = std::string(lime::utils::asText(*bytes));
      }
      parseDescription(*text);
    } catch (const runtime::Error& error) {
      // Read, JSON and validation errors thrown as runtime::Error become an error future, and the
      // base load is not started.
      return LoadFuture::withError(error.value());
    }
  }
  return openfl::utils::AssetLibrary::load();
}

void AnimateLibrary::parseDescription(std::string_view text) {
  // The text is cached under id_ before parsing, so it stays in cachedText even when parsing
  // fails.
  cachedText[id_] = std::string(text);
  buildFromDescription(runtime::Json::parse(text));
}

void AnimateLibrary::buildFromDescription(const Dynamic& description) {
  // Built aside and taken on success, so a malformed description leaves no half library.
  double frameRate = 0;
  if (const Dynamic* rate = description.find("frameRate"); rate && rate->isNumber()) {
    // A frameRate that is missing or not a number leaves the rate 0.
    frameRate = AnimateRecordReader::number(*rate, "frameRate");
  }
  const Dynamic* rootValue = description.find("root");
  // root is a position in the "symbols" array, not a symbol id, and is 0 when absent.
  const int rootPosition = rootValue ? AnimateRecordReader::integer(*rootValue) : 0;
  const Dynamic* list = description.find("symbols");
  if (!list || !list->isArray()) throw runtime::Error("Library description has no \"symbols\" array");

  std::shared_ptr<const AnimateSpriteSymbol> root;
  std::map<int, std::shared_ptr<const AnimateSymbol>> symbols;
  std::map<std::string, std::shared_ptr<const AnimateSymbol>, std::less<>> byClassName;
  std::vector<std::shared_ptr<const AnimateBitmapSymbol>> bitmaps;
  std::map<std::string, std::string, std::less<>> bitmapClassNames;

  const auto elements = list->elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    // Records the reader turns into null are skipped but still count as positions. With root 2,
    // the third array element becomes root only if it is a sprite; otherwise root_ stays null.
    std::shared_ptr<AnimateSymbol> symbol = AnimateRecordReader::symbol(elements[i]);
    if (!symbol) continue;
    if (auto bitmap = std::dynamic_pointer_cast<AnimateBitmapSymbol>(symbol)) {
      bitmaps.push_back(bitmap);
      // Maps a bitmap's class name to its path (empty without one), so getImage accepts either
      // name.
      if (bitmap->className) bitmapClassNames[*bitmap->className] = bitmap->path.value_or(std::string());
    }
    if (auto sprite = std::dynamic_pointer_cast<AnimateSpriteSymbol>(symbol); sprite && int(i) == rootPosition) {
      root = sprite;
    }
    // A later symbol with the same id or class name replaces the earlier one in these maps, while
    // bitmaps keeps both.
    symbols[symbol->id] = symbol;
    if (symbol->className) byClassName[*symbol->className] = symbol;
  }

  // Committed before the checks because they look symbols up through symbol(), which reads
  // symbols_.
  frameRate_ = frameRate;
  root_ = std::move(root);
  symbols_ = std::move(symbols);
  symbolsByClassName_ = std::move(byClassName);
  bitmapSymbols_ = std::move(bitmaps);
  bitmapClassNames_ = std::move(bitmapClassNames);
  try {
    checkReferences();
    checkNoSelfContainment();
  } catch (...) {
    // A failed check empties the committed maps and drops the class records, then rethrows so load
    // reports the error.
    root_.reset();
    symbols_.clear();
    symbolsByClassName_.clear();
    bitmapSymbols_.clear();
    bitmapClassNames_.clear();
    openfl::utils::ClassLibraries::forget(this);
    throw;
  }
  // Set only after both checks pass, so a failed description is parsed again on the next load.
  parsed_ = true;
  // The display kit learns which classes this library makes; a library not held
  // by a shared pointer has no handle to give out, so it is not recorded.
  openfl::utils::ClassLibraries::forget(this);
  // weak_from_this gives null for a library not owned by a shared_ptr, and then nothing is
  // recorded.
  if (auto self = std::static_pointer_cast<openfl::utils::AssetLibrary>(weak_from_this().lock())) {
    for (const auto& [name, symbol] : symbolsByClassName_) openfl::utils::ClassLibraries::record(name, self);
  }
}

std::shared_ptr<const AnimateSymbol> AnimateLibrary::symbol(int id) const {
  auto found = symbols_.find(id);
  // An unknown id gives null, which callers treat like a symbol of the wrong kind.
  return found == symbols_.end() ? nullptr : found->second;
}

// Requires each shape bitmap fill to name a bitmap symbol. Each glyph of a static-text record with
// a font must also lie within that font's glyph list.
void AnimateLibrary::checkReferences() const {
  for (const auto& [id, symbol] : symbols_) {
    if (auto* shape = dynamic_cast<const AnimateShapeSymbol*>(symbol.get())) {
      for (const auto& command : shape->commands) {
        auto* fill = std::get_if<AnimateShapeCommand::BeginBitmapFill>(&command.command);
        if (fill && !dynamic_cast<const AnimateBitmapSymbol*>(this->symbol(fill->bitmap).get())) {
          throw runtime::Error("Shape symbol " + std::to_string(id) + " fills with bitmap " +
                               std::to_string(fill->bitmap) + ", which is no bitmap symbol");
        }
      }
    } else if (auto* text = dynamic_cast<const AnimateStaticTextSymbol*>(symbol.get())) {
      const std::string where = "Static text symbol " + std::to_string(id);
      const AnimateFontSymbol* font = nullptr;
      for (const auto& record : text->records) {
        // The font carries over between records: a record without a fontID uses the last one set.
        // A fontID naming no font symbol resets it to null, and such records are not checked.
        if (record.fontID) font = dynamic_cast<const AnimateFontSymbol*>(this->symbol(*record.fontID).get());
        if (!font) continue;
        if (!record.glyphs || !record.advances) {
          throw runtime::Error(where + " has a text record with a font but no \"glyphs\" or \"advances\"");
        }
        // A font without glyphs counts as having none, so any glyph index fails. With 3 glyphs,
        // indices 0 to 2 pass, and 3 or -1 throws.
        const std::size_t glyphCount = font->glyphs ? font->glyphs->size() : 0;
        for (int glyph : *record.glyphs) {
          if (glyph < 0 || std::size_t(glyph) >= glyphCount) {
            throw runtime::Error(where + " uses glyph " + std::to_string(glyph) + ", which font " +
                                 std::to_string(font->id) + " does not have");
          }
        }
      }
    }
  }
}

// Rejects any sprite or button that leads back to itself through the timelines it places. Open
// marks a symbol still on the walk's path; Done marks one whose descendants were all explored
// without a cycle.
void AnimateLibrary::checkNoSelfContainment() const {
  // An iterative depth-first walk over the timelines (sprites, and buttons through their
  // states), so a deep chain of nested symbols cannot exhaust the stack.
  auto children = [this](const AnimateSymbol& symbol) {
    std::vector<int> out;
    if (auto* sprite = dynamic_cast<const AnimateSpriteSymbol*>(&symbol)) placedSymbols(*sprite, out);
    if (auto* button = dynamic_cast<const AnimateButtonSymbol*>(&symbol)) {
      for (const auto& state : {button->upState, button->overState, button->downState, button->hitState}) {
        if (state) placedSymbols(*state, out);
      }
    }
    // Only timelines can lead back to a timeline.
    std::erase_if(out, [this](int id) {
      auto child = this->symbol(id);
      return !dynamic_cast<const AnimateSpriteSymbol*>(child.get()) &&
             !dynamic_cast<const AnimateButtonSymbol*>(child.get());
    });
    // Sorted and deduplicated, so a child placed many times is followed once per parent.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  enum class Mark { Open, Done };
  std::map<int, Mark> marks;
  struct Step {
    int id;
    std::vector<int> children;
    std::size_t next = 0;
  };
  for (const auto& [start, startSymbol] : symbols_) {
    // Symbols reached from an earlier start are skipped, so each symbol is expanded at most once
    // over the whole check.
    if (marks.count(start)) continue;
    std::vector<Step> stack;
    marks[start] = Mark::Open;
    stack.push_back({start, children(*startSymbol)});
    while (!stack.empty()) {
      // top is used only before the push below, since push_back may move the stack's elements.
      Step& top = stack.back();
      if (top.next == top.children.size()) {
        marks[top.id] = Mark::Done;
        stack.pop_back();
        continue;
      }
      // next advances before any push, so this child is not taken again when the walk returns to
      // this step.
      int child = top.children[top.next++];
      auto mark = marks.find(child);
      if (mark == marks.end()) {
        marks[child] = Mark::Open;
        stack.push_back({child, children(*symbol(child))});
      } else if (mark->second == Mark::Open) {
        throw runtime::Error("Symbol " + std::to_string(child) + " contains itself");
      }
    }
  }
}

std::shared_ptr<lime::graphics::Image> AnimateLibrary::getImage(const std::string& id) {
  std::string key = id;
  // A bitmap class name is turned into its picture path; any other id is used as given.
  if (auto name = bitmapClassNames_.find(id); name != bitmapClassNames_.end()) key = name->second;
  // The alpha merge is tried once per key, even when it fails; later calls go straight to the base
  // getImage.
  if (alphaChecked_.insert(key).second) {
    for (const auto& bitmap : bitmapSymbols_) {
      // Only the first bitmap with this path and an alpha picture is merged; paths without one
      // keep the picture as the base library gives it.
      if (bitmap->path != key || !bitmap->alpha) continue;
      auto picture = openfl::utils::AssetLibrary::getImage(key);
      auto alpha = openfl::utils::AssetLibrary::getImage(*bitmap->alpha);
      if (picture && alpha) {
        // A copy: the decoded picture may be shared with whoever asked for it before.
        auto merged = std::make_shared<lime::graphics::Image>(*picture);
        merged->transparent = true;
        // Only the overlap gets new alpha. A 100x50 picture with an 80x60 alpha picture updates x
        // below 80 and y below 50; other pixels keep theirs.
        const int width = std::min(merged->width, alpha->width);
        const int height = std::min(merged->height, alpha->height);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            // Four bytes per pixel with alpha at offset 3, taking channel 0 of the alpha picture.
            // Pixel (2, 1) in a width-10 picture is byte (10 + 2) * 4 + 3 = 51.
            merged->pixels[(std::size_t(y) * merged->width + x) * 4 + 3] = alpha->pixel(x, y)[0];
          }
        }
        // The merged picture replaces the cached one under key. The alpha picture's cache entry is
        // removed unless it shares the key.
        cachedImages[key] = merged;
        if (*bitmap->alpha != key) cachedImages.erase(*bitmap->alpha);
      }
      // The loop stops at the first matching bitmap whether or not both pictures were found.
      break;
    }
  }
  return openfl::utils::AssetLibrary::getImage(key);
}

std::shared_ptr<MovieClip> AnimateLibrary::getMovieClip(const std::string& name) {
  // An empty name asks for the root timeline, which is null when no sprite stood at the root
  // position.
  if (name.empty()) return root_ ? createMovieClip(root_) : nullptr;
  auto found = symbolsByClassName_.find(name);
  if (found == symbolsByClassName_.end()) return nullptr;
  // A class name belonging to a symbol other than a sprite gives null.
  auto sprite = std::dynamic_pointer_cast<const AnimateSpriteSymbol>(found->second);
  return sprite ? createMovieClip(std::move(sprite)) : nullptr;
}

std::shared_ptr<MovieClip> AnimateLibrary::createMovieClip(std::shared_ptr<const AnimateSpriteSymbol> sprite) {
  // shared_from_this needs shared_ptr ownership; the timeline holds the library, which keeps it
  // alive while its clips exist.
  auto self = std::static_pointer_cast<AnimateLibrary>(shared_from_this());
  auto clip = std::make_shared<MovieClip>(std::make_unique<AnimateTimeline>(std::move(self), sprite));
  clip->scale9Grid = sprite->scale9Grid;
  return clip;
}

std::shared_ptr<DisplayObject> AnimateLibrary::createDisplayObject(int id) {
  auto symbol = this->symbol(id);
  // Unknown ids, fonts and kinds not matched below give null.
  if (auto sprite = std::dynamic_pointer_cast<const AnimateSpriteSymbol>(symbol)) return createMovieClip(sprite);
  if (auto* button = dynamic_cast<const AnimateButtonSymbol*>(symbol.get())) {
    // A state the record left out becomes a null child of the button.
    auto state = [this](const std::shared_ptr<const AnimateSpriteSymbol>& sprite) -> std::shared_ptr<DisplayObject> {
      return sprite ? createMovieClip(sprite) : nullptr;
    };
    return std::make_shared<SimpleButton>(state(button->upState), state(button->overState), state(button->downState),
                                          state(button->hitState));
  }
  if (auto* bitmap = dynamic_cast<const AnimateBitmapSymbol*>(symbol.get())) {
    // A bitmap without a path, or whose picture cannot be had, still gives a Bitmap, with null
    // data.
    auto picture = bitmap->path ? getImage(*bitmap->path) : nullptr;
    return std::make_shared<Bitmap>(picture ? BitmapData::fromImage(picture) : nullptr, PixelSnapping::AUTO,
                                    bitmap->smooth);
  }
  if (auto* shape = dynamic_cast<const AnimateShapeSymbol*>(symbol.get())) {
    auto object = std::make_shared<Shape>();
    // The drawing is built once per shape id and reused for later objects of the same shape.
    object->graphics() = shapeDrawing(*shape);
    return object;
  }
  if (auto* text = dynamic_cast<const AnimateDynamicTextSymbol*>(symbol.get())) return createTextField(*text);
  if (auto* text = dynamic_cast<const AnimateStaticTextSymbol*>(symbol.get())) {
    const auto& drawing = staticTextDrawing(*text);
    // Built from the cached outline drawing and the character text collected with it.
    return std::make_shared<openfl::text::StaticText>(drawing.graphics, drawing.text);
  }
  return nullptr;
}

std::shared_ptr<DisplayObject> AnimateLibrary::createTextField(const AnimateDynamicTextSymbol& symbol) {
  using namespace openfl::text;
  auto field = std::make_shared<TextField>();
  // The rect is in pixels; its x and y become the field's text offset rather than its position.
  field->setWidth(symbol.rect.width);
  field->setHeight(symbol.rect.height);
  field->setTextOffset(symbol.rect.x, symbol.rect.y);
  field->setMultiline(symbol.multiline);
  field->setWordWrap(symbol.wordWrap);
  field->setDisplayAsPassword(symbol.password);
  field->selectable = symbol.selectable;
  // A border turns on the background too.
  if (symbol.border) field->border = field->background = true;
  if (symbol.input) field->setType(TextFieldType::INPUT);

  TextFormat format;
  if (symbol.color) format.color = *symbol.color;
  // Pixels rounded to the nearest whole number, halves up.
  format.size = std::floor(symbol.fontHeight.value_or(0) / 20 + 0.5);
  if (auto* font = dynamic_cast<const AnimateFontSymbol*>(this->symbol(symbol.fontID).get())) {
    // Turns twentieths of 1/1024 em into ems: an ascent of 18000 gives 18000 / 20 / 1024, about
    // 0.879.
    format.ascent = font->ascent / 20.0 / 1024;
    format.descent = font->descent / 20.0 / 1024;
  }
  auto choice = Font::chooseExportedFont(symbol.fontName, "swf.exporters.animate.AnimateDynamicTextSymbol");
  // The exported font's name wins over the record's own; embedFonts follows the same choice.
  format.font = choice.fontName ? choice.fontName : symbol.fontName;
  field->embedFonts = choice.embedFonts;
  // Margins, indent and leading apply only when align is present. An align other than the three
  // names leaves format.align as TextFormat set it.
  if (symbol.align) {
    if (*symbol.align == "center") format.align = TextFormatAlign::CENTER;
    if (*symbol.align == "right") format.align = TextFormatAlign::RIGHT;
    if (*symbol.align == "justify") format.align = TextFormatAlign::JUSTIFY;
    format.leftMargin = symbol.leftMargin;
    format.rightMargin = symbol.rightMargin;
    format.indent = symbol.indent;
    format.leading = symbol.leading;
  }
  // The default format is set before the text, so the text set below is laid out with it.
  field->setDefaultTextFormat(format);
  if (symbol.text) {
    if (symbol.html) {
      field->setHtmlText(*symbol.text);
    } else {
      field->setText(*symbol.text);
    }
  }
  return field;
}

const AnimateLibrary::StaticTextDrawing& AnimateLibrary::staticTextDrawing(const AnimateStaticTextSymbol& symbol) {
  // Built once per symbol id. The returned reference points at the shared_ptr's object, which
  // stays put when the cache grows.
  auto& cached = textDrawings_[symbol.id];
  if (cached) return *cached;
  auto drawing = std::make_shared<StaticTextDrawing>();
  Graphics& graphics = drawing->graphics;
  // The pen starts at the matrix translation; records with an offset move it relative to that
  // origin, not to the last pen position.
  const double originX = symbol.matrix ? symbol.matrix->tx : 0;
  const double originY = symbol.matrix ? symbol.matrix->ty : 0;
  double penX = originX;
  double penY = originY;
  // Alpha 0: glyphs drawn before any record gives a colour are invisible.
  std::uint32_t color = 0x00FFFFFF;  // invisible until a record gives a colour
  const AnimateFontSymbol* font = nullptr;
  for (const auto& record : symbol.records) {
    if (record.fontID) font = dynamic_cast<const AnimateFontSymbol*>(this->symbol(*record.fontID).get());
    if (record.offsetX) {
      // Twips to pixels: origin 10 with offsetX 200 puts the pen at 20.
      penX = originX + *record.offsetX / 20;
      penY = originY + *record.offsetY / 20;
    }
    if (record.color) color = *record.color;
    // The description's check makes sure a record with a font has glyphs and advances
    // and names only glyphs the font has.
    if (!font || !record.glyphs || !font->glyphs) continue;
    // Font height in twips over 20 gives pixels, and over 1024 per outline unit. 240 twips gives
    // 0.01171875, so a coordinate of 1024 lands 12 pixels from the pen.
    const double scale = record.fontHeight / 20 / 1024;
    for (std::size_t k = 0; k < record.glyphs->size(); ++k) {
      const auto glyph = std::size_t((*record.glyphs)[k]);
      // Characters are collected in glyph order as UTF-8; a glyph beyond the font's codes adds no
      // character.
      if (glyph < font->codes.size()) runtime::detail::appendUtf8(drawing->text, char32_t(font->codes[glyph]));
      // A glyph without an outline still adds its character and advances the pen, but draws
      // nothing.
      if (glyph < font->glyphs->size() && (*font->glyphs)[glyph]) {
        drawCommands(*(*font->glyphs)[glyph], graphics, {penX, penY, scale, color}, nullptr);
      }
      const auto& advances = *record.advances;
      // The pen advances by the record's advance in twips over 20, so 240 moves it 12 pixels. A
      // missing advance leaves the pen in place.
      if (k < advances.size()) penX += advances[k] / 20;
    }
  }
  cached = drawing;
  return *cached;
}

const Graphics& AnimateLibrary::shapeDrawing(const AnimateShapeSymbol& shape) {
  // Cached per shape id. Bitmap fills fetch pictures through getImage, so any alpha merge applies,
  // and the default placement keeps coordinates as written.
  auto& drawing = drawings_[shape.id];
  if (drawing) return *drawing;
  auto graphics = std::make_shared<Graphics>();
  auto bitmapOf = [this](int id) -> std::shared_ptr<BitmapData> {
    auto* bitmap = dynamic_cast<const AnimateBitmapSymbol*>(this->symbol(id).get());
    auto picture = bitmap && bitmap->path ? getImage(*bitmap->path) : nullptr;
    return picture ? BitmapData::fromImage(picture) : nullptr;
  };
  drawCommands(shape.commands, *graphics, {}, bitmapOf);
  drawing = graphics;
  return *drawing;
}

}  // namespace swf::exporters::animate
