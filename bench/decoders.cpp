// The kit's PNG decoder against a bare libspng decode of the same file (the
// reference: no size guards, no end-chunk check), and a worker-pool round trip
// against a plain post to the loop.
#include <benchmark/benchmark.h>

#include <spng.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "lime/app/EventLoop.h"
#include "lime/graphics/Image.h"
#include "lime/system/ThreadPool.h"

namespace {

// Builds a side-by-side RGBA picture and encodes it to PNG in memory. The generator starts from a
// fixed seed, so every run encodes the same bytes. Each byte is column plus row plus 0 to 7 of
// noise, wrapped to 8 bits. For example, pixel 513 of a 512-wide picture is column 1, row 1, so
// its bytes are 2 plus noise.
std::vector<std::uint8_t> encodePng(std::uint32_t side) {
  std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    state = state * 1103515245 + 12345;
    // Smooth gradients with a little noise: compresses like a drawn picture.
    rgba[i] = std::uint8_t((i / 4 % side) + (i / 4 / side) + ((state >> 16) & 7));
  }
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{side, side, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0};
  spng_set_ihdr(ctx, &ihdr);
  spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::size_t size = 0;
  int error = 0;
  // After this call the buffer belongs to the caller, so it is copied into the vector and released
  // with std::free.
  auto* buffer = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
  std::vector<std::uint8_t> png(buffer, buffer + size);
  std::free(buffer);
  spng_ctx_free(ctx);
  return png;
}

// The static is initialised once, on the first call, so both decode benchmarks read the same
// encoded 512x512 file.
const std::vector<std::uint8_t>& picture() {
  static const auto png = encodePng(512);
  return png;
}

void BM_ImageFromBytes(benchmark::State& state) {
  for (auto _ : state) {
    auto image = lime::graphics::Image::fromBytes(picture());
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_ImageFromBytes);

void BM_BareSpngDecode(benchmark::State& state) {
  const auto& png = picture();
  for (auto _ : state) {
    // A fresh context is made and freed in every iteration, so setting up per file is timed, as it
    // is in fromBytes. For a 512x512 RGBA8 picture the size query gives 512*512*4 = 1,048,576
    // bytes.
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    std::size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    std::vector<std::uint8_t> out(size);
    spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    benchmark::DoNotOptimize(out.data());
    spng_ctx_free(ctx);
  }
}
BENCHMARK(BM_BareSpngDecode);

void BM_PoolRoundTrip(benchmark::State& state) {
  lime::app::EventLoop loop;
  lime::system::ThreadPool pool(2);
  for (auto _ : state) {
    bool done = false;
    // The work runs on the pool and its result callback sets done through the loop. runUntil pumps
    // the loop until that flag is set, so each iteration times one full hop to the pool and back.
    pool.run<int>(
        loop, [] { return 1; }, [&](int) { done = true; }, nullptr);
    loop.runUntil([&] { return done; });
  }
}
BENCHMARK(BM_PoolRoundTrip);

void BM_PlainPost(benchmark::State& state) {
  lime::app::EventLoop loop;
  for (auto _ : state) {
    bool done = false;
    // The same wait with no thread hop: the loop only runs the posted callback.
    loop.post([&] { done = true; });
    loop.runUntil([&] { return done; });
  }
}
BENCHMARK(BM_PlainPost);

}  // namespace

BENCHMARK_MAIN();
