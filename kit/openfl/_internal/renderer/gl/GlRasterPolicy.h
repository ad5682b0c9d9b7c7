#pragma once
// Where the GL drawer rasterises a vector drawing and how it lays the picture on the
// target, so that one picture serves a drawing while it moves, turns or zooms a
// little, and a drawing at rest shows exactly as Cairo draws it.
//
// - At rest (its matrix unchanged over its last two frames, or drawn for the first
//   time): rasterised at its exact matrix and subpixel offset (to 1/64 pixel).
// - Moving (only its offset changes): rasterised at its exact linear part and its
//   offset rounded to kMotionSteps a pixel; the picture is laid at the exact
//   position with bilinear filtering.
// - Transforming (its linear part changes: turning, skewing, zooming): rasterised
//   without its rotation, at its column scales rounded up to the next eighth of an
//   octave (so never enlarged on the target), and the quad is turned and shrunk
//   onto the target.
//
// A picture holds the whole drawing with a clear pixel round it, so a moved drawing
// finds it again wherever it lands. One that would pass kMaxPixels or the texture
// limit holds only the part on the target, at the exact linear part.
//
// The drawer asks for wantsAnotherFrame() after a frame with drawings in motion: the
// frame after they come to rest shows them exact.

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "openfl/_internal/renderer/gl/GlPrograms.h"
#include "openfl/geom/Matrix.h"
#include "openfl/geom/Rectangle.h"

namespace openfl::_internal::renderer::gl {

class GlRasterPolicy {
 public:
  // Offset steps a pixel for moving drawings: halves keep four pictures a drawing
  // (quarters, sixteen: past the cache on a busy stage) and stay within 48 levels of
  // the exact picture on an edge.
  static constexpr int kMotionSteps = 2;
  // Offsets of pictures at rest, in steps a pixel: within a level of exact.
  static constexpr int kRestSteps = 64;
  // Frames a matrix must hold before its drawing counts as at rest; two, so a
  // timeline at 24 frames a second on a 30-frame window does not settle on the
  // frames it holds.
  static constexpr int kSettleFrames = 2;
  // Largest whole picture, in pixels (16 MiB): beyond it only the part on the target
  // is rasterised.
  static constexpr long kMaxPixels = 4L << 20;

  enum class Motion { RESTING, MOVING, TRANSFORMING };

  // A drawing's picture and its place on the target.
  struct Placement {
    Motion motion = Motion::RESTING;
    // Local space to the picture's pixels: Cairo's transform for rasterising it.
    geom::Matrix paint;
    // The raster's linear part (the paint matrix's), as the picture's key.
    double a = 1, b = 0, c = 0, d = 1;
    // The device scale the picture is rasterised for (rounded while transforming).
    double deviceScale = 1;
    // The offset the picture is rasterised at, in 1/kRestSteps pixels.
    int phaseX = 0, phaseY = 0;
    // The picture's pixels in raster space (the drawing's raster origin at 0).
    int x = 0, y = 0, width = 0, height = 0;
    // True when the picture is made at an offset too far out to key by steps: the
    // exact offset is part of what it shows.
    bool exactOffset = false;
    // The picture's corners on the target (x, y) and on the texture (u, v).
    GlPrograms::Quad quad{};
    // The target pixels [x0, x1) x [y0, y1) the quad reaches, cut to the target.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  // The extra pixels a drawing reaches round its local bounds under a raster matrix.
  using Margin = std::function<double(const geom::Matrix& raster, double deviceScale)>;

  explicit GlRasterPolicy(int maxTextureSize) : maxTextureSize_(maxTextureSize) {}

  // Places `drawing` (a drawing object's address, naming it across frames, and its
  // version) of local bounds `local` under `matrix` on a width x height target, and
  // notes its matrix for the next frame. False when nothing of it reaches the
  // target.
  bool place(const void* drawing, std::uint64_t version, const geom::Rectangle& local, const Margin& margin,
             const geom::Matrix& matrix, double deviceScale, int width, int height, Placement& placement);

  // Ends a frame: drawings not drawn in it count as new in the next.
  void endFrame();
  // Whether the last frame showed drawings in motion, which the next shows at rest.
  bool wantsAnotherFrame() const { return moved_; }
  // Drawings placed in motion so far: a picture made from them (a filtered group)
  // is not one to keep, as the next frame shows them at rest.
  std::uint64_t placedInMotion() const { return placedInMotion_; }

  // The raster scale for a scale: the next eighth of an octave up (a scale on a step
  // stays).
  static double roundedScale(double scale);
  // The rotation-free raster matrix for a linear part: its column scales, grown by
  // its skew so the quad is nowhere enlarged, each rounded.
  static geom::Matrix transformingRaster(const geom::Matrix& matrix);

 private:
  struct Seen {
    std::uint64_t version = 0;
    geom::Matrix matrix;
    double deviceScale = 1;
    // Frames in a row the matrix has held, up to kSettleFrames.
    int held = kSettleFrames;
    Motion motion = Motion::RESTING;
  };

  Motion motionOf(const void* drawing, std::uint64_t version, const geom::Matrix& matrix, double deviceScale);

  int maxTextureSize_;
  std::unordered_map<const void*, Seen> thisFrame_;
  std::unordered_map<const void*, Seen> lastFrame_;
  bool moving_ = false;
  bool moved_ = false;
  std::uint64_t placedInMotion_ = 0;
};

}  // namespace openfl::_internal::renderer::gl
