#pragma once
// Filters computed the plain way for tests to hold renderers to: every blur tap
// summed one by one with its overlap weight, shadows composited by the textbook
// formulas, in double precision on premultiplied RGBA.

#include <cstdint>
#include <vector>

#include "openfl/filters/BitmapFilter.h"

namespace vesk::test {

struct ReferencePicture {
  int width = 0;
  int height = 0;
  std::vector<double> rgba;  // premultiplied, 0..1

  ReferencePicture(int width, int height) : width(width), height(height), rgba(std::size_t(width) * height * 4, 0) {}
  double* at(int x, int y) { return &rgba[(std::size_t(y) * width + x) * 4]; }
  const double* at(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
  // An opaque rectangle of colour 0xRRGGBB over whole pixels.
  void fill(int x, int y, int w, int h, std::uint32_t rgb, double alpha = 1);
  // 0xRRGGBB of the picture over an opaque background.
  std::uint32_t over(int x, int y, std::uint32_t background) const;
};

// The filter applied at one target pixel per stage pixel.
ReferencePicture referenceFilter(const ReferencePicture& picture, const openfl::filters::BitmapFilter& filter);

}  // namespace vesk::test
