/*
 * Checks how an AnimateLibrary turns a JSON description into typed symbols and how bundles in that
 * format load. The first group parses description text through parsedLibrary and inspects the
 * symbols, the maps keyed by id and class name, the root timeline and the display kit's
 * class-to-library registry. A malformed description must raise a given text and leave the library
 * empty. The AnimateLibraryLoad fixture writes zip bundles into a test directory and loads them
 * through the asset registry, or directly from a file or from bytes, settling the returned futures
 * before reading them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lime/graphics/Image.h"
#include "lime/utils/Assets.h"
#include "openfl/display/MovieClip.h"
#include "openfl/utils/Assets.h"
#include "openfl/utils/ClassLibraries.h"
#include "support/AnimateFixtures.h"
#include "support/Errors.h"
#include "support/RegistryFixtures.h"
#include "swf/exporters/animate/AnimateBitmapSymbol.h"
#include "swf/exporters/animate/AnimateButtonSymbol.h"
#include "swf/exporters/animate/AnimateDynamicTextSymbol.h"
#include "swf/exporters/animate/AnimateFontSymbol.h"
#include "swf/exporters/animate/AnimateLibrary.h"
#include "swf/exporters/animate/AnimateRecordReader.h"
#include "swf/exporters/animate/AnimateShapeSymbol.h"
#include "swf/exporters/animate/AnimateSpriteSymbol.h"
#include "swf/exporters/animate/AnimateStaticTextSymbol.h"

using namespace swf::exporters::animate;
using lime::utils::Assets;
using vesk::test::parsedLibrary;

namespace {

// Looks a symbol up by id and casts it to the expected record type, so a missing id and a record
// of another type both give null.
template <class T>
const T* symbolAs(const AnimateLibrary& library, int id) {
  return dynamic_cast<const T*>(library.symbol(id).get());
}

TEST(AnimateLibraryDescription, MapsSymbolsByIdClassNameAndPosition) {
  // Record 1 is null and is skipped. Types 7 and -1 name no symbol kind, so ids 11 and 12 are
  // dropped. The second record with id 10 replaces the first in the id map.
  auto library = parsedLibrary(R"({"version": 1, "frameRate": 24.5, "root": 3, "symbols": [
      {"id": 10, "className": "Pic", "path": "a.png"},
      null,
      {"type": 7, "id": 11},
      {"type": 5, "id": 40, "className": "Main", "frames": [{}]},
      {"type": -1, "id": 12},
      {"type": "5", "id": 13, "path": "b.png"},
      {"type": 5.9, "id": 14, "frames": []},
      {"type": 0, "id": 10, "path": "c.png"}]})");
  EXPECT_EQ(library->frameRate(), 24.5);
  ASSERT_TRUE(library->root());
  EXPECT_EQ(library->root()->id, 40);
  EXPECT_EQ(library->symbols().size(), 4u);  // 10 (replaced), 13, 14, 40
  ASSERT_TRUE(symbolAs<AnimateBitmapSymbol>(*library, 10));
  EXPECT_EQ(symbolAs<AnimateBitmapSymbol>(*library, 10)->path, "c.png");  // the later one wins
  EXPECT_TRUE(symbolAs<AnimateBitmapSymbol>(*library, 13));               // a text type reads as 0
  EXPECT_TRUE(symbolAs<AnimateSpriteSymbol>(*library, 14));               // 5.9 reads as 5
  EXPECT_FALSE(library->symbol(11));
  EXPECT_FALSE(library->symbol(12));
  // bitmapSymbols counts three because it keeps each bitmap record read, including the replaced id
  // 10. "Pic" still maps to a.png because the replacing record names no class.
  EXPECT_EQ(library->bitmapSymbols().size(), 3u);
  EXPECT_EQ(library->bitmapClassNames().at("Pic"), "a.png");
  EXPECT_EQ(library->symbolsByClassName().count("Main"), 1u);
  // The library answers to the name it was made under. The description text stays readable,
  // unchanged, as a text asset of that name.
  EXPECT_EQ(library->id(), "d.json");
  EXPECT_EQ(library->instanceID(), "d.json");
  EXPECT_EQ(library->getText("d.json").value_or(""), R"({"version": 1, "frameRate": 24.5, "root": 3, "symbols": [
      {"id": 10, "className": "Pic", "path": "a.png"},
      null,
      {"type": 7, "id": 11},
      {"type": 5, "id": 40, "className": "Main", "frames": [{}]},
      {"type": -1, "id": 12},
      {"type": "5", "id": 13, "path": "b.png"},
      {"type": 5.9, "id": 14, "frames": []},
      {"type": 0, "id": 10, "path": "c.png"}]})");
}

// Once parsedLibrary returns, each class name in the description resolves to its library, whether
// the symbol is a bitmap, a sprite or a button.
TEST(AnimateLibraryDescription, TheDisplayKitLearnsWhichLibraryEachClassBelongsTo) {
  using openfl::utils::ClassLibraries;
  auto first = parsedLibrary(R"({"symbols": [{"id": 1, "className": "Owned.Pic", "path": "a.png"},
      {"type": 5, "id": 2, "className": "Owned.Clip", "frames": []},
      {"type": 1, "id": 3, "className": "Shared.Button"}]})");
  EXPECT_EQ(ClassLibraries::libraryOf("Owned.Pic"), first);
  EXPECT_EQ(ClassLibraries::libraryOf("Owned.Clip"), first);
  EXPECT_EQ(ClassLibraries::libraryOf("Shared.Button"), first);
  EXPECT_EQ(ClassLibraries::libraryOf("Nobody"), nullptr);

  // A later library that names the same class takes it; the first keeps the rest.
  auto second = parsedLibrary(R"({"symbols": [{"type": 1, "id": 9, "className": "Shared.Button"}]})");
  EXPECT_EQ(ClassLibraries::libraryOf("Shared.Button"), second);
  EXPECT_EQ(ClassLibraries::libraryOf("Owned.Pic"), first);

  // After the test drops its last pointer to the second library, the class that library took
  // answers null. It does not fall back to the first library, so the registry neither keeps
  // libraries alive nor remembers earlier claimants.
  second.reset();
  EXPECT_EQ(ClassLibraries::libraryOf("Shared.Button"), nullptr) << "a library gone answers for nothing";
}

TEST(AnimateLibraryDescription, RootIsAPositionNotAnId) {
  // Root is an index into the "symbols" array. 1 picks id 7, the second record, and 1.8 truncates
  // to 1. A string reads as 0 and picks id 9. 7 is past the end and gives no root.
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"1", 7}, {"7", -1}, {"1.8", 7}, {"\"1\"", 0}};
  for (const auto& [root, expected] : cases) {
    SCOPED_TRACE(root);
    auto library =
        parsedLibrary(std::string(R"({"root": )") + root +
                      R"(, "symbols": [{"type": 5, "id": 9, "frames": []}, {"type": 5, "id": 7, "frames": []}]})");
    // -1 stands for no root, and an expected 0 means the first sprite, id 9.
    EXPECT_EQ(library->root() ? library->root()->id : -1, expected == 0 ? 9 : expected);
  }
  // With no "root" the index is 0, which here is a bitmap rather than a sprite, so there is no
  // root. A missing "frameRate" reads as 0.
  auto noSprite = parsedLibrary(R"({"symbols": [{"id": 1, "path": "x.png"}]})");
  EXPECT_FALSE(noSprite->root());
  EXPECT_EQ(noSprite->frameRate(), 0);
}

TEST(AnimateLibraryDescription, FramesAndFrameObjects) {
  // Lengths are in twips, a twentieth of a pixel. The scale9Grid [20, 40, 200, 100] becomes the
  // rectangle (1, 2, 10, 5). The translation 100.9 is truncated to 100 twips and reads as 5
  // pixels.
  auto library = parsedLibrary(R"({"symbols": [{"type": 5, "id": 1, "scale9Grid": [20, 40, 200, 100], "frames": [
      {"label": "a", "labels": ["b", "c"], "scriptSource": "stop();"},
      {"labels": ["b", "c"], "objects": [
        {"type": 1, "id": 3, "symbol": 4, "depth": 5.5, "clipDepth": 9, "name": "n",
         "matrix": [2, 0, 0, 2, 100.9, -40], "colorTransform": [20, 20, 20, 10, 0, 0, 0, 0],
         "filters": [[0, 1, 2, 3]], "visible": false, "blendMode": "screen", "cacheAsBitmap": true},
        null,
        {"blendMode": "Screen"}, {"blendMode": "none"}, {"filters": null, "visible": 1}]},
      {"objects": []}]}]})");
  auto* sprite = symbolAs<AnimateSpriteSymbol>(*library, 1);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->scale9Grid, openfl::geom::Rectangle(1, 2, 10, 5));
  ASSERT_EQ(sprite->frames.size(), 3u);
  // When a frame has both "label" and "labels", only the single "label" is kept.
  EXPECT_EQ(sprite->frames[0].labels, std::vector<std::string>{"a"});
  EXPECT_EQ(sprite->frames[0].scriptSource, "stop();");
  EXPECT_EQ(sprite->frames[1].labels, (std::vector<std::string>{"b", "c"}));
  // The null record is dropped, leaving four of the five entries, so every later index shifts down
  // by one.
  ASSERT_EQ(sprite->frames[1].objects.size(), 4u);
  const auto& o = sprite->frames[1].objects[0];
  EXPECT_EQ(o.type, 1);
  EXPECT_EQ(o.id, 3);
  EXPECT_EQ(o.symbol, 4);
  // The fractional depth 5.5 is truncated to 5.
  EXPECT_EQ(o.depth, 5);
  EXPECT_EQ(o.clipDepth, 9);
  EXPECT_EQ(o.name, "n");
  EXPECT_EQ(o.matrix, openfl::geom::Matrix(2, 0, 0, 2, 5, -2));
  // Colour-transform values are divided by 20, so multipliers of 20 read as 1 and a multiplier of
  // 10 reads as 0.5.
  EXPECT_EQ(o.colorTransform, openfl::geom::ColorTransform(1, 1, 1, 0.5));
  ASSERT_TRUE(o.filters);
  EXPECT_EQ(o.filters->size(), 1u);
  EXPECT_EQ(o.visible, false);
  EXPECT_EQ(o.blendMode, openfl::display::BlendMode::SCREEN);
  EXPECT_EQ(o.cacheAsBitmap, true);
  // With the null dropped, index 1 is the record whose blendMode is "Screen". The name must match
  // exactly, so the mode stays unset. Fields the record omits also stay unset rather than taking
  // identity values.
  const auto& defaults = sprite->frames[1].objects[1];
  EXPECT_EQ(defaults.type, 0);
  EXPECT_FALSE(defaults.blendMode);
  EXPECT_FALSE(defaults.matrix);
  EXPECT_FALSE(defaults.colorTransform);
  EXPECT_FALSE(defaults.filters);
  // Index 2 holds "none", which also gives no blend mode. Index 3 holds a null filter list and a
  // "visible" of 1.
  EXPECT_FALSE(sprite->frames[1].objects[2].blendMode);
  EXPECT_FALSE(sprite->frames[1].objects[3].visible);  // only true or false count
  EXPECT_TRUE(sprite->frames[2].objects.empty());
}

TEST(AnimateLibraryDescription, TextFontShapeAndButtonRecords) {
  // The description holds one record of each kind: 2 dynamic text, 3 font, 4 shape, 0 bitmap, 6
  // static text and 1 button.
  auto library = parsedLibrary(R"({"symbols": [
      {"type": 2, "id": 1, "rect": [-40, 20, 2000, 410], "fontHeight": 250, "color": 4294901760, "align": "left",
       "leftMargin": 210, "rightMargin": 30, "indent": -30, "leading": 45, "border": true, "selectable": true,
       "text": "<b>x</b>", "html": true, "fontName": "Arial", "fontID": 3},
      {"type": 2, "id": 2, "rect": [0, 0, 20, 20], "leftMargin": 200, "align": null},
      {"type": 3, "id": 3, "name": "F", "ascent": 20480, "descent": 4096, "codes": [65, 66],
       "advances": [1, 2], "glyphs": [[8, 0, 0], null]},
      {"type": 4, "id": 4, "commands": [1, 255, 1, 0, 5, null, 1, 1]},
      {"type": 0, "id": 5, "path": "p.png", "smooth": false, "alpha": "q.png"},
      {"type": 6, "id": 6, "matrix": [1, 0, 0, 1, 20, 40], "records": [
        {"fontID": 3, "offset": [10, 20.5], "color": 4278190080, "fontHeight": 400, "glyphs": [0, 1],
         "advances": [100, 200]}, {"fontHeight": 200, "glyphs": [1], "advances": [1]}]},
      {"type": 1, "id": 7, "className": "B", "upState": {"id": 70, "frames": [{}]}, "hitState": null}]})");
  auto* field = symbolAs<AnimateDynamicTextSymbol>(*library, 1);
  ASSERT_TRUE(field);
  // The rect [-40, 20, 2000, 410] in twips becomes (-2, 1, 100, 20.5). Margins, indent and leading
  // become whole pixels by truncation toward zero: 210 gives 10, 30 gives 1, -30 gives -1 and 45
  // gives 2.
  EXPECT_EQ(field->rect, openfl::geom::Rectangle(-2, 1, 100, 20.5));
  // fontHeight keeps its twips value on the symbol.
  EXPECT_EQ(field->fontHeight, 250);
  // The colour 0xFFFF0000 loses its top byte on a dynamic text symbol.
  EXPECT_EQ(field->color, 0xFF0000u);
  EXPECT_EQ(field->align, "left");
  EXPECT_EQ(field->leftMargin, 10);
  EXPECT_EQ(field->rightMargin, 1);
  EXPECT_EQ(field->indent, -1);
  EXPECT_EQ(field->leading, 2);
  EXPECT_TRUE(field->border);
  EXPECT_TRUE(field->selectable);
  EXPECT_TRUE(field->html);
  EXPECT_FALSE(field->input);
  EXPECT_EQ(field->fontID, 3);
  // With "align" null and no "color" given, both stay unset.
  EXPECT_FALSE(symbolAs<AnimateDynamicTextSymbol>(*library, 2)->align);
  EXPECT_FALSE(symbolAs<AnimateDynamicTextSymbol>(*library, 2)->color);

  auto* font = symbolAs<AnimateFontSymbol>(*library, 3);
  // The glyph list is optional. Each entry is a command list, or null where the description gives
  // null, as for the second glyph.
  ASSERT_TRUE(font && font->glyphs);
  EXPECT_EQ(font->codes, (std::vector<int>{65, 66}));
  EXPECT_EQ(font->ascent, 20480);
  ASSERT_EQ(font->glyphs->size(), 2u);
  EXPECT_EQ((*font->glyphs)[0]->size(), 1u);
  EXPECT_FALSE((*font->glyphs)[1]);

  EXPECT_EQ(symbolAs<AnimateShapeSymbol>(*library, 4)->commands.size(), 2u);  // a fill, then a bitmap fill of 5
  auto* bitmap = symbolAs<AnimateBitmapSymbol>(*library, 5);
  // "alpha" names a second picture file for the bitmap. With no className, that field stays unset.
  EXPECT_FALSE(bitmap->smooth);
  EXPECT_EQ(bitmap->alpha, "q.png");
  EXPECT_FALSE(bitmap->className);

  auto* text = symbolAs<AnimateStaticTextSymbol>(*library, 6);
  ASSERT_EQ(text->records.size(), 2u);
  // The record offset [10, 20.5] is truncated but not divided by 20, so offsetY is 20.
  EXPECT_EQ(text->records[0].offsetY, 20);
  // Static text record colours keep all four bytes, unlike the dynamic text colour.
  EXPECT_EQ(text->records[0].color, 0xFF000000u);
  // The second record gives no fontID, so it stays unset.
  EXPECT_FALSE(text->records[1].fontID);

  auto* button = symbolAs<AnimateButtonSymbol>(*library, 7);
  // A button state is a sprite embedded in the button record and is read with its own id, 70.
  ASSERT_TRUE(button && button->upState);
  EXPECT_EQ(button->upState->id, 70);
  EXPECT_FALSE(button->hitState);
  EXPECT_FALSE(button->overState);
  EXPECT_FALSE(library->symbol(70));  // embedded sprites are not in the maps
  EXPECT_EQ(library->symbolsByClassName().count("B"), 1u);
}

TEST(AnimateLibraryDescription, MalformedDescriptionsRaiseWithWhatIsWrong) {
  // An upState sprite without frames is reported by its own id, 9. A font with an empty glyph list
  // has no glyph 1, and one with no list has no glyph 0. The cycle check follows sprites, button
  // states and every frame: 1 contains 2, whose downState contains 3, whose second frame contains
  // 1.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"symbols": [)", "Invalid char 0 at position 13"},
      {R"({"frameRate": 30})", "Library description has no \"symbols\" array"},
      {R"({"symbols": [{"type": 5, "id": 4}]})", "Sprite symbol 4 has no \"frames\" array"},
      {R"({"symbols": [{"type": 1, "id": 8, "upState": {"id": 9}}]})", "Sprite symbol 9 has no \"frames\" array"},
      {R"({"symbols": [{"type": 2, "id": 3}]})", "Dynamic text symbol 3 has no \"rect\""},
      {R"({"symbols": [{"type": 6, "id": 6, "records": [{}]}]})", "Static text symbol 6 has records but no \"matrix\""},
      {R"({"symbols": [{"type": 3, "id": 1, "glyphs": []},
          {"type": 6, "id": 6, "matrix": [], "records": [{"fontID": 1, "glyphs": []}]}]})",
       "Static text symbol 6 has a text record with a font but no \"glyphs\" or \"advances\""},
      {R"({"symbols": [{"type": 3, "id": 1, "glyphs": [[]]},
          {"type": 6, "id": 6, "matrix": [], "records": [{"fontID": 1, "glyphs": [0, 1], "advances": [0, 0]}]}]})",
       "Static text symbol 6 uses glyph 1, which font 1 does not have"},
      {R"({"symbols": [{"type": 3, "id": 1},
          {"type": 6, "id": 6, "matrix": [], "records": [{"fontID": 1, "glyphs": [0], "advances": [0]}]}]})",
       "Static text symbol 6 uses glyph 0, which font 1 does not have"},
      {R"({"symbols": [{"type": 4, "id": 2, "commands": [0, 9, null, 0, 0]}, {"type": 5, "id": 9, "frames": []}]})",
       "Shape symbol 2 fills with bitmap 9, which is no bitmap symbol"},
      {R"({"symbols": [{"type": 5, "id": 1, "frames": [{"objects": [{"symbol": 1}]}]}]})", "Symbol 1 contains itself"},
      {R"({"symbols": [{"type": 5, "id": 1, "frames": [{"objects": [{"symbol": 2}]}]},
          {"type": 1, "id": 2, "downState": {"frames": [{"objects": [{"symbol": 3}]}]}},
          {"type": 5, "id": 3, "frames": [{}, {"objects": [{"symbol": 1}]}]}]})",
       "Symbol 1 contains itself"},
      {R"({"symbols": [{"type": 5, "id": 1, "frames": [{"objects": [{"matrix": [1e300, 0, 0, 1, 0, 0]}]}]}]})",
       "Sprite symbol 1 matrix is out of range: 1e+300"},
      {R"({"symbols": [{"type": 2, "id": 3, "rect": [0, 0, 1e999, 1]}]})",
       "Dynamic text symbol 3 rect is not a finite number"},
  };
  for (const auto& [description, text] : cases) {
    SCOPED_TRACE(description);
    // The library is built empty under the name d.json and then fed the description, so the checks
    // below see only what the failed parse left. It must hold no symbols and no root.
    auto library = std::make_shared<AnimateLibrary>(std::vector<runtime::Dynamic>{"d.json"});
    EXPECT_EQ(errorOf([&] { library->parseDescription(description); }), text);
    EXPECT_TRUE(library->symbols().empty());
    EXPECT_FALSE(library->root());
  }
}

TEST(AnimateLibraryDescription, ATimelineOfMoreFramesThanTheFormatHoldsIsRefused) {
  std::string frames = "{}";
  // The loop adds kMaxFrames frames after the first, one past the limit, which the message gives
  // as 65536 against 65535.
  for (std::size_t i = 1; i <= AnimateRecordReader::kMaxFrames; ++i) frames += ",{}";
  EXPECT_EQ(errorOf([&] { parsedLibrary(R"({"symbols": [{"type": 5, "id": 2, "frames": [)" + frames + "]}]}"); }),
            "Sprite symbol 2 has 65536 frames; a timeline holds at most 65535");
  // One fewer is a timeline.
  frames.resize(frames.size() - 3);
  // Dropping the last ",{}" leaves exactly kMaxFrames frames, which parse.
  EXPECT_EQ(symbolAs<AnimateSpriteSymbol>(
                *parsedLibrary(R"({"symbols": [{"type": 5, "id": 2, "frames": [)" + frames + "]}]}"), 2)
                ->frames.size(),
            AnimateRecordReader::kMaxFrames);
}

// Bundles loaded through the registry and on their own.
class AnimateLibraryLoad : public registrytest::RegistryTest {
 protected:
  // Writes the fixture bundle into the test directory as lib/stored.zip or lib/vesk.zip and
  // returns the path. The flag is passed on to writeAnimateFixture, and the registry test traces
  // the two forms as stored and deflate.
  std::string fixtureBundle(bool stored = false) {
    std::string out = dir / (stored ? "lib/stored.zip" : "lib/vesk.zip");
    vesk::test::writeAnimateFixture(out, stored);
    return out;
  }
};

TEST_F(AnimateLibraryLoad, TheRegistryMakesAnAnimateLibraryFromTheBundle) {
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored" : "deflate");
    reset();
    Assets::bundlePaths["vesk"] = fixtureBundle(stored);
    // The cast is null if the registry opened the bundle as some other library type.
    auto library = std::dynamic_pointer_cast<AnimateLibrary>(loaded(Assets::loadLibrary("vesk")));
    ASSERT_TRUE(library);
    EXPECT_EQ(library->id(), "vesk.json");
    EXPECT_EQ(library->frameRate(), 10);
    ASSERT_TRUE(library->root());
    EXPECT_EQ(library->root()->id, 9);
    EXPECT_EQ(library->root()->frames.size(), 10u);
    EXPECT_EQ(library->symbols().size(), 9u);
    EXPECT_TRUE(library->isLoaded());

    // The display kit's lookups reach its timelines by "library:class name".
    auto root = openfl::utils::Assets::getMovieClip("vesk:");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->totalFrames(), 10);
    EXPECT_EQ(openfl::utils::Assets::getMovieClip("vesk:Inner")->totalFrames(), 3);
    EXPECT_EQ(errorOf([] { openfl::utils::Assets::getMovieClip("vesk:Pic"); }),
              "[openfl.utils.Assets] ERROR: There is no MovieClip asset with an ID of \"vesk:Pic\"");
  }
}

TEST_F(AnimateLibraryLoad, TheAlphaPictureIsMergedOnceOnFirstUse) {
  Assets::bundlePaths["vesk"] = fixtureBundle();
  auto library = std::dynamic_pointer_cast<AnimateLibrary>(loaded(Assets::loadLibrary("vesk")));
  ASSERT_TRUE(library);
  // getImage takes a class name as well as a path.
  auto picture = library->getImage("Pic");  // by class name
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->transparent);
  // i runs over (0,0), (1,0), (0,1) and (1,1). The alphas at those pixels come from the merged
  // alpha picture.
  const int alphas[] = {255, 128, 0, 64};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(picture->pixel(i % 2, i / 2)[3], alphas[i]);
  }
  EXPECT_EQ(picture->pixel(1, 0)[1], 255);           // the colours stay
  EXPECT_EQ(library->getImage("pic.png"), picture);  // merged once: the same picture again
  EXPECT_FALSE(library->getImage("pic_alpha.png"));  // dropped from the store
  auto plain = library->getImage("plain.png");
  ASSERT_TRUE(plain);
  // A bitmap without an alpha picture stays fully opaque.
  EXPECT_EQ(plain->pixel(0, 0)[3], 255);
}

TEST_F(AnimateLibraryLoad, MalformedDescriptionsFailTheLoadWithTheirText) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"symbols\": [{\"type\": 2}]}", "Dynamic text symbol 0 has no \"rect\""},
      {"not json", "Invalid char 110 at position 0"},
  };
  for (const auto& [description, text] : cases) {
    SCOPED_TRACE(description);
    reset();
    std::string source = dir.write("d.json", description);
    // Each bundle holds only the malformed description, so the load fails with the parser's text.
    // The first case's record has no id, so its message names symbol 0.
    registrytest::writeBundle(dir / "lib/bad.zip", {"--animate", "d.json", "d.json=" + source});
    Assets::bundlePaths["bad"] = dir / "lib/bad.zip";
    EXPECT_EQ(failure(Assets::loadLibrary("bad")), text);
  }
}

// loadFromFile gives a future that is complete once settled. A bundle of other content is refused
// with its own text. Bytes that are not a zip at all are already in error without settling.
TEST_F(AnimateLibraryLoad, LoadFromFileAndBytesOpenOnlyAnimateBundles) {
  std::string animate = fixtureBundle();
  auto fromFile = AnimateLibrary::loadFromFile(animate);
  settle(fromFile);
  ASSERT_TRUE(fromFile.isComplete());
  EXPECT_EQ(fromFile.value()->root()->id, 9);

  std::string text = dir.write("a.txt", "plain");
  registrytest::writeBundle(dir / "lib/plain.zip", {"a.txt=" + text});
  auto bytes = lime::utils::readFile(dir / "lib/plain.zip");
  ASSERT_TRUE(bytes);
  auto fromBytes = AnimateLibrary::loadFromBytes(*bytes);
  settle(fromBytes);
  ASSERT_TRUE(fromBytes.isError());
  EXPECT_EQ(fromBytes.error().toString(), "Bundle is not an AnimateLibrary");

  auto broken = AnimateLibrary::loadFromBytes(lime::utils::Bytes{'P', 'K', 9, 9});
  ASSERT_TRUE(broken.isError());
  EXPECT_EQ(broken.error().toString(), "Invalid Zip Data");
}

}  // namespace
