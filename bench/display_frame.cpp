// One frame of a stage holding 10,000 display objects in nested playing timelines:
// "enterFrame" to every object, every clip moved on, and a walk that collects what a
// renderer needs (concatenated matrix and colour transform, visibility). The floor
// is the same concatenation over a flat array of the same transforms. The
// renderers' own walk (DisplayListWalk, into a drawer that only counts) is timed
// against the same floor.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "lime/_internal/backend/Platform.h"
#include "lime/_internal/backend/headless/HeadlessPlatform.h"
#include "lime/system/Clock.h"
#include "openfl/Lib.h"
#include "openfl/_internal/renderer/DisplayListWalk.h"
#include "openfl/display/Application.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"

namespace {

using openfl::display::DisplayObject;
using openfl::display::DisplayObjectContainer;
using openfl::display::MovieClip;
using openfl::geom::ColorTransform;
using openfl::geom::Matrix;

// A 24-frame, 30 fps timeline with no labels. enterFrame only records the frame, so the clips
// advance without doing any drawing work.
class LoopingTimeline final : public openfl::display::Timeline {
 public:
  double frameRate() const override { return 30; }
  int totalFrames() const override { return 24; }
  const std::vector<openfl::display::FrameLabel>& labels() const override { return labels_; }
  void attach(MovieClip&) override {}
  void enterFrame(int frame) override { entered_ = frame; }

 private:
  std::vector<openfl::display::FrameLabel> labels_;
  int entered_ = 1;
};

struct RenderItem {
  Matrix matrix;
  ColorTransform colorTransform;
  bool visible;
};

// Walks the tree depth-first and pushes each child before its descendants. A child's matrix is its
// own followed by the parent's. Its colour transform is the parent's concatenated with its own. It
// is visible only if it and every ancestor are visible.
void collect(const DisplayObjectContainer& parent, const Matrix& matrix, const ColorTransform& colour, bool visible,
             std::vector<RenderItem>& into) {
  for (const auto& child : parent.children()) {
    RenderItem item{child->matrix().then(matrix), colour, visible && child->visible};
    item.colorTransform.concat(child->colorTransform());
    into.push_back(item);
    if (auto* container = child->asContainer()) {
      collect(*container, item.matrix, item.colorTransform, item.visible, into);
    }
  }
}

// 10 clips of 10 clips of 99 shapes under the root clip: 10,011 objects.
struct Scene {
  // The headless platform must be installed before the Application is created. The window is made
  // from an empty attribute object, and the clips are attached under Lib::current.
  Scene() {
    lime::_internal::backend::Platform::install(platform);
    app = std::make_unique<openfl::display::Application>();
    runtime::Dynamic attributes = runtime::Dynamic::object();
    window = std::dynamic_pointer_cast<openfl::display::Window>(app->createWindow(attributes));
    auto root = openfl::Lib::current;
    for (int i = 0; i < 10; ++i) {
      auto outer = std::make_shared<MovieClip>(std::make_unique<LoopingTimeline>());
      outer->setX(i * 10);
      // Only clips listen: 10 outer and 100 inner, so a frame that reaches every clip adds 110 to
      // enterFrames.
      outer->addEventListener("enterFrame", [this](openfl::events::Event&) { ++enterFrames; });
      for (int j = 0; j < 10; ++j) {
        auto inner = std::make_shared<MovieClip>(std::make_unique<LoopingTimeline>());
        inner->setRotation(j * 7);
        inner->setAlpha(0.9);
        inner->addEventListener("enterFrame", [this](openfl::events::Event&) { ++enterFrames; });
        for (int k = 0; k < 99; ++k) {
          auto shape = std::make_shared<openfl::display::Shape>();
          shape->setX(k);
          shape->setScaleY(1.5);
          // k = 0, 7, ..., 98 are hidden: 15 of each clip's 99 shapes.
          shape->visible = k % 7 != 0;
          inner->addChild(shape);
        }
        outer->addChild(inner);
      }
      root->addChild(outer);
    }
    // Starting from -1 marks the stage's direct children as having no parent in the flat arrays.
    flatten(*window->stage, -1);
  }
  // Releases in reverse order of setup, then clears Lib::current and the installed platform, so a
  // later Scene in the same process starts without them.
  ~Scene() {
    window.reset();
    app.reset();
    openfl::Lib::current.reset();
    lime::_internal::backend::Platform::install(nullptr);
  }

  // Records each object's own matrix, colour transform and visibility in pre-order, with its
  // parent's index. Pre-order puts every parent at a lower index than its children, which
  // BM_FlatArrayWalk relies on.
  void flatten(const DisplayObjectContainer& parent, int parentIndex) {
    for (const auto& child : parent.children()) {
      int index = static_cast<int>(local.size());
      local.push_back({child->matrix(), child->colorTransform(), child->visible});
      parents.push_back(parentIndex);
      if (auto* container = child->asContainer()) flatten(*container, index);
    }
  }

  std::shared_ptr<lime::_internal::backend::headless::HeadlessPlatform> platform =
      std::make_shared<lime::_internal::backend::headless::HeadlessPlatform>();
  std::unique_ptr<openfl::display::Application> app;
  std::shared_ptr<openfl::display::Window> window;
  std::vector<RenderItem> local;
  std::vector<int> parents;
  long enterFrames = 0;
};

void BM_StageFrame(benchmark::State& state) {
  Scene scene;
  std::vector<RenderItem> items;
  items.reserve(scene.local.size());
  for (auto _ : state) {
    // The frame's enterFrame events and the clips' advance both happen inside this dispatch, with
    // 33 as its argument.
    scene.app->onUpdate.dispatch(33);
    items.clear();
    collect(*scene.window->stage, Matrix(), ColorTransform(), true, items);
    benchmark::DoNotOptimize(items.data());
  }
  // The item count from the last iteration, which equals the number of objects under the stage.
  state.counters["objects"] = double(items.size());
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMicrosecond);

// The walk alone, without the frame's events and advance.
void BM_StageWalk(benchmark::State& state) {
  Scene scene;
  std::vector<RenderItem> items;
  items.reserve(scene.local.size());
  for (auto _ : state) {
    items.clear();
    collect(*scene.window->stage, Matrix(), ColorTransform(), true, items);
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_StageWalk)->Unit(benchmark::kMicrosecond);

// Takes each drawing the walk hands over and counts it.
class CountingDrawer final : public openfl::_internal::renderer::DisplayListDrawer {
 public:
  using DrawState = openfl::_internal::renderer::DrawState;
  void drawGraphics(const openfl::display::Graphics&, const DrawState& state) override { take(state); }
  void drawBitmap(const openfl::display::Bitmap&, const DrawState& state) override { take(state); }
  void drawTextField(const openfl::text::TextField&, const DrawState& state) override { take(state); }
  void beginLayer(openfl::display::BlendMode, bool) override {}
  void beginMask() override {}
  void endLayer(openfl::display::BlendMode, bool) override {}
  // Returns true for every group, and the layer and mask calls do nothing, so only the drawings
  // themselves are counted.
  bool beginFilterGroup(const openfl::_internal::renderer::FilterGroup&) override { return true; }
  void endFilterGroup(const openfl::_internal::renderer::FilterGroup&) override {}
  openfl::geom::Rectangle targetArea() const override { return {0, 0, 800, 600}; }

  long drawings = 0;
  double sum = 0;

 private:
  // Reading a field of the matrix and of the colour transform keeps each handed-over state in use.
  void take(const DrawState& state) {
    ++drawings;
    sum += state.matrix.tx + state.colorTransform.alphaMultiplier;
  }
};

// The renderers' walk over the same stage, every drawing handed to a drawer.
void BM_DisplayListWalk(benchmark::State& state) {
  Scene scene;
  CountingDrawer drawer;
  for (auto _ : state) {
    openfl::_internal::renderer::DisplayListWalk::walk(*scene.window->stage, Matrix(), drawer);
    benchmark::DoNotOptimize(drawer.sum);
  }
  // drawings accumulates over all iterations, so dividing by the iteration count gives drawings
  // per walk.
  state.counters["drawings"] = double(drawer.drawings) / double(state.iterations());
}
BENCHMARK(BM_DisplayListWalk)->Unit(benchmark::kMicrosecond);

// The floor: the same concatenation over a flat array, parents before children.
void BM_FlatArrayWalk(benchmark::State& state) {
  Scene scene;
  std::vector<RenderItem> items(scene.local.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < scene.local.size(); ++i) {
      const RenderItem& own = scene.local[i];
      int parent = scene.parents[i];
      RenderItem& item = items[i];
      // A top-level object keeps its own values, as collect gives when it starts from the identity
      // matrix, the default colour transform and true.
      if (parent < 0) {
        item = own;
        continue;
      }
      // The parent has a lower index, so its item was already computed in this pass.
      const RenderItem& above = items[static_cast<std::size_t>(parent)];
      item.matrix = own.matrix.then(above.matrix);
      item.colorTransform = above.colorTransform;
      item.colorTransform.concat(own.colorTransform);
      item.visible = above.visible && own.visible;
    }
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_FlatArrayWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
