// The playhead of a movie clip against a small timeline: time-based advance, gotos,
// labels and the rules for frame scripts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "openfl/display/MovieClip.h"
#include "openfl/display/Shape.h"
#include "support/Errors.h"

namespace {

using openfl::display::FrameLabel;
using openfl::display::MovieClip;
using openfl::display::Timeline;

// Frames that record what they were asked to show.
class RecordingTimeline final : public Timeline {
 public:
  // entered belongs to the caller and must outlive the timeline, which writes to it on every
  // frame.
  RecordingTimeline(int frames, double rate, std::vector<FrameLabel> labels, std::vector<int>* entered)
      : frames_(frames), rate_(rate), labels_(std::move(labels)), entered_(entered) {}
  double frameRate() const override { return rate_; }
  int totalFrames() const override { return frames_; }
  const std::vector<FrameLabel>& labels() const override { return labels_; }
  // Attaching shows frame 1 at once, so every clip built with a timeline has already entered frame
  // 1.
  void attach(MovieClip& clip) override {
    clip_ = &clip;
    enterFrame(1);
  }
  // Also checks the order the clip must keep: the playhead moves to the frame before enterFrame is
  // called.
  void enterFrame(int frame) override {
    entered_->push_back(frame);
    // The frame is shown before its script runs: the clip already reads it.
    EXPECT_EQ(clip_->currentFrame(), frame);
  }

 private:
  int frames_;
  double rate_;
  std::vector<FrameLabel> labels_;
  std::vector<int>* entered_;
  MovieClip* clip_ = nullptr;
};

// Members are built in declaration order, so entered already exists when clip's constructor
// attaches the timeline and records frame 1.
struct ClipFixture {
  explicit ClipFixture(int frames = 10, double rate = 30, std::vector<FrameLabel> labels = {})
      : clip(std::make_unique<RecordingTimeline>(frames, rate, std::move(labels), &entered)) {
    // Drops the frame 1 recorded during construction, so tests see only the frames entered
    // afterwards.
    entered.clear();
  }
  // Records each script run as its 1-based frame.
  void scriptOn(int frame, std::function<void()> then = {}) {
    // addFrameScript takes a 0-based index, so frame 5 is index 4. The lambda captures this, so
    // the fixture must stay where it is while scripts can run.
    clip.addFrameScript(frame - 1, [this, frame, then] {
      ran.push_back(frame);
      if (then) then();
    });
  }
  std::vector<int> entered;
  std::vector<int> ran;
  MovieClip clip;
};

// Without a timeline the clip has a single frame, so gotoAndStop(5) clamps to frame 1 and there is
// no label.
TEST(MovieClipTest, AClipWithoutTimelineHasOneFrameAndDoesNotPlay) {
  MovieClip clip;
  EXPECT_EQ(clip.totalFrames(), 1);
  EXPECT_EQ(clip.currentFrame(), 1);
  EXPECT_FALSE(clip.isPlaying());
  clip.gotoAndStop(5);
  EXPECT_EQ(clip.currentFrame(), 1);
  EXPECT_EQ(clip.currentFrameLabel(), std::nullopt);
}

TEST(MovieClipTest, AttachShowsFrameOneAndPlays) {
  ClipFixture f;
  std::vector<int> seen;
  // Built separately from f, with its own list, so the frame 1 entered during construction stays
  // recorded.
  MovieClip clip(std::make_unique<RecordingTimeline>(4, 30, std::vector<FrameLabel>{}, &seen));
  EXPECT_EQ(seen, std::vector<int>{1});
  EXPECT_TRUE(clip.isPlaying());
}

// Each frame costs 1000 / rate truncated to whole milliseconds, and leftover time carries over.
// For example, 50 ms gives one frame with 17 ms left, and 16 more makes 33, giving frame 3. At 12
// fps a frame costs 83 ms, so 33 + 33 + 33 = 99 ms reaches frame 2 with 16 ms left.
TEST(MovieClipTest, AdvanceByElapsedTimeAtWholeMillisecondsPerFrame) {
  struct Case {
    const char* name;
    double rate;
    std::vector<int> steps;   // elapsed ms per step
    std::vector<int> frames;  // frame after each step
  };
  const std::vector<Case> cases = {
      // 1000/30 truncates to 33 ms a frame.
      {"one a step at 30 fps", 30, {33, 33, 33}, {2, 3, 4}},
      {"none until the time of a frame", 30, {20, 12, 1}, {1, 1, 2}},
      {"several in one step", 30, {100}, {4}},
      {"the remainder carries over", 30, {50, 16}, {2, 3}},
      {"wraps past the last frame to frame 1", 30, {33 * 9, 33, 33}, {10, 1, 2}},
      {"slower library rate", 12, {33, 33, 33, 83}, {1, 1, 2, 3}},  // 83 ms a frame
      {"rate 0 never moves", 0, {1000}, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClipFixture f(10, c.rate);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      f.clip.advance(c.steps[i]);
      EXPECT_EQ(f.clip.currentFrame(), c.frames[i]) << "step " << i;
    }
  }
}

// Targets are clamped to 1 to 10. Only the target frame's script runs, never the scripts of the
// frames skipped over. prevFrame on frame 1 stops the clip without moving or running a script.
TEST(MovieClipTest, GotosClampAndRunOnlyTheTargetScript) {
  struct Case {
    const char* name;
    std::function<void(MovieClip&)> action;
    int frame;
    bool playing;
    std::vector<int> ran;
  };
  const std::vector<Case> cases = {
      {"gotoAndStop", [](MovieClip& c) { c.gotoAndStop(7); }, 7, false, {7}},
      {"gotoAndPlay", [](MovieClip& c) { c.gotoAndPlay(3); }, 3, true, {3}},
      {"past the end", [](MovieClip& c) { c.gotoAndStop(99); }, 10, false, {10}},
      {"before the start", [](MovieClip& c) { c.gotoAndPlay(-4); }, 1, true, {1}},
      {"to the frame it is on runs its script again", [](MovieClip& c) { c.gotoAndPlay(1); }, 1, true, {1}},
      {"by label", [](MovieClip& c) { c.gotoAndStop("middle"); }, 5, false, {5}},
      {"nextFrame", [](MovieClip& c) { c.nextFrame(); }, 2, false, {2}},
      {"prevFrame at the start only stops", [](MovieClip& c) { c.prevFrame(); }, 1, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClipFixture f(10, 30, {{"middle", 5}});
    for (int frame = 1; frame <= 10; ++frame) f.scriptOn(frame);
    c.action(f.clip);
    EXPECT_EQ(f.clip.currentFrame(), c.frame);
    EXPECT_EQ(f.clip.isPlaying(), c.playing);
    EXPECT_EQ(f.ran, c.ran);
  }
}

// An unknown label throws before anything changes, so the clip stays on frame 3 and stopped.
TEST(MovieClipTest, AnUnknownLabelRaisesAndLeavesThePlayhead) {
  ClipFixture f(10, 30, {{"middle", 5}});
  f.clip.gotoAndStop(3);
  EXPECT_EQ(errorOf([&] { f.clip.gotoAndPlay("nowhere"); }), "Frame label \"nowhere\" not found in the movie clip");
  EXPECT_EQ(f.clip.currentFrame(), 3);
  EXPECT_FALSE(f.clip.isPlaying());
}

// currentFrameLabel is set only on a labelled frame. currentLabel is the nearest label at or
// before the playhead, so frame 9 reads "loop" from frame 8.
TEST(MovieClipTest, Labels) {
  ClipFixture f(10, 30, {{"start", 1}, {"stop", 4}, {"loop", 8}});
  struct Case {
    int frame;
    std::optional<std::string> frameLabel, label;
  };
  const std::vector<Case> cases = {
      {1, "start", "start"}, {3, std::nullopt, "start"}, {4, "stop", "stop"}, {9, std::nullopt, "loop"}};
  for (const auto& c : cases) {
    f.clip.gotoAndStop(c.frame);
    EXPECT_EQ(f.clip.currentFrameLabel(), c.frameLabel) << c.frame;
    EXPECT_EQ(f.clip.currentLabel(), c.label) << c.frame;
  }
  EXPECT_EQ(f.clip.currentLabels().size(), 3u);
  ClipFixture unlabelled;
  unlabelled.clip.gotoAndStop(2);
  EXPECT_EQ(unlabelled.clip.currentLabel(), std::nullopt);
}

TEST(MovieClipTest, EveryFramePassedInAStepRunsItsScriptInOrder) {
  ClipFixture f(5, 30);
  for (int frame = 1; frame <= 5; ++frame) f.scriptOn(frame);
  // 33 * 6 = 198 ms is six frames from frame 1 on a 5-frame clip. Each frame passed is entered,
  // then its script runs, in order.
  f.clip.advance(33 * 6);  // 2, 3, 4, 5, then 1 and 2 again
  EXPECT_EQ(f.ran, (std::vector<int>{2, 3, 4, 5, 1, 2}));
  EXPECT_EQ(f.entered, (std::vector<int>{2, 3, 4, 5, 1, 2}));
}

// Moving 33 * 5 = 165 ms from frame 1 would pass frames 2 to 6. Once a script stops the clip or
// sends the playhead elsewhere, the rest of the step is dropped. play() on a playing clip changes
// nothing, so the step runs on to frame 6.
TEST(MovieClipTest, AScriptThatStopsOrMovesThePlayheadEndsTheStep) {
  struct Case {
    const char* name;
    std::function<void(MovieClip&)> onFrame3;
    int frame;
    std::vector<int> ran;
  };
  const std::vector<Case> cases = {
      {"stop", [](MovieClip& c) { c.stop(); }, 3, {2, 3}},
      {"gotoAndPlay", [](MovieClip& c) { c.gotoAndPlay(8); }, 8, {2, 3, 8}},
      {"gotoAndStop", [](MovieClip& c) { c.gotoAndStop(1); }, 1, {2, 3, 1}},
      {"play while playing goes on", [](MovieClip& c) { c.play(); }, 6, {2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClipFixture f(10, 30);
    for (int frame = 1; frame <= 10; ++frame) {
      if (frame == 3)
        f.scriptOn(3, [&] { c.onFrame3(f.clip); });
      else
        f.scriptOn(frame);
    }
    f.clip.advance(33 * 5);
    EXPECT_EQ(f.clip.currentFrame(), c.frame);
    EXPECT_EQ(f.ran, c.ran);
  }
}

TEST(MovieClipTest, FrameScriptRegistration) {
  ClipFixture f(10, 30);
  std::vector<std::string> ran;
  // A second script on the same index replaces the first, and nullptr removes one. The script at
  // index -1 never runs. Index 0 is frame 1.
  f.clip.addFrameScript(1, [&] { ran.push_back("first"); });
  f.clip.addFrameScript(1, [&] { ran.push_back("later wins"); });
  f.clip.addFrameScript(2, [&] { ran.push_back("removed"); });
  f.clip.addFrameScript(2, nullptr);
  f.clip.addFrameScript(-1, [&] { ran.push_back("negative"); });
  f.clip.addFrameScript(0, [&] { ran.push_back("frame 1"); });
  // 330 ms is ten frames from frame 1, passing 2 to 10 and then 1. So index 1's script runs first
  // and index 0's runs last.
  f.clip.advance(33 * 10);  // through every frame back to 1
  EXPECT_EQ(ran, (std::vector<std::string>{"later wins", "frame 1"}));
}

// Stopping discards the time already gathered. After play, 20 ms is not enough for a 33 ms frame,
// but 13 more reaches frame 2.
TEST(MovieClipTest, AStoppedClipDoesNotMoveAndTimeStoppedDoesNotCount) {
  ClipFixture f(10, 30);
  f.clip.advance(20);
  f.clip.stop();
  f.clip.advance(1000);
  EXPECT_EQ(f.clip.currentFrame(), 1);
  f.clip.play();
  f.clip.advance(20);  // the 20 ms before the stop are forgotten
  EXPECT_EQ(f.clip.currentFrame(), 1);
  f.clip.advance(13);
  EXPECT_EQ(f.clip.currentFrame(), 2);
}

}  // namespace
