#pragma once
// The library of an Animate bundle: the library description parsed into symbols,
// shared read-only by every display object made from them, and the bundle's pictures
// with their alpha pictures merged on first use.
//
// Made by the registry from a bundle whose manifest names
// "swf.exporters.animate.AnimateLibrary", with the manifest's libraryArgs: the asset id
// of the description, then the instance id (absent or null: the same). Its load parses
// the description, then runs the base load; a description that cannot be read or is
// malformed fails the load with the error's text.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lime/app/Future.h"
#include "lime/utils/Bytes.h"
#include "openfl/utils/AssetLibrary.h"
#include "runtime/Dynamic.h"

namespace openfl::display {
class DisplayObject;
class Graphics;
class MovieClip;
}  // namespace openfl::display

namespace swf::exporters::animate {

class AnimateBitmapSymbol;
class AnimateDynamicTextSymbol;
class AnimateShapeSymbol;
class AnimateStaticTextSymbol;
class AnimateSpriteSymbol;
class AnimateSymbol;

class AnimateLibrary : public openfl::utils::AssetLibrary {
 public:
  static constexpr const char* className = "swf.exporters.animate.AnimateLibrary";
  using AnimateFuture = lime::app::Future<std::shared_ptr<AnimateLibrary>>;

  explicit AnimateLibrary(const std::vector<runtime::Dynamic>& libraryArgs);
  ~AnimateLibrary() override;

  // Makes the class known to the registry under its dotted name. Safe to call again.
  static void registerType();

  // Opens a bundle without the registry and loads its library; fails with "Bundle is
  // not an AnimateLibrary" when the bundle's manifest makes a library of another kind.
  static AnimateFuture loadFromFile(const std::string& path);
  static AnimateFuture loadFromBytes(const lime::utils::Bytes& bytes);

  LoadFuture load() override;
  // An asset id, or a bitmap symbol's class name (taken as its "path"); the first
  // request of an id merges the alpha picture of the first bitmap that names it.
  std::shared_ptr<lime::graphics::Image> getImage(const std::string& id) override;

  // Reads a description text into this library (see load). Raises on malformed input.
  void parseDescription(std::string_view text);
  // Builds the symbols from a description already read as JSON. Raises on malformed input.
  void buildFromDescription(const runtime::Dynamic& description);

  double frameRate() const { return frameRate_; }
  // The sprite at the description's "root" position, or null.
  const std::shared_ptr<const AnimateSpriteSymbol>& root() const { return root_; }
  const std::map<int, std::shared_ptr<const AnimateSymbol>>& symbols() const { return symbols_; }
  const std::map<std::string, std::shared_ptr<const AnimateSymbol>, std::less<>>& symbolsByClassName() const {
    return symbolsByClassName_;
  }
  const std::vector<std::shared_ptr<const AnimateBitmapSymbol>>& bitmapSymbols() const { return bitmapSymbols_; }
  const std::map<std::string, std::string, std::less<>>& bitmapClassNames() const { return bitmapClassNames_; }
  // The description's asset id.
  const std::string& id() const { return id_; }
  const std::string& instanceID() const { return instanceID_; }

  // The symbol of that id, or null.
  std::shared_ptr<const AnimateSymbol> symbol(int id) const;

  // A new movie clip of the root timeline for the empty name, of the sprite registered
  // under a class name otherwise; null for anything else.
  std::shared_ptr<openfl::display::MovieClip> getMovieClip(const std::string& name) override;
  // A new display object of the symbol of that id; null when there is no such symbol or
  // it makes none (a font).
  std::shared_ptr<openfl::display::DisplayObject> createDisplayObject(int id);
  // A new movie clip playing the sprite's frames.
  std::shared_ptr<openfl::display::MovieClip> createMovieClip(std::shared_ptr<const AnimateSpriteSymbol> sprite);

 private:
  // Checks what needs the whole symbol map: fonts and glyphs of static texts, bitmaps
  // of bitmap fills, and timelines that would contain themselves.
  void checkReferences() const;
  void checkNoSelfContainment() const;

  std::string id_;
  std::string instanceID_;
  bool parsed_ = false;
  double frameRate_ = 0;
  std::shared_ptr<const AnimateSpriteSymbol> root_;
  std::map<int, std::shared_ptr<const AnimateSymbol>> symbols_;
  std::map<std::string, std::shared_ptr<const AnimateSymbol>, std::less<>> symbolsByClassName_;
  std::vector<std::shared_ptr<const AnimateBitmapSymbol>> bitmapSymbols_;
  std::map<std::string, std::string, std::less<>> bitmapClassNames_;
  // A shape's drawing, replayed from its commands for the first object made from it
  // and copied for every later one.
  const openfl::display::Graphics& shapeDrawing(const AnimateShapeSymbol& shape);

  // A static text's drawing and characters, made for the first object made from it.
  struct StaticTextDrawing;
  const StaticTextDrawing& staticTextDrawing(const AnimateStaticTextSymbol& text);
  std::shared_ptr<openfl::display::DisplayObject> createTextField(const AnimateDynamicTextSymbol& symbol);

  std::map<int, std::shared_ptr<const openfl::display::Graphics>> drawings_;
  std::map<int, std::shared_ptr<const StaticTextDrawing>> textDrawings_;
  // Picture ids whose alpha merge has been decided.
  std::set<std::string, std::less<>> alphaChecked_;
};

}  // namespace swf::exporters::animate
