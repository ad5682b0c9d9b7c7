// TextLayout against the bare Pango work it wraps: one wrapped paragraph of a
// dynamic text field laid out and measured. The ratio is the cost of the field's
// own bookkeeping (character indexes, per-line positions) over Pango's shaping.
//
// A field's first frame, from setting its text to the drawn picture: ten megabytes
// of text (one wrapped paragraph, one line that does not wrap, 60-character lines)
// against an ordinary field of 1,800 characters, and against decoding the ten
// megabytes into the characters a field keeps (the floor of any field holding that
// text: on a machine where first touches of memory are dear, that is most of it).
// Measuring every line of a megabyte shows what the whole-text measures cost once
// asked for; "resident_MB" is the process's resident memory after it.

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "openfl/_internal/renderer/cairo/CairoTextField.h"
#include "openfl/text/TextEncoding.h"
#include "openfl/text/TextField.h"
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

// Words up to `characters`, a line break every `lineLength` characters (0: none).
std::string longText(std::size_t characters, std::size_t lineLength) {
  std::string text;
  text.reserve(characters + 64);
  const std::string words = paragraph();
  while (text.size() < characters) {
    if (lineLength == 0) {
      text += words;
    } else {
      text += words.substr(text.size() % 40, lineLength - 1);
      text += '\n';
    }
  }
  text.resize(characters);
  return text;
}

double residentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return double(resident) * 4096 / 1e6;
}

std::shared_ptr<openfl::text::TextField> makeField(bool wrap) {
  auto field = std::make_shared<openfl::text::TextField>();
  field->setDefaultTextFormat(openfl::text::TextFormat("DejaVu Sans", 16, 0x000000));
  field->setWidth(300);
  field->setHeight(400);
  field->setMultiline(true);
  field->setWordWrap(wrap);
  return field;
}

// Sets the text and draws the field once, as a renderer's first frame does. The
// counter "field_MB" is what the process's resident memory grew by while the drawn
// field was alive.
void firstFrame(benchmark::State& state, const std::string& text, bool wrap) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 400);
  const double before = residentMegabytes();
  double grown = 0;
  for (auto _ : state) {
    auto field = makeField(wrap);
    field->setText(text);
    cairo_t* cr = cairo_create(surface);
    openfl::_internal::renderer::cairo::CairoTextField::render(*field, {}, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    state.PauseTiming();
    grown = std::max(grown, residentMegabytes() - before);
    field.reset();
    state.ResumeTiming();
  }
  state.counters["field_MB"] = grown;
  cairo_surface_destroy(surface);
}

constexpr std::size_t kTenMegabytes = 10 * 1000 * 1000;

void BM_DecodeTenMegabytes(benchmark::State& state) {
  const std::string text = longText(kTenMegabytes, 0);
  for (auto _ : state) benchmark::DoNotOptimize(openfl::text::decodeUtf8(text).size());
}
BENCHMARK(BM_DecodeTenMegabytes)->Unit(benchmark::kMillisecond);

void BM_FirstFrame_SmallField(benchmark::State& state) { firstFrame(state, paragraph(), true); }
BENCHMARK(BM_FirstFrame_SmallField)->Unit(benchmark::kMillisecond);

void BM_FirstFrame_TenMegabytes_OneWrappedParagraph(benchmark::State& state) {
  firstFrame(state, longText(kTenMegabytes, 0), true);
}
BENCHMARK(BM_FirstFrame_TenMegabytes_OneWrappedParagraph)->Unit(benchmark::kMillisecond);

void BM_FirstFrame_TenMegabytes_OneUnwrappedLine(benchmark::State& state) {
  firstFrame(state, longText(kTenMegabytes, 0), false);
}
BENCHMARK(BM_FirstFrame_TenMegabytes_OneUnwrappedLine)->Unit(benchmark::kMillisecond);

void BM_FirstFrame_TenMegabytes_ManyLines(benchmark::State& state) {
  firstFrame(state, longText(kTenMegabytes, 60), false);
}
BENCHMARK(BM_FirstFrame_TenMegabytes_ManyLines)->Unit(benchmark::kMillisecond);

// Every line of a megabyte measured: the cost a whole-text measure asks for.
void BM_NumLines_OneMegabyte_ManyLines(benchmark::State& state) {
  const std::string text = longText(kTenMegabytes / 10, 60);
  for (auto _ : state) {
    auto field = makeField(true);
    field->setText(text);
    benchmark::DoNotOptimize(field->numLines());
  }
  state.counters["resident_MB"] = residentMegabytes();
}
BENCHMARK(BM_NumLines_OneMegabyte_ManyLines)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
