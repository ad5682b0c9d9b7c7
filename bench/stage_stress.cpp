// The renderer under stress: an 800x600 stage of 500 animated vector shapes
// (gradient fills with strokes), 50 bitmaps, 20 text fields, 5 masked groups and 5
// filtered groups, every shape moving and turning each frame.
//
// BM_StressFrameGl runs whole application frames on a real window through the "gl"
// renderer: "enterFrame" (the animation), the draw and the swap. BM_StressFrameNaive
// draws the same frames the naive way, re-rasterising the whole list with Cairo into
// an image (the software renderer). Each reports the median and 99th percentile of
// its frame times in milliseconds; the first frames (warm-up) are left out.
// turning:0 only moves the shapes; turning:1 also turns each of them every frame, so
// only a picture made without the turn can be reused. The GL run also reports its
// raster cache's hits and misses per frame.
//
// Needs an X display with GL (tools/run_stage_stress.sh starts Xvfb with llvmpipe).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lime/_internal/backend/Platform.h"
#include "lime/app/EventLoop.h"
#include "lime/system/Clock.h"
#include "openfl/_internal/renderer/gl/GlRenderer.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Application.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/events/Event.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"
#include "openfl/text/TextField.h"
#include "openfl/text/TextFormat.h"

namespace {

using openfl::display::Bitmap;
using openfl::display::BitmapData;
using openfl::display::GradientType;
using openfl::display::Shape;
using openfl::display::Sprite;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kWarmUpFrames = 10;
constexpr int kMeasuredFrames = 300;

std::uint32_t colourOf(int i) { return 0x204060u + std::uint32_t(i * 0x0B1D37) % 0xDFDFDF; }

std::shared_ptr<Shape> gradientShape(int i) {
  auto shape = std::make_shared<Shape>();
  auto& g = shape->graphics();
  g.lineStyle(2, colourOf(i + 7));
  openfl::geom::Matrix box;
  box.createGradientBox(36, 36, 0.3 * i, -18, -18);
  g.beginGradientFill(i % 2 ? GradientType::LINEAR : GradientType::RADIAL,
                      {colourOf(i), colourOf(i + 3), colourOf(i + 5)}, {1, 0.8, 1}, {0, 128, 255}, box);
  if (i % 3 == 0) {
    g.drawCircle(0, 0, 18);
  } else if (i % 3 == 1) {
    g.drawRoundRect(-18, -14, 36, 28, 10);
  } else {
    g.moveTo(-18, 14);
    g.curveTo(0, -30, 18, 14);
    g.lineTo(-18, 14);
  }
  g.endFill();
  return shape;
}

std::shared_ptr<BitmapData> picture(int i) {
  auto data = std::make_shared<BitmapData>(64, 64, true, 0);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      std::uint32_t alpha = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 30 * 30 ? 0xFF : 0x40;
      data->setPixel32(x, y,
                       (alpha << 24) | std::uint32_t(x * 4) << 16 | std::uint32_t(y * 4) << 8 | std::uint32_t(i * 5));
    }
  }
  return data;
}

// The stage's contents and the animation that moves them each frame.
struct StressScene {
  std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
  std::vector<std::shared_ptr<Shape>> shapes;
  std::vector<std::shared_ptr<Bitmap>> bitmaps;
  std::vector<std::shared_ptr<Shape>> masks;
  bool turning;
  int frame = 0;

  explicit StressScene(bool turning) : turning(turning) {
    // 500 shapes in 10 groups, 5 of them masked and 5 filtered (the groups hold a
    // bitmap each as well).
    for (int group = 0; group < 10; ++group) {
      auto sprite = std::make_shared<Sprite>();
      for (int k = 0; k < 50; ++k) {
        auto shape = gradientShape(group * 50 + k);
        sprite->addChild(shape);
        shapes.push_back(shape);
      }
      if (group < 5) {
        auto mask = std::make_shared<Shape>();
        mask->graphics().beginFill(0);
        mask->graphics().drawCircle(0, 0, 150);
        mask->graphics().endFill();
        root->addChild(mask);
        sprite->mask = mask;
        masks.push_back(mask);
      } else {
        std::vector<std::shared_ptr<openfl::filters::BitmapFilter>> filters;
        if (group == 5 || group == 8) filters.push_back(std::make_shared<openfl::filters::BlurFilter>(4, 4, 1));
        if (group == 6 || group == 9) filters.push_back(std::make_shared<openfl::filters::DropShadowFilter>());
        if (group == 7) filters.push_back(std::make_shared<openfl::filters::GlowFilter>());
        sprite->filters = filters;
      }
      root->addChild(sprite);
    }
    for (int i = 0; i < 50; ++i) {
      auto bitmap = std::make_shared<Bitmap>(picture(i), openfl::display::PixelSnapping::AUTO, true);
      root->addChild(bitmap);
      bitmaps.push_back(bitmap);
    }
    for (int i = 0; i < 20; ++i) {
      auto field = std::make_shared<openfl::text::TextField>();
      openfl::text::TextFormat format;
      format.size = 14;
      format.color = colourOf(i);
      field->setDefaultTextFormat(format);
      field->setWidth(180);
      field->setHeight(40);
      field->setWordWrap(true);
      field->setText("Text field " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog");
      field->setX(20 + (i % 4) * 195);
      field->setY(20 + (i / 4) * 115);
      root->addChild(field);
    }
    animate();
  }

  // Every shape moves and turns, every bitmap moves, the masks wander.
  void animate() {
    const double t = frame++ / 30.0;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const double phase = double(i) * 0.37;
      shapes[i]->setX(40 + double((i * 53) % (kWidth - 80)) + 20 * std::cos(t * 2 + phase));
      shapes[i]->setY(40 + double((i * 97) % (kHeight - 80)) + 20 * std::sin(t * 3 + phase));
      if (turning || frame == 1) shapes[i]->setRotation(std::fmod(t * 90 + double(i) * 7, 360));
    }
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
      bitmaps[i]->setX(double((i * 151) % (kWidth - 64)) + 10 * std::sin(t + double(i)));
      bitmaps[i]->setY(double((i * 71) % (kHeight - 64)) + 10 * std::cos(t + double(i)));
    }
    for (std::size_t i = 0; i < masks.size(); ++i) {
      masks[i]->setX(160.0 * double(i) + 80 + 60 * std::sin(t));
      masks[i]->setY(300 + 150 * std::cos(t + double(i)));
    }
  }
};

struct FrameTimes {
  std::vector<double> milliseconds;

  void report(benchmark::State& state) {
    std::sort(milliseconds.begin(), milliseconds.end());
    if (milliseconds.empty()) return;
    auto at = [&](double q) { return milliseconds[std::size_t(q * double(milliseconds.size() - 1))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = milliseconds.back();
  }
};

template <typename Frame>
void timeFrames(benchmark::State& state, Frame&& frame) {
  FrameTimes times;
  for (auto _ : state) {
    for (int k = 0; k < kWarmUpFrames; ++k) frame();
    for (int k = 0; k < kMeasuredFrames; ++k) {
      auto start = std::chrono::steady_clock::now();
      frame();
      times.milliseconds.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  times.report(state);
  state.SetItemsProcessed(state.iterations() * kMeasuredFrames);
}

void BM_StressFrameGl(benchmark::State& state) {
  auto clock = std::make_shared<lime::system::ManualClock>();
  lime::app::EventLoop loop(clock);
  openfl::display::Application app;
  runtime::Dynamic attributes = runtime::Dynamic::object();
  attributes.set("width", kWidth);
  attributes.set("height", kHeight);
  attributes.set("title", "Vesk stress");
  auto window = std::dynamic_pointer_cast<openfl::display::Window>(app.createWindow(attributes));
  StressScene scene(state.range(0) != 0);
  window->stage->addChild(scene.root);
  window->stage->addEventListener(openfl::events::Event::ENTER_FRAME, [&](openfl::events::Event&) { scene.animate(); });
  // Each step is one whole frame: the clock has moved one frame on.
  timeFrames(state, [&] {
    clock->advance(1000.0 / 30.0);
    app.step();
  });
  state.SetLabel(window->stage->framesDrawn() > 0 ? "drawn" : "nothing drawn");
  if (auto* gl = dynamic_cast<openfl::_internal::renderer::gl::GlRenderer*>(&window->renderer())) {
    if (const auto* rasters = gl->rasters()) {
      const double frames = double(kWarmUpFrames + kMeasuredFrames);
      state.counters["raster_hits"] = double(rasters->hits()) / frames;
      state.counters["raster_misses"] = double(rasters->misses()) / frames;
    }
  }
}
BENCHMARK(BM_StressFrameGl)->Arg(0)->Arg(1)->ArgName("turning")->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StressFrameNaive(benchmark::State& state) {
  StressScene scene(state.range(0) != 0);
  openfl::_internal::renderer::software::SoftwareRenderer renderer;
  timeFrames(state, [&] {
    scene.animate();
    renderer.beginFrame(kWidth, kHeight, 0xFFFFFF);
    renderer.drawDisplayList(*scene.root, {});
    renderer.endFrame();
    benchmark::DoNotOptimize(renderer.pixel(10, 10));
  });
}
BENCHMARK(BM_StressFrameNaive)->Arg(0)->Arg(1)->ArgName("turning")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
