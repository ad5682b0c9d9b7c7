#pragma once
// Pictures as premultiplied 0xAARRGGBB words (the renderers' form), compared with a
// tolerance; a comparison that fails writes the actual, expected and difference
// pictures as PNGs for a person to look at.

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }

  // A copy of an ARGB32 image surface.
  static Picture of(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    Picture p{cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), {}};
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    p.pixels.resize(std::size_t(p.width) * std::size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
      std::copy(row, row + p.width, p.pixels.begin() + std::ptrdiff_t(y) * p.width);
    }
    return p;
  }

  void writePng(const std::filesystem::path& path) const {
    std::vector<std::uint32_t> copy = pixels;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                                   CAIRO_FORMAT_ARGB32, width, height, width * 4);
    std::filesystem::create_directories(path.parent_path());
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
  }
};

// Where pictures go: VESK_TEST_PICTURES, else test-pictures in the working folder.
inline std::filesystem::path pictureFolder() {
  const char* folder = std::getenv("VESK_TEST_PICTURES");
  return folder ? std::filesystem::path(folder) : std::filesystem::current_path() / "test-pictures";
}

struct Difference {
  int largest = 0;       // the largest difference of one channel, 0..255
  double mean = 0;       // the mean difference of all channels
  std::size_t over = 0;  // pixels with a channel more than the tolerance apart
};

inline Difference difference(const Picture& actual, const Picture& expected, int tolerance, Picture* map = nullptr) {
  Difference d;
  if (actual.width != expected.width || actual.height != expected.height) {
    d.largest = 255;
    d.mean = 255;
    d.over = std::size_t(-1);
    return d;
  }
  if (map) *map = {actual.width, actual.height, std::vector<std::uint32_t>(actual.pixels.size())};
  double sum = 0;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const int a = int((actual.pixels[i] >> shift) & 0xFF), e = int((expected.pixels[i] >> shift) & 0xFF);
      worst = std::max(worst, std::abs(a - e));
      sum += std::abs(a - e);
    }
    d.largest = std::max(d.largest, worst);
    if (worst > tolerance) ++d.over;
    if (map) {
      // Grey for small differences, red past the tolerance, on black.
      const std::uint32_t v = std::uint32_t(std::min(255, worst * 4));
      map->pixels[i] = worst > tolerance ? 0xFFFF0000u : 0xFF000000u | (v << 16) | (v << 8) | v;
    }
  }
  d.mean = sum / double(std::max<std::size_t>(1, actual.pixels.size() * 4));
  return d;
}

// Whether the pictures agree: no channel more than `tolerance` apart in more than
// `allowedOver` pixels, and a mean channel difference of at most `meanTolerance`.
// On failure the pictures are written as <name>-actual/-expected/-difference.png.
inline bool agree(const Picture& actual, const Picture& expected, const std::string& name, int tolerance,
                  double meanTolerance, std::size_t allowedOver, std::string& report) {
  Picture map;
  const Difference d = difference(actual, expected, tolerance, &map);
  report = name + ": largest channel difference " + std::to_string(d.largest) + ", mean " + std::to_string(d.mean) +
           ", pixels past " + std::to_string(tolerance) + ": " + std::to_string(d.over);
  const bool ok = d.over <= allowedOver && d.mean <= meanTolerance;
  if (!ok || std::getenv("VESK_TEST_PICTURES")) {
    const std::filesystem::path folder = pictureFolder();
    actual.writePng(folder / (name + "-actual.png"));
    expected.writePng(folder / (name + "-expected.png"));
    if (actual.width == expected.width && actual.height == expected.height) {
      map.writePng(folder / (name + "-difference.png"));
    }
    report += " (pictures in " + folder.string() + ")";
  }
  return ok;
}

}  // namespace test
