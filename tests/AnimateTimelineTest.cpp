/*
 * Checks that library movie clips put, move, mask and take away their children as their frame
 * records say, whether the playhead steps forward, skips frames or jumps back. Each test gets a
 * library, either from the fixture bundle or from inline JSON through parsedLibrary, and takes the
 * root clip with getMovieClip(""). It moves the playhead with gotoAndStop and compares the clip's
 * children, written out by shown(), with an expected line. shown() gets each child's depth through
 * depthIn, which asks the clip's AnimateTimeline, so a child with no timeline depth prints as
 * "code".
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "lime/utils/Assets.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Shape.h"
#include "openfl/filters/BlurFilter.h"
#include "runtime/Dynamic.h"
#include "support/AnimateFixtures.h"
#include "support/RegistryFixtures.h"
#include "swf/exporters/animate/AnimateLibrary.h"
#include "swf/exporters/animate/AnimateTimeline.h"

using namespace swf::exporters::animate;
using openfl::display::DisplayObject;
using openfl::display::MovieClip;
using vesk::test::parsedLibrary;

namespace {

// Gives no depth when the clip's timeline is not an AnimateTimeline, because the dynamic_cast then
// yields null. Otherwise it gives whatever depthOf reports, which is empty for children that no
// frame record placed.
std::optional<int> depthIn(const MovieClip& clip, const DisplayObject& object) {
  auto* timeline = dynamic_cast<const AnimateTimeline*>(clip.timeline());
  return timeline ? timeline->depthOf(object) : std::nullopt;
}

// The clip's children, back to front: name@depth, then what differs from the defaults
// (x, alpha, hidden, blend mode, filters, the mask's depth).
std::string shown(const MovieClip& clip) {
  // An empty clip gives an empty string, which the tests expect after every child has been
  // removed.
  std::string out;
  for (const auto& child : clip.children()) {
    if (!out.empty()) out += " | ";
    auto depth = depthIn(clip, *child);
    // A child named box at depth 1 prints as "box@1". An unnamed child at depth 5 prints as "@5",
    // and a child added by addChild prints as "code@code".
    out += child->name + "@" + (depth ? std::to_string(*depth) : "code");
    // Only values that differ from the defaults are added, so an object placed with an identity
    // matrix and colour shows as just name@depth.
    if (child->x() != 0) out += " x=" + runtime::formatFloat(child->x());
    if (child->alpha() != 1) out += " a=" + runtime::formatFloat(child->alpha());
    if (!child->visible) out += " hidden";
    if (child->blendMode != openfl::display::BlendMode::NORMAL)
      out += " " + std::string(blendModeName(child->blendMode));
    if (!child->filters.empty()) out += " filters=" + std::to_string(child->filters.size());
    if (child->mask) {
      auto maskDepth = depthIn(clip, *child->mask);
      // A mask that has no timeline depth prints as "mask=?".
      out += " mask=" + (maskDepth ? std::to_string(*maskDepth) : std::string("?"));
    }
  }
  return out;
}

// Gives the first test its scratch directory dir and the loaded helper, both inherited from
// RegistryTest.
class AnimateTimelineFixture : public registrytest::RegistryTest {};

// The fixture bundle's root timeline (see tools/animate_fixture.py), visited in an
// order that steps forward, skips frames and jumps back; each visit shows what the
// frames say up to there.
TEST_F(AnimateTimelineFixture, TheRootTimelineShowsWhatItsFramesSay) {
  // Writes the fixture zip into the test's directory, then registers it under the name "vesk" so
  // that loadLibrary can find it.
  std::string bundle = dir / "lib/vesk.zip";
  vesk::test::writeAnimateFixture(bundle);
  lime::utils::Assets::bundlePaths["vesk"] = bundle;
  // The cast is null if the loaded library is not an AnimateLibrary, and the ASSERT that follows
  // then stops the test.
  auto library = std::dynamic_pointer_cast<AnimateLibrary>(loaded(lime::utils::Assets::loadLibrary("vesk")));
  ASSERT_TRUE(library);
  auto clip = library->getMovieClip("");
  ASSERT_TRUE(clip);
  // The root timeline has ten frames, and a new clip starts out playing.
  EXPECT_EQ(clip->totalFrames(), 10);
  EXPECT_TRUE(clip->isPlaying());

  // The layouts of frames 1, 3, 5, 7 and 8 are named so that the later jumps can expect them
  // unchanged.
  const std::string frame1 = "box@1 x=10 | mask@2 | inner@3 mask=2 | @5 a=0.5";
  const std::string frame3 = "box@1 x=20 | mask@2 | inner@3 mask=2 | @5 a=0.5 | btn@6 | field@7 | @8";
  const std::string frame5 = "box@1 x=20 | mask@2 | again@3 mask=2 | @5 a=0.5 screen filters=1 | btn@6 | field@7 | @8";
  const std::string frame7 = "box@1 x=20 hidden | again@3 | @5 a=0.5 screen filters=1 | btn@6 | field@7 | @8";
  const std::string frame8 = "again@3 | @5 a=0.5 screen filters=1 | btn@6 | field@7 | @8";
  const std::pair<int, std::string> visits[] = {
      {1, frame1},
      {2, "box@1 x=20 | mask@2 | inner@3 mask=2 | @5 a=0.5"},
      {3, frame3},
      {4, "box@1 x=20 | mask@2 | inner@3 mask=2 | @5 a=0.5 screen filters=1 | btn@6 | field@7 | @8"},
      {5, frame5},
      {6, "box@1 x=20 | again@3 | @5 a=0.5 screen filters=1 | btn@6 | field@7 | @8"},
      {7, frame7},
      {8, frame8},
      // Back: replayed from frame 1, the box and the bitmap take their placing records again
      // (matrix, colour, filters); visibility and blend mode are set only where a record
      // gives them, so they keep their later values.
      {3, "box@1 x=20 hidden | mask@2 | inner@3 mask=2 | @5 a=0.5 screen | btn@6 | field@7 | @8"},
      {8, frame8},  // skipped ahead
      {1, "box@1 x=10 hidden | mask@2 | inner@3 mask=2 | @5 a=0.5 screen"},
      {10, frame8},
      {7, frame7},
      {5, "box@1 x=20 hidden | mask@2 | again@3 mask=2 | @5 a=0.5 screen filters=1 | btn@6 | field@7 | @8"},
  };
  // gotoAndStop both moves the playhead and stops it, so each visit checks the state at exactly
  // that frame.
  for (const auto& [frame, expected] : visits) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    clip->gotoAndStop(frame);
    EXPECT_EQ(clip->currentFrame(), frame);
    EXPECT_EQ(shown(*clip), expected);
  }
  // Frame 4 carries the label "stop" itself, so currentFrameLabel and currentLabel agree there.
  clip->gotoAndStop(4);
  EXPECT_EQ(clip->currentFrameLabel(), "stop");
  EXPECT_EQ(clip->currentLabel(), "stop");
  // At frame 10 currentLabel reports "loop".
  clip->gotoAndStop(10);
  EXPECT_EQ(clip->currentLabel(), "loop");

  // Another clip of the same symbol has its own objects and playhead.
  auto second = library->getMovieClip("");
  // The second clip starts at frame 1, although the first clip was left on frame 10.
  EXPECT_EQ(second->currentFrame(), 1);
  EXPECT_EQ(shown(*second), frame1);
  // The first children of the two clips are different objects, so moving one clip's children never
  // shows in the other clip.
  EXPECT_NE(second->getChildAt(0), clip->getChildAt(0));
  // getMovieClip takes a symbol's class name. A bitmap's class name gives no clip, and so does an
  // unknown name.
  EXPECT_TRUE(library->getMovieClip("Inner"));
  EXPECT_FALSE(library->getMovieClip("Pic"));  // a bitmap's class name
  EXPECT_FALSE(library->getMovieClip("Nothing"));
}

// Records without a type place an object, type 1 changes a placed object and type 2 removes it.
// The matrix translation of 20 reads back as x=1 and 100 as x=5. A colour transform whose alpha
// term is 10 against a multiplier of 20 gives a=0.5.
TEST(AnimateTimeline, APlacementLivesFromItsPlaceToItsRemoval) {
  // p1 placed on 1 (x 1), moved on 5 (x 5), removed on 9.
  auto library = parsedLibrary(R"({"symbols": [{"type": 4, "id": 1, "commands": []}, {"type": 5, "id": 2, "frames": [
      {"objects": [{"id": 1, "symbol": 1, "depth": 1, "name": "p", "matrix": [1, 0, 0, 1, 20, 0],
                    "colorTransform": [20, 20, 20, 10, 0, 0, 0, 0]}]},
      {}, {}, {},
      {"objects": [{"type": 1, "id": 1, "matrix": [1, 0, 0, 1, 100, 0], "colorTransform": [20, 20, 20, 20, 0, 0, 0, 0],
                    "visible": false}]},
      {}, {}, {},
      {"objects": [{"type": 2, "id": 1}]}, {}]}], "root": 1})");
  // The symbol has ten frames. The trailing empty frame lets the test visit frame 10, after the
  // removal on frame 9.
  auto clip = library->getMovieClip("");
  const std::pair<int, const char*> visits[] = {
      {1, "p@1 x=1 a=0.5"},
      {4, "p@1 x=1 a=0.5"},
      {5, "p@1 x=5 hidden"},
      {8, "p@1 x=5 hidden"},
      {9, ""},
      {3, "p@1 x=1 a=0.5 hidden"},  // the placing record's matrix and colour again; it gives no "visible"
      {10, ""},
      {1, "p@1 x=1 a=0.5 hidden"},
  };
  // The plain frame number is enough for SCOPED_TRACE to name a failing visit.
  for (const auto& [frame, expected] : visits) {
    SCOPED_TRACE(frame);
    clip->gotoAndStop(frame);
    EXPECT_EQ(shown(*clip), expected);
  }
}

// Object a is removed on frame 2 and b is placed from the same symbol at the same depth, so the
// timeline gives b the object that a had. Frame 3 places symbol 99, which the library does not
// hold.
TEST(AnimateTimeline, PlacementsOfOneSymbolAtOneDepthShareTheirObject) {
  auto library = parsedLibrary(R"({"symbols": [{"type": 4, "id": 1, "commands": []}, {"type": 5, "id": 2, "frames": [
      {"objects": [{"id": 1, "symbol": 1, "depth": 2, "name": "a"}, {"id": 3, "symbol": 1, "depth": 3, "name": "c"}]},
      {"objects": [{"type": 2, "id": 1}, {"id": 2, "symbol": 1, "depth": 2, "name": "b"}]},
      {"objects": [{"id": 4, "symbol": 99, "depth": 5}, {"type": 1, "id": 4, "name": "ghost"}]}]}], "root": 1})");
  auto clip = library->getMovieClip("");
  // Index 0 is a, the lowest depth.
  auto first = clip->getChildAt(0);
  clip->gotoAndStop(2);
  EXPECT_EQ(shown(*clip), "b@2 | c@3");
  // The object keeps its identity and only takes the new name.
  EXPECT_EQ(clip->getChildAt(0), first);  // the same object, renamed
  clip->gotoAndStop(3);
  EXPECT_EQ(shown(*clip), "b@2 | c@3");  // symbol 99 makes nothing; its records are skipped
}

// Mask m sits at depth 1 with clipDepth 3, so it masks the depths above it up to 3. That is two
// and three, but not four, and not zero below it.
TEST(AnimateTimeline, MasksCoverTheDepthsUpToTheirClipDepth) {
  auto library = parsedLibrary(R"({"symbols": [{"type": 4, "id": 1, "commands": []}, {"type": 5, "id": 2, "frames": [
      {"objects": [{"id": 1, "symbol": 1, "depth": 1, "clipDepth": 3, "name": "m"},
                   {"id": 2, "symbol": 1, "depth": 2, "name": "two"}, {"id": 3, "symbol": 1, "depth": 3, "name": "three"},
                   {"id": 4, "symbol": 1, "depth": 4, "name": "four"}, {"id": 5, "symbol": 1, "depth": 0, "name": "zero"}]},
      {"objects": [{"type": 2, "id": 1}]}]}], "root": 1})");
  auto clip = library->getMovieClip("");
  // The depth 0 object sits first, behind the mask.
  EXPECT_EQ(shown(*clip), "zero@0 | m@1 | two@2 mask=1 | three@3 mask=1 | four@4");
  clip->gotoAndStop(2);
  EXPECT_EQ(shown(*clip), "zero@0 | two@2 | three@3 | four@4");  // the masks go with the mask
}

// five is placed on frame 1 and one on frame 2. A Shape added with addChild has no timeline depth.
TEST(AnimateTimeline, ChildrenAddedByCodeStayAboveTheTimelines) {
  auto library = parsedLibrary(R"({"symbols": [{"type": 4, "id": 1, "commands": []}, {"type": 5, "id": 2, "frames": [
      {"objects": [{"id": 1, "symbol": 1, "depth": 5, "name": "five"}]},
      {"objects": [{"id": 2, "symbol": 1, "depth": 1, "name": "one"}]}]}], "root": 1})");
  auto clip = library->getMovieClip("");
  auto added = std::make_shared<openfl::display::Shape>();
  added->name = "code";
  clip->addChild(added);
  clip->gotoAndStop(2);
  // one, at depth 1, goes below five, and the code-added child stays last.
  EXPECT_EQ(shown(*clip), "one@1 | five@5 | code@code");
  clip->gotoAndStop(1);
  // Going back to frame 1 takes away one, which frame 1 never placed, and leaves the code-added
  // child alone.
  EXPECT_EQ(shown(*clip), "five@5 | code@code");
}

// kid is a clip of the three-frame symbol 2. s gets half alpha on frame 2, both are removed on
// frame 3, and s is placed again on frame 4.
TEST(AnimateTimeline, ARemovedClipStartsOverPlayingAndARePlaceResetsItsColour) {
  auto library = parsedLibrary(R"({"symbols": [{"type": 4, "id": 1, "commands": []},
      {"type": 5, "id": 2, "frames": [{}, {}, {}]},
      {"type": 5, "id": 3, "frames": [
        {"objects": [{"id": 1, "symbol": 2, "depth": 1, "name": "kid"}, {"id": 2, "symbol": 1, "depth": 2, "name": "s"}]},
        {"objects": [{"type": 1, "id": 2, "colorTransform": [20, 20, 20, 10, 0, 0, 0, 0]}]},
        {"objects": [{"type": 2, "id": 1}, {"type": 2, "id": 2}]},
        {"objects": [{"id": 2, "symbol": 1, "depth": 2}]}]}], "root": 2})");
  auto clip = library->getMovieClip("");
  // The cast is null unless the child at index 0 is a MovieClip, and the ASSERT guards the calls
  // on kid that follow.
  auto kid = std::dynamic_pointer_cast<MovieClip>(clip->getChildAt(0));
  ASSERT_TRUE(kid);
  // Stops kid on its last frame so that the reset after its removal can be seen.
  kid->gotoAndStop(3);
  clip->gotoAndStop(2);
  EXPECT_EQ(shown(*clip), "kid@1 | s@2 a=0.5");
  clip->gotoAndStop(3);
  EXPECT_EQ(shown(*clip), "");
  // Once removed, kid is back on its first frame and playing.
  EXPECT_EQ(kid->currentFrame(), 1);
  EXPECT_TRUE(kid->isPlaying());
  clip->gotoAndStop(4);
  EXPECT_EQ(shown(*clip), "s@2");  // placed again without a colour transform: the identity
}

// p's placing record puts it at x=1. The test then moves p by code to x=50.
TEST(AnimateTimeline, AFrameObjectAppliedLastIsNotAppliedAgain) {
  auto library = parsedLibrary(R"({"symbols": [{"type": 4, "id": 1, "commands": []}, {"type": 5, "id": 2, "frames": [
      {"objects": [{"id": 1, "symbol": 1, "depth": 1, "name": "p", "matrix": [1, 0, 0, 1, 20, 0]}]}, {}]}], "root": 1})");
  auto clip = library->getMovieClip("");
  auto object = clip->getChildAt(0);
  object->setX(50);
  clip->gotoAndStop(2);
  // Stepping to 2 and back to 1 does not apply frame 1's record again, so the x set by code is
  // kept.
  clip->gotoAndStop(1);  // replays frame 1, whose record was the last applied to p
  EXPECT_EQ(object->x(), 50);
}

TEST(AnimateTimeline, LabelsAndFrameRateComeFromTheSymbolAndLibrary) {
  // There is no "root" key, and the one timeline symbol is still what getMovieClip("") returns.
  // Frame 3 has both "label" and "labels".
  auto library = parsedLibrary(R"({"frameRate": 12, "symbols": [{"type": 5, "id": 2, "frames": [
      {"labels": ["a", "b"]}, {}, {"label": "c", "labels": ["x"]}]}]})");
  auto clip = library->getMovieClip("");
  ASSERT_TRUE(clip && clip->timeline());
  const auto& labels = clip->timeline()->labels();
  // There are three labels: a and b from frame 1, and c from frame 3. The "labels" list of frame 3
  // adds nothing once "label" is given.
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].name, "a");
  EXPECT_EQ(labels[1].frame, 1);
  EXPECT_EQ(labels[2].name, "c");
  EXPECT_EQ(labels[2].frame, 3);
  EXPECT_EQ(clip->timeline()->frameRate(), 12);
  // At 12 frames a second a frame lasts 83 ms.
  clip->advance(82);
  EXPECT_EQ(clip->currentFrame(), 1);
  clip->advance(1);
  EXPECT_EQ(clip->currentFrame(), 2);

  // A symbol with no frames still counts as one frame and shows no children.
  auto empty = parsedLibrary(R"({"symbols": [{"type": 5, "id": 2, "frames": []}]})")->getMovieClip("");
  EXPECT_EQ(empty->totalFrames(), 1);
  EXPECT_EQ(empty->numChildren(), 0);
}

}  // namespace
