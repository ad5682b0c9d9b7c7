// One frame of the software renderer: 1,000 small filled shapes in 10 sprites drawn
// through the display-list walk onto a 400x400 picture. The reference draws the
// same drawings with CairoGraphics straight onto a picture of the same size at
// matrices worked out beforehand, so the ratio is what the walk and drawer add.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <memory>
#include <vector>

#include "openfl/_internal/renderer/cairo/CairoGraphics.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"

namespace {

using openfl::display::Shape;
using openfl::display::Sprite;
using openfl::geom::Matrix;

struct Scene {
  std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
  std::vector<std::pair<const Shape*, Matrix>> flat;  // each shape at its matrix on screen

  explicit Scene(bool tinted) {
    for (int group = 0; group < 10; ++group) {
      auto sprite = std::make_shared<Sprite>();
      sprite->setX(group * 36);
      if (tinted) sprite->setAlpha(0.5);
      for (int i = 0; i < 100; ++i) {
        auto shape = std::make_shared<Shape>();
        shape->graphics().beginFill(0x102030u * std::uint32_t(i % 7 + 1));
        shape->graphics().drawRect(0, 0, 12, 12);
        shape->graphics().endFill();
        shape->setY(i * 3.7);
        sprite->addChild(shape);
        flat.emplace_back(shape.get(), shape->matrix().then(sprite->matrix()));
      }
      root->addChild(sprite);
    }
  }
};

void BM_SoftwareRendererFrame(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  openfl::_internal::renderer::software::SoftwareRenderer renderer;
  for (auto _ : state) {
    renderer.beginFrame(400, 400, 0xFFFFFF);
    renderer.drawDisplayList(*scene.root, {});
    renderer.endFrame();
    benchmark::DoNotOptimize(renderer.pixel(10, 10));
  }
}
BENCHMARK(BM_SoftwareRendererFrame)->Arg(0)->Arg(1)->ArgName("alpha");

void BM_ReferenceCairoGraphicsOnly(benchmark::State& state) {
  Scene scene(false);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 400);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const auto& [shape, matrix] : scene.flat) {
      openfl::_internal::renderer::cairo::CairoGraphics::render(shape->graphics(), matrix, cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_ReferenceCairoGraphicsOnly);

}  // namespace

BENCHMARK_MAIN();
