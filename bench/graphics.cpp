// Rasterising a drawn shape of about 1,000 path segments (a filled, outlined wavy
// ring: half straight lines, half quadratic curves) at 1x and 3x, against the same
// outline laid straight into Cairo and filled and stroked there (the reference:
// no drawing model, no style handling, no per-part state).
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <malloc.h>

#include <cmath>
#include <numbers>

#include "openfl/_internal/renderer/cairo/CairoGraphics.h"
#include "openfl/display/Graphics.h"

namespace {

constexpr int kSegments = 1000;
constexpr int kSide = 200;  // the shape's box in drawing pixels

// Point i of the wavy ring around the box's centre.
void ringPoint(int i, double& x, double& y) {
  double angle = 2 * std::numbers::pi * i / kSegments;
  double radius = 80 + 12 * std::sin(angle * 37);
  x = kSide / 2.0 + radius * std::cos(angle);
  y = kSide / 2.0 + radius * std::sin(angle);
}

openfl::display::Graphics makeShape() {
  openfl::display::Graphics g;
  g.lineStyle(2, 0x202020);
  g.beginFill(0x3366CC);
  double x, y;
  ringPoint(0, x, y);
  g.moveTo(x, y);
  for (int i = 1; i <= kSegments; i += 2) {
    double cx, cy, ax, ay;
    ringPoint(i, cx, cy);
    ringPoint(i + 1, ax, ay);
    g.lineTo(cx, cy);
    g.curveTo((cx + ax) / 2 + 3, (cy + ay) / 2 + 3, ax, ay);
  }
  g.endFill();
  return g;
}

cairo_surface_t* target(double scale) {
  int side = static_cast<int>(kSide * scale);
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
}

void clear(cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_destroy(cr);
}

void BM_RasteriseShape(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0));
  const openfl::display::Graphics shape = makeShape();
  cairo_surface_t* surface = target(scale);
  const openfl::geom::Matrix transform(scale, 0, 0, scale, 0, 0);
  for (auto _ : state) {
    clear(surface);
    openfl::_internal::renderer::cairo::CairoGraphics::render(shape, transform, surface, scale);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_RasteriseShape)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_ReferencePlainCairo(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0));
  cairo_surface_t* surface = target(scale);
  for (auto _ : state) {
    clear(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    double x, y;
    ringPoint(0, x, y);
    cairo_move_to(cr, x, y);
    for (int i = 1; i <= kSegments; i += 2) {
      double cx, cy, ax, ay;
      ringPoint(i, cx, cy);
      ringPoint(i + 1, ax, ay);
      cairo_line_to(cr, cx, cy);
      double qx = (cx + ax) / 2 + 3, qy = (cy + ay) / 2 + 3;
      cairo_curve_to(cr, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), ax + 2.0 / 3 * (qx - ax),
                     ay + 2.0 / 3 * (qy - ay), ax, ay);
    }
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
    cairo_stroke(cr);
    cairo_destroy(cr);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_ReferencePlainCairo)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Cairo's stroker takes and frees a few megabytes per stroke; with the default
  // settings glibc hands them back to the system each time and whichever benchmark
  // runs first pays page faults for it. A player's heap stays warm, so keep it here.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
