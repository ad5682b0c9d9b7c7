#include "openfl/_internal/renderer/gl/GlRasterPolicy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using openfl::_internal::renderer::gl::GlRasterPolicy;
using openfl::geom::Matrix;
using openfl::geom::Rectangle;
using Motion = GlRasterPolicy::Motion;

namespace {

const GlRasterPolicy::Margin kMargin = [](const Matrix&, double) { return 2.0; };
const Rectangle kBox(-18, -14, 36, 28);

Matrix turned(double angle, double sx, double sy, double tx, double ty) {
  return Matrix(std::cos(angle) * sx, std::sin(angle) * sx, -std::sin(angle) * sy, std::cos(angle) * sy, tx, ty);
}

// The largest stretch of the quad on the target: how far the picture is enlarged.
double enlargement(const GlRasterPolicy::Placement& at) {
  const auto& q = at.quad.corners;
  const double w = at.width, h = at.height;
  const double a = (q[1][0] - q[0][0]) / w, b = (q[1][1] - q[0][1]) / w;
  const double c = (q[2][0] - q[0][0]) / h, d = (q[2][1] - q[0][1]) / h;
  const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
  return std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
}

TEST(GlRasterPolicyTest, ScalesRoundUpToTheNextEighthOfAnOctave) {
  const double step = std::exp2(1.0 / 8);
  for (double scale : {1.0, 0.25, 2.0, 3.0, 1.0001, 0.37, 7.9, 1e-3, 250.0}) {
    SCOPED_TRACE(scale);
    const double rounded = GlRasterPolicy::roundedScale(scale);
    EXPECT_GE(rounded, scale * (1 - 1e-9)) << "a picture is never enlarged";
    EXPECT_LT(rounded, scale * step);
    EXPECT_NEAR(std::log2(rounded) * 8, std::round(std::log2(rounded) * 8), 1e-9);
  }
  EXPECT_EQ(GlRasterPolicy::roundedScale(1), 1);
  EXPECT_EQ(GlRasterPolicy::roundedScale(0.25), 0.25);
  EXPECT_DOUBLE_EQ(GlRasterPolicy::roundedScale(3), std::exp2(13.0 / 8));
}

// Whatever the turn, skew or mirroring, the raster is unturned and the quad laid
// from it is nowhere enlarged (and shrunk by less than a step where there is no
// skew).
TEST(GlRasterPolicyTest, TransformingRastersAreUnturnedAndNeverEnlarged) {
  struct Case {
    const char* name;
    Matrix matrix;
  };
  const std::vector<Case> cases = {
      {"turned", turned(0.7, 1, 1, 0, 0)},
      {"turned and stretched", turned(2.1, 3, 0.5, 0, 0)},
      {"mirrored", Matrix(-1.5, 0, 0, 1.5, 0, 0)},
      {"skewed", Matrix(1, 0, 0.8, 1, 0, 0)},
      {"sheared hard", Matrix(1, 0.9, 0.9, 1, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Matrix raster = GlRasterPolicy::transformingRaster(c.matrix);
    EXPECT_EQ(raster.b, 0);
    EXPECT_EQ(raster.c, 0);
    GlRasterPolicy policy(4096);
    GlRasterPolicy::Placement at;
    // Drawn twice in a row with a change between: the second is transforming.
    ASSERT_TRUE(policy.place(&policy, 1, kBox, kMargin, Matrix(1, 0, 0, 1, 400, 300), 1, 800, 600, at));
    policy.endFrame();
    Matrix m = c.matrix;
    m.tx = 400;
    m.ty = 300;
    ASSERT_TRUE(policy.place(&policy, 1, kBox, kMargin, m, 1, 800, 600, at));
    EXPECT_EQ(at.motion, Motion::TRANSFORMING);
    EXPECT_LE(enlargement(at), 1 + 1e-6);
    // The quad's corners are where the matrix takes the picture's.
    const double u = -at.paint.tx / raster.a, v = -at.paint.ty / raster.d;
    EXPECT_NEAR(at.quad.corners[0][0], m.a * u + m.c * v + m.tx, 1e-3);
    EXPECT_NEAR(at.quad.corners[0][1], m.b * u + m.d * v + m.ty, 1e-3);
  }
  EXPECT_GT(enlargement([] {
              GlRasterPolicy policy(4096);
              GlRasterPolicy::Placement at;
              policy.place(&policy, 1, kBox, kMargin, {}, 1, 800, 600, at);
              policy.endFrame();
              policy.place(&policy, 1, kBox, kMargin, turned(0.3, 1.3, 1.3, 10, 10), 1, 800, 600, at);
              return at;
            }()),
            std::exp2(-1.0 / 8) - 1e-9);
}

// A drawing goes from new (exact) to moving or transforming with its matrix, and
// back to rest once the matrix holds for two frames; the policy asks for a frame
// while any drawing is in motion.
TEST(GlRasterPolicyTest, DrawingsSettleTwoFramesAfterTheirMatrixHolds) {
  GlRasterPolicy policy(4096);
  int drawing = 0;
  struct Step {
    const char* name;
    Matrix matrix;
    std::uint64_t version;
    Motion motion;
    bool anotherFrame;
  };
  const std::vector<Step> steps = {
      {"new", Matrix(1, 0, 0, 1, 10.3, 20), 1, Motion::RESTING, false},
      {"held", Matrix(1, 0, 0, 1, 10.3, 20), 1, Motion::RESTING, false},
      {"moved", Matrix(1, 0, 0, 1, 11.7, 20), 1, Motion::MOVING, true},
      {"held once", Matrix(1, 0, 0, 1, 11.7, 20), 1, Motion::MOVING, true},
      {"held twice", Matrix(1, 0, 0, 1, 11.7, 20), 1, Motion::RESTING, false},
      {"turned", turned(0.1, 1, 1, 11.7, 20), 1, Motion::TRANSFORMING, true},
      {"turned and moved", turned(0.2, 1, 1, 15, 20), 1, Motion::TRANSFORMING, true},
      {"moved after turning", turned(0.2, 1, 1, 16, 20), 1, Motion::MOVING, true},
      {"scaled", Matrix(1.1, 0, 0, 1.1, 16, 20), 1, Motion::TRANSFORMING, true},
      {"redrawn", Matrix(1.2, 0, 0, 1.2, 16, 20), 2, Motion::RESTING, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    GlRasterPolicy::Placement at;
    ASSERT_TRUE(policy.place(&drawing, step.version, kBox, kMargin, step.matrix, 1, 800, 600, at));
    EXPECT_EQ(at.motion, step.motion);
    policy.endFrame();
    EXPECT_EQ(policy.wantsAnotherFrame(), step.anotherFrame);
  }
  // A frame without the drawing: it comes back as new.
  policy.endFrame();
  GlRasterPolicy::Placement at;
  ASSERT_TRUE(policy.place(&drawing, 2, kBox, kMargin, Matrix(2, 0, 0, 2, 0, 0), 1, 800, 600, at));
  EXPECT_EQ(at.motion, Motion::RESTING);
}

// What names a picture (linear part, device scale, offset steps, raster pixels) is
// the same for every turn and for every offset within a step, so one picture serves.
TEST(GlRasterPolicyTest, TurningAndMovingDrawingsNameTheSamePicture) {
  auto name = [](const GlRasterPolicy::Placement& at) {
    return std::vector<double>{at.a,
                               at.b,
                               at.c,
                               at.d,
                               at.deviceScale,
                               double(at.phaseX),
                               double(at.phaseY),
                               double(at.x),
                               double(at.y),
                               double(at.width),
                               double(at.height)};
  };
  GlRasterPolicy policy(4096);
  int drawing = 0;
  GlRasterPolicy::Placement at;
  policy.place(&drawing, 1, kBox, kMargin, turned(0, 1.5, 1.5, 100, 100), 1, 800, 600, at);
  policy.endFrame();
  std::vector<double> turning;
  for (int frame = 1; frame < 40; ++frame) {
    ASSERT_TRUE(policy.place(&drawing, 1, kBox, kMargin, turned(frame * 0.17, 1.5, 1.5, 100 + frame * 3.3, 100), 1, 800,
                             600, at));
    policy.endFrame();
    ASSERT_EQ(at.motion, Motion::TRANSFORMING);
    if (turning.empty()) turning = name(at);
    EXPECT_EQ(name(at), turning) << "frame " << frame;
  }
  // Moving on half pixels: two pictures along x.
  std::vector<std::vector<double>> moving;
  for (int frame = 0; frame < 40; ++frame) {
    ASSERT_TRUE(policy.place(&drawing, 1, kBox, kMargin, Matrix(1, 0, 0, 1, 50 + frame * 0.37, 60), 1, 800, 600, at));
    policy.endFrame();
    if (frame == 0) continue;
    ASSERT_EQ(at.motion, Motion::MOVING);
    if (std::find(moving.begin(), moving.end(), name(at)) == moving.end()) moving.push_back(name(at));
    // The quad lands at the exact offset.
    EXPECT_NEAR(at.quad.corners[0][0] - at.x, 50 + frame * 0.37 - at.phaseX / 64.0, 1e-4);
  }
  EXPECT_EQ(moving.size(), std::size_t(GlRasterPolicy::kMotionSteps));
}

// A drawing too large to keep whole is rasterised only where it meets the target,
// whatever its motion; far-out offsets are rasterised where they stand.
TEST(GlRasterPolicyTest, HugeDrawingsKeepOnlyThePartOnTheTarget) {
  struct Case {
    const char* name;
    Matrix before, now;
    int maxTexture;
  };
  const std::vector<Case> cases = {
      {"zoomed at rest", Matrix(300, 0, 0, 300, -1000, -1000), Matrix(300, 0, 0, 300, -1000, -1000), 16384},
      {"zoomed, moving", Matrix(300, 0, 0, 300, -1000, -1000), Matrix(300, 0, 0, 300, -1010.5, -990.25), 16384},
      {"zoomed, turning", Matrix(300, 0, 0, 300, -1000, -1000), turned(0.2, 300, 300, -1000, -1000), 16384},
      {"past the texture limit", Matrix(1, 0, 0, 1, 0, 0), Matrix(1, 0, 0, 1, 0.5, 0), 48},
      {"far out", Matrix(1, 0, 0, 1, 0, 0), Matrix(1, 0, 0, 1, 3e8, 0), 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlRasterPolicy policy(c.maxTexture);
    int drawing = 0;
    const Rectangle local = c.maxTexture < 64 ? Rectangle(0, 0, 60, 30) : Rectangle(0, 0, 10, 10);
    const Rectangle seen = c.now.tx > 1e8 ? Rectangle(-3e8, 0, 3e8 + 40, 40) : local;
    GlRasterPolicy::Placement at;
    policy.place(&drawing, 1, seen, kMargin, c.before, 1, 40, 40, at);
    policy.endFrame();
    ASSERT_TRUE(policy.place(&drawing, 1, seen, kMargin, c.now, 1, 40, 40, at));
    EXPECT_LE(at.width, 41);
    EXPECT_LE(at.height, 41);
    EXPECT_GT(at.width * at.height, 0);
    EXPECT_EQ(at.x1 - at.x0, 40);
  }
}

}  // namespace
