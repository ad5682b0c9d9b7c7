// Frames of the GL renderer, offscreen (EGL, Mesa's llvmpipe here) at 800x600: 500
// vector shapes with gradients and strokes. "Zoom" changes the scale a little every
// frame, so pictures rasterised at the next eighth of an octave up serve it;
// "Rescale" is a window resize: every visible shape rasterised anew within the
// frame (the cache emptied before it); "Steady" moves the shapes by whole pixels at
// one scale, so the raster cache serves them; "CairoNaive" is the reference: the
// software renderer re-rasterising the whole list into an image every frame.
// Each GL frame ends with glFinish, so the time includes the drawing itself. The
// counters report the raster cache's texture memory against its cap.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>

#include "openfl/_internal/renderer/gl/GlOffscreenRenderer.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"

namespace {

using openfl::display::Shape;
using openfl::display::Sprite;
using openfl::geom::Matrix;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::shared_ptr<Sprite> scene() {
  auto root = std::make_shared<Sprite>();
  for (int i = 0; i < 500; ++i) {
    auto shape = std::make_shared<Shape>();
    Matrix box;
    box.createGradientBox(30, 30, i * 0.1, 0, 0);
    shape->graphics().lineStyle(2, 0x202020);
    shape->graphics().beginGradientFill(openfl::display::GradientType::LINEAR, {0xFF0000u + std::uint32_t(i), 0x0000FF},
                                        {1, 0.6}, {0, 255}, box);
    shape->graphics().drawRoundRect(0, 0, 30, 30, 10);
    shape->graphics().endFill();
    shape->setX((i % 25) * 32);
    shape->setY((i / 25) * 30);
    root->addChild(shape);
  }
  return root;
}

openfl::_internal::renderer::gl::GlOffscreenRenderer& offscreen() {
  static openfl::_internal::renderer::gl::GlOffscreenRenderer renderer;
  return renderer;
}

void glFrame(const Sprite& root, const Matrix& device) {
  auto& gl = offscreen();
  gl.beginFrame(kWidth, kHeight, 0xFFFFFF);
  gl.drawDisplayList(root, device);
  gl.renderer().endFrame();
  glFinish();
}

void report(benchmark::State& state) {
  auto* cache = offscreen().renderer().rasters();
  state.counters["cacheMiB"] = double(cache->bytes()) / (1 << 20);
  state.counters["capMiB"] = double(cache->capBytes()) / (1 << 20);
  state.counters["glErrors"] = offscreen().renderer().glErrors();
  state.counters["misses"] = double(cache->misses());
  state.counters["hits"] = double(cache->hits());
}

void BM_GlZoom(benchmark::State& state) {
  auto root = scene();
  glFrame(*root, {});
  double scale = 1;
  for (auto _ : state) {
    scale = scale >= 1.2 ? 1.0 : scale + 0.001;
    glFrame(*root, Matrix(scale, 0, 0, scale, 0, 0));
  }
  report(state);
}
BENCHMARK(BM_GlZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlRescale(benchmark::State& state) {
  auto root = scene();
  glFrame(*root, {});
  auto* cache = offscreen().renderer().rasters();
  double scale = 1;
  for (auto _ : state) {
    state.PauseTiming();
    cache->setCapBytes(0);
    cache->setCapBytes(openfl::_internal::renderer::gl::GlRasterCache::kDefaultCapBytes);
    state.ResumeTiming();
    scale = scale == 1 ? 1.3 : 1;
    glFrame(*root, Matrix(scale, 0, 0, scale, 0, 0));
  }
  report(state);
}
BENCHMARK(BM_GlRescale)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlSteady(benchmark::State& state) {
  auto root = scene();
  int step = 0;
  for (auto _ : state) {
    root->setX(double(step++ % 8));
    glFrame(*root, {});
  }
  report(state);
}
BENCHMARK(BM_GlSteady)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CairoNaive(benchmark::State& state) {
  auto root = scene();
  openfl::_internal::renderer::software::SoftwareRenderer software;
  int step = 0;
  for (auto _ : state) {
    root->setX(double(step++ % 8));
    software.beginFrame(kWidth, kHeight, 0xFFFFFF);
    software.drawDisplayList(*root, {});
    software.endFrame();
  }
}
BENCHMARK(BM_CairoNaive)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cache under a small cap while the scale keeps changing: its memory stays
// under the cap.
void BM_GlZoomSmallCap(benchmark::State& state) {
  auto root = scene();
  glFrame(*root, {});
  offscreen().renderer().rasters()->setCapBytes(std::size_t(4) << 20);
  double scale = 1;
  for (auto _ : state) {
    scale = scale >= 1.2 ? 1.0 : scale + 0.001;
    glFrame(*root, Matrix(scale, 0, 0, scale, 0, 0));
  }
  report(state);
  offscreen().renderer().rasters()->setCapBytes(openfl::_internal::renderer::gl::GlRasterCache::kDefaultCapBytes);
}
BENCHMARK(BM_GlZoomSmallCap)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
