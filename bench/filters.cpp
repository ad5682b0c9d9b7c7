// Filtered objects on an 800x600 frame: a 200x200 square blurred by a box of its own
// size (the reference) against one blurred by 10^4 pixels, in the software renderer
// and through the GL chain on llvmpipe; and the shadow on top. A blur beyond the
// picture's size must cost about what one of the object's size does.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "openfl/_internal/renderer/FilterPlan.h"
#include "openfl/_internal/renderer/gl/GlFilterChain.h"
#include "openfl/_internal/renderer/gl/GlOffscreenRenderer.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Sprite.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"
#include "support/OffscreenGl.h"

namespace {

using openfl::display::Shape;

std::shared_ptr<openfl::filters::BitmapFilter> filterFor(int kind) {
  switch (kind) {
    case 0:
      return std::make_shared<openfl::filters::BlurFilter>(200, 200, 3);
    case 1:
      return std::make_shared<openfl::filters::BlurFilter>(1e4, 1e4, 3);
    default:
      return std::make_shared<openfl::filters::DropShadowFilter>(8, 45, 0, 1, 16, 16, 1, 3);
  }
}

const char* const kKinds = "blur 200 | blur 10^4 | shadow 16";

void BM_SoftwareFilteredFrame(benchmark::State& state) {
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(0x3366CC);
  shape->graphics().drawRect(300, 200, 200, 200);
  shape->graphics().endFill();
  shape->filters = {filterFor(int(state.range(0)))};
  openfl::_internal::renderer::software::SoftwareRenderer renderer;
  for (auto _ : state) {
    renderer.beginFrame(800, 600, 0xFFFFFF);
    renderer.drawDisplayList(*shape, {});
    renderer.endFrame();
    benchmark::DoNotOptimize(renderer.pixel(400, 300));
  }
  state.SetLabel(kKinds);
}
BENCHMARK(BM_SoftwareFilteredFrame)->Arg(0)->Arg(1)->Arg(2)->ArgName("kind")->Unit(benchmark::kMillisecond);

void BM_GlFilterChain(benchmark::State& state) {
  vesk::test::OffscreenGl gl;
  auto filter = filterFor(int(state.range(0)));
  // The group the walk would make for the square on an 800x600 target.
  auto plan = openfl::_internal::renderer::FilterPlan::of({filter}, 1, 800);
  const int width = 200 + 4 + plan.left() + plan.right(), height = 200 + 4 + plan.top() + plan.bottom();
  openfl::_internal::renderer::gl::GlFilterSurface picture(std::min(width, 800 + 2 * plan.left()),
                                                           std::min(height, 600 + 2 * plan.top()));
  openfl::_internal::renderer::gl::GlFilterChain chain;
  chain.apply(plan, picture);  // compiles the passes' shaders
  for (auto _ : state) {
    chain.apply(plan, picture);
    float texel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, texel);  // waits for the passes
    benchmark::DoNotOptimize(texel[0]);
  }
  state.SetLabel(kKinds);
}
BENCHMARK(BM_GlFilterChain)->Arg(0)->Arg(1)->Arg(2)->ArgName("kind")->Unit(benchmark::kMillisecond);

// An 800x600 GL frame of five filtered sprites (a drop shadow and a glow each, 20
// shapes inside): with nothing changing inside them (their kept pictures are drawn)
// against a child of each moving every frame (drawn and filtered anew), and against
// the sprites themselves moving by fractions of a pixel (their kept pictures drawn
// at the new places).
void BM_GlFrameOfFilteredSprites(benchmark::State& state) {
  const bool moving = state.range(0) == 1;
  const bool spritesMoving = state.range(0) == 2;
  auto root = std::make_shared<openfl::display::Sprite>();
  std::vector<std::shared_ptr<Shape>> movers;
  std::vector<std::shared_ptr<openfl::display::Sprite>> sprites;
  for (int i = 0; i < 5; ++i) {
    auto sprite = std::make_shared<openfl::display::Sprite>();
    for (int j = 0; j < 20; ++j) {
      auto shape = std::make_shared<Shape>();
      shape->graphics().beginFill(0x102030u * std::uint32_t(j % 7 + 1));
      shape->graphics().drawCircle(0, 0, 12);
      shape->graphics().endFill();
      shape->setX((j % 5) * 24);
      shape->setY((j / 5) * 24);
      sprite->addChild(shape);
      if (j == 0) movers.push_back(shape);
    }
    sprite->setX(40 + i * 150);
    sprite->setY(200);
    sprite->filters = {std::make_shared<openfl::filters::DropShadowFilter>(6, 45, 0, 0.8, 8, 8, 1, 2),
                       std::make_shared<openfl::filters::GlowFilter>(0xFFCC00, 1, 6, 6, 2, 1)};
    root->addChild(sprite);
    sprites.push_back(sprite);
  }
  openfl::_internal::renderer::gl::GlOffscreenRenderer gl;
  // The first frame compiles the shaders.
  gl.beginFrame(800, 600, 0xFFFFFF);
  gl.drawDisplayList(*root, {});
  gl.endFrame();
  int frame = 0;
  for (auto _ : state) {
    if (moving) {
      for (auto& shape : movers) shape->setY(double(++frame % 10));
    }
    if (spritesMoving) {
      ++frame;
      for (auto& sprite : sprites) sprite->setY(200 + 0.75 * double(frame % 40));
    }
    gl.beginFrame(800, 600, 0xFFFFFF);
    gl.drawDisplayList(*root, {});
    gl.endFrame();
    benchmark::DoNotOptimize(gl.pixel(100, 250));
  }
  state.SetLabel(moving ? "a child of each moves" : spritesMoving ? "the sprites move" : "nothing changes");
}
BENCHMARK(BM_GlFrameOfFilteredSprites)->Arg(0)->Arg(1)->Arg(2)->ArgName("moving")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
