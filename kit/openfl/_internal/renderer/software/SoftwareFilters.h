#pragma once
// Applies a filter plan on the CPU to a picture of premultiplied colour, as
// FilterPlan describes the filters. The reference the GL passes are held to.

#include <vector>

#include "openfl/_internal/renderer/FilterPlan.h"

namespace openfl::_internal::renderer::software {

// Premultiplied RGBA, 0..1 a channel, rows top to bottom.
struct FloatPicture {
  int width = 0;
  int height = 0;
  std::vector<float> pixels;

  FloatPicture() = default;
  FloatPicture(int width, int height) : width(width), height(height), pixels(std::size_t(width) * height * 4, 0.0f) {}
  float* at(int x, int y) { return &pixels[(std::size_t(y) * width + x) * 4]; }
  const float* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
};

class SoftwareFilters {
 public:
  // Runs the plan's steps in order over `picture` (same size in and out: the picture
  // already holds the room the filters reach into).
  static void apply(const FilterPlan& plan, FloatPicture& picture);

  // `channels` interleaved channels of `width` x `height`: the box blur of the plan,
  // `passes` times per axis.
  static void blur(std::vector<float>& values, int width, int height, int channels, double boxX, double boxY,
                   int passes);
  static void shadow(const FilterStep& step, FloatPicture& picture);
  static void colorMatrix(const FilterStep& step, FloatPicture& picture);
};

}  // namespace openfl::_internal::renderer::software
