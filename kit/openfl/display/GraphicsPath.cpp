/*
 * Records paths as a list of move, line and quadratic-curve commands beside a flat list of
 * coordinates, and answers two questions about them: their exact extent and whether a point lies
 * inside them. Both queries walk the commands in order, keeping the current point and a cursor
 * into the coordinates that moves on by two for a move or line and four for a curve. Only lines
 * and curves count as segments, so a path of moves alone has empty bounds. The inside test casts a
 * ray towards +x and counts crossings, closing every sub-path back to its start.
 */
#include "openfl/display/GraphicsPath.h"

#include <algorithm>
#include <cmath>

namespace openfl::display {

namespace {

// Starts inverted, at the infinities, so the first point added sets all four edges.
struct Extent {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  void add(double x, double y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
};

// The quadratic Bézier coordinate at t. For example, p0 = 0, p1 = 10, p2 = 0 at t = 0.5 gives 0 +
// 2·0.25·10 + 0 = 5.
double quadAt(double p0, double p1, double p2, double t) {
  double u = 1 - t;
  return u * u * p0 + 2 * u * t * p1 + t * t * p2;
}

// The parameter where a quadratic's coordinate turns, if strictly inside (0, 1).
bool quadTurn(double p0, double p1, double p2, double& t) {
  // This is where the derivative is zero: t = (p0 − p1) / (p0 − 2p1 + p2). For 0, 10, 0 that is
  // −10 / −20 = 0.5. A zero denominator means the coordinate is linear in t and has no turn.
  double denominator = p0 - 2 * p1 + p2;
  if (denominator == 0) return false;
  t = (p0 - p1) / denominator;
  return t > 0 && t < 1;
}

// Crossings of the ray from (px, py) towards +x with the segment (x0, y0)-(x1, y1),
// half-open in y so a vertex on the ray counts once.
int lineCrossings(double x0, double y0, double x1, double y1, double px, double py) {
  // Segments lying wholly on one side of py give no crossing, and so do horizontal ones. This also
  // means y1 − y0 is never zero in the division below.
  if ((y0 <= py) == (y1 <= py)) return 0;
  double x = x0 + (py - y0) / (y1 - y0) * (x1 - x0);
  return x > px ? 1 : 0;
}

// The same for a quadratic piece that is monotone in y between t0 and t1.
int monotoneQuadCrossings(const double* x, const double* y, double t0, double t1, double px, double py) {
  double ya = quadAt(y[0], y[1], y[2], t0), yb = quadAt(y[0], y[1], y[2], t1);
  if ((ya <= py) == (yb <= py)) return 0;
  // Solve a t^2 + b t + c = 0 for y(t) = py, keeping the root inside [t0, t1].
  double a = y[0] - 2 * y[1] + y[2], b = 2 * (y[1] - y[0]), c = y[0] - py;
  double t;
  if (std::fabs(a) < 1e-12) {
    t = -c / b;
  } else {
    // A discriminant that rounding makes slightly negative is treated as a double root.
    double disc = std::max(0.0, b * b - 4 * a * c);
    double root = std::sqrt(disc);
    // This form avoids cancellation: q/a and c/q are the two roots. The one inside the piece is
    // kept, with 1e-9 of slack.
    double q = -0.5 * (b + std::copysign(root, b));
    double r1 = q / a, r2 = q != 0 ? c / q : r1;
    double lo = std::min(t0, t1) - 1e-9, hi = std::max(t0, t1) + 1e-9;
    t = (r1 >= lo && r1 <= hi) ? r1 : r2;
  }
  // Rounding may still leave t just outside the piece.
  t = std::clamp(t, std::min(t0, t1), std::max(t0, t1));
  return quadAt(x[0], x[1], x[2], t) > px ? 1 : 0;
}

}  // namespace

void GraphicsPath::moveTo(double x, double y) {
  // A move right after a move only changes where the next segment starts.
  if (!commands_.empty() && commands_.back() == Command::MOVE_TO) {
    data_[data_.size() - 2] = x;
    data_[data_.size() - 1] = y;
    return;
  }
  commands_.push_back(Command::MOVE_TO);
  data_.insert(data_.end(), {x, y});
}

void GraphicsPath::lineTo(double x, double y) {
  // A segment with no move before it starts at the origin.
  if (commands_.empty()) moveTo(0, 0);
  commands_.push_back(Command::LINE_TO);
  data_.insert(data_.end(), {x, y});
  ++segments_;
}

void GraphicsPath::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
  if (commands_.empty()) moveTo(0, 0);
  commands_.push_back(Command::CURVE_TO);
  data_.insert(data_.end(), {controlX, controlY, anchorX, anchorY});
  ++segments_;
}

// A move widens the extent only once a segment follows it, so trailing or repeated moves add
// nothing.
geom::Rectangle GraphicsPath::bounds() const {
  Extent e;
  double cx = 0, cy = 0;
  bool pendingMove = false;
  double moveX = 0, moveY = 0;
  std::size_t i = 0;
  for (Command command : commands_) {
    switch (command) {
      case Command::MOVE_TO:
        cx = data_[i];
        cy = data_[i + 1];
        i += 2;
        pendingMove = true;
        moveX = cx;
        moveY = cy;
        break;
      case Command::LINE_TO:
        if (pendingMove) e.add(moveX, moveY);
        pendingMove = false;
        cx = data_[i];
        cy = data_[i + 1];
        i += 2;
        e.add(cx, cy);
        break;
      case Command::CURVE_TO: {
        if (pendingMove) e.add(moveX, moveY);
        pendingMove = false;
        double x[3] = {cx, data_[i], data_[i + 2]}, y[3] = {cy, data_[i + 1], data_[i + 3]};
        i += 4;
        double t;
        // Each axis's turning point adds the whole curve point at that t. For example, (0,0) with
        // control (10,10) to anchor (0,20) turns in x at t = 0.5, at (5, 10). The right edge is
        // therefore 5, not the control's 10.
        if (quadTurn(x[0], x[1], x[2], t)) e.add(quadAt(x[0], x[1], x[2], t), quadAt(y[0], y[1], y[2], t));
        if (quadTurn(y[0], y[1], y[2], t)) e.add(quadAt(x[0], x[1], x[2], t), quadAt(y[0], y[1], y[2], t));
        cx = x[2];
        cy = y[2];
        e.add(cx, cy);
        break;
      }
    }
  }
  // Without any segment the extent is still infinite, so the result is the empty rectangle.
  if (segments_ == 0) return {};
  return {e.left, e.top, e.right - e.left, e.bottom - e.top};
}

bool GraphicsPath::containsEvenOdd(double px, double py) const {
  int crossings = 0;
  double cx = 0, cy = 0, startX = 0, startY = 0;
  std::size_t i = 0;
  for (Command command : commands_) {
    switch (command) {
      case Command::MOVE_TO:
        // Closes the previous sub-path. Before the first move, current point and start are both
        // (0, 0), and that zero-length segment adds no crossing.
        crossings += lineCrossings(cx, cy, startX, startY, px, py);
        cx = startX = data_[i];
        cy = startY = data_[i + 1];
        i += 2;
        break;
      case Command::LINE_TO:
        crossings += lineCrossings(cx, cy, data_[i], data_[i + 1], px, py);
        cx = data_[i];
        cy = data_[i + 1];
        i += 2;
        break;
      case Command::CURVE_TO: {
        double x[3] = {cx, data_[i], data_[i + 2]}, y[3] = {cy, data_[i + 1], data_[i + 3]};
        i += 4;
        double t;
        // Splitting at the turn in y makes each piece monotone, so each crosses the ray at most
        // once.
        if (quadTurn(y[0], y[1], y[2], t)) {
          crossings += monotoneQuadCrossings(x, y, 0, t, px, py);
          crossings += monotoneQuadCrossings(x, y, t, 1, px, py);
        } else {
          crossings += monotoneQuadCrossings(x, y, 0, 1, px, py);
        }
        cx = x[2];
        cy = y[2];
        break;
      }
    }
  }
  // The last sub-path closes too.
  crossings += lineCrossings(cx, cy, startX, startY, px, py);
  // An odd count of crossings means inside.
  return crossings % 2 == 1;
}

}  // namespace openfl::display
