#pragma once
// A colour transform: each channel c (0..255) becomes c * multiplier + offset,
// clamped to 0..255 when drawn. Multipliers are fractions (1 = unchanged), offsets
// are in channel units (-255..255).

#include <cstdint>

namespace openfl::geom {

struct ColorTransform {
  double redMultiplier = 1;
  double greenMultiplier = 1;
  double blueMultiplier = 1;
  double alphaMultiplier = 1;
  double redOffset = 0;
  double greenOffset = 0;
  double blueOffset = 0;
  double alphaOffset = 0;

  ColorTransform() = default;
  ColorTransform(double rm, double gm, double bm, double am, double ro = 0, double go = 0, double bo = 0, double ao = 0)
      : redMultiplier(rm),
        greenMultiplier(gm),
        blueMultiplier(bm),
        alphaMultiplier(am),
        redOffset(ro),
        greenOffset(go),
        blueOffset(bo),
        alphaOffset(ao) {}

  bool isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
           redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
  }

  // This transform applied after `inner`: a child's colours go through the child's
  // own transform first, then the parent's (parentCt.concat(childCt) gives the
  // child's transform on screen when called on a copy of the parent's).
  void concat(const ColorTransform& inner) {
    redOffset += inner.redOffset * redMultiplier;
    greenOffset += inner.greenOffset * greenMultiplier;
    blueOffset += inner.blueOffset * blueMultiplier;
    alphaOffset += inner.alphaOffset * alphaMultiplier;
    redMultiplier *= inner.redMultiplier;
    greenMultiplier *= inner.greenMultiplier;
    blueMultiplier *= inner.blueMultiplier;
    alphaMultiplier *= inner.alphaMultiplier;
  }

  // The colour 0xRRGGBB as an offset-only transform (multipliers 0).
  std::uint32_t color() const {
    auto channel = [](double v) -> std::uint32_t { return v <= 0 ? 0 : v >= 255 ? 255 : std::uint32_t(v); };
    return (channel(redOffset) << 16) | (channel(greenOffset) << 8) | channel(blueOffset);
  }
  void setColor(std::uint32_t rgb) {
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    redOffset = (rgb >> 16) & 0xFF;
    greenOffset = (rgb >> 8) & 0xFF;
    blueOffset = rgb & 0xFF;
  }

  bool operator==(const ColorTransform& other) const = default;
};

}  // namespace openfl::geom
