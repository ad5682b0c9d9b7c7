// TextLayout against the bare Pango work it wraps: one wrapped paragraph of a
// dynamic text field laid out and measured. The ratio is the cost of the field's
// own bookkeeping (character indexes, per-line positions) over Pango's shaping.

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <string>

#include "openfl/text/TextEncoding.h"
#include "openfl/text/TextLayout.h"

namespace {

std::string paragraph() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "The quick brown fox jumps over the lazy dog. ";
  return text;
}

void BM_BarePango(benchmark::State& state) {
  std::string text = paragraph();
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  // The same unhinted metrics TextLayout asks for.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
  pango_font_description_set_absolute_size(font, 16 * PANGO_SCALE);
  for (auto _ : state) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    pango_layout_set_width(layout, 296 * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    int lines = pango_layout_get_line_count(layout);
    for (int i = 0; i < lines; ++i) {
      PangoRectangle logical;
      pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, i), nullptr, &logical);
      benchmark::DoNotOptimize(logical);
    }
    g_object_unref(layout);
  }
  pango_font_description_free(font);
  g_object_unref(context);
}
BENCHMARK(BM_BarePango);

void BM_TextLayout(benchmark::State& state) {
  std::u32string text = openfl::text::decodeUtf8(paragraph());
  openfl::text::TextFormat format("DejaVu Sans", 16, 0x000000);
  openfl::text::TextLayout layout;
  for (auto _ : state) {
    layout.update(text, format, {}, {300, 400, 0, 0, true});
    benchmark::DoNotOptimize(layout.textHeight());
  }
}
BENCHMARK(BM_TextLayout);

}  // namespace

BENCHMARK_MAIN();
