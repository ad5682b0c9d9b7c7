#pragma once
// A 2D affine transform:
//   | a  c  tx |
//   | b  d  ty |
// A point (x, y) maps to (a x + c y + tx, b x + d y + ty).

#include <cmath>

#include "openfl/geom/Point.h"
#include "openfl/geom/Rectangle.h"

namespace openfl::geom {

struct Matrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double tx = 0;
  double ty = 0;

  Matrix() = default;
  Matrix(double a, double b, double c, double d, double tx, double ty) : a(a), b(b), c(c), d(d), tx(tx), ty(ty) {}

  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  bool isFinite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(tx) &&
           std::isfinite(ty);
  }

  void setTo(double na, double nb, double nc, double nd, double ntx, double nty) { *this = {na, nb, nc, nd, ntx, nty}; }
  // Back to the identity.
  void identity() { *this = {}; }

  // This transform followed by `m` (this = m * this), as the display list nests:
  // child.concat(parent) gives the child's transform in the parent's space.
  void concat(const Matrix& m) {
    double na = a * m.a + b * m.c;
    double nb = a * m.b + b * m.d;
    double nc = c * m.a + d * m.c;
    double nd = c * m.b + d * m.d;
    double ntx = tx * m.a + ty * m.c + m.tx;
    double nty = tx * m.b + ty * m.d + m.ty;
    *this = {na, nb, nc, nd, ntx, nty};
  }

  // this followed by m, as a new matrix.
  Matrix then(const Matrix& m) const {
    Matrix r = *this;
    r.concat(m);
    return r;
  }

  double determinant() const { return a * d - b * c; }

  // The inverse; a singular matrix becomes the all-zero matrix translated to
  // minus its translation, so nothing maps anywhere sensible but nothing divides by 0.
  void invert() {
    double det = determinant();
    if (det == 0 || !std::isfinite(det)) {
      *this = {0, 0, 0, 0, -tx, -ty};
      return;
    }
    double na = d / det, nb = -b / det, nc = -c / det, nd = a / det;
    double ntx = -(na * tx + nc * ty);
    double nty = -(nb * tx + nd * ty);
    *this = {na, nb, nc, nd, ntx, nty};
  }

  Matrix inverted() const {
    Matrix r = *this;
    r.invert();
    return r;
  }

  void translate(double dx, double dy) {
    tx += dx;
    ty += dy;
  }
  void scale(double sx, double sy) { concat({sx, 0, 0, sy, 0, 0}); }
  void rotate(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    concat({cs, sn, -sn, cs, 0, 0});
  }

  // The gradient box of the drawing API: a matrix that maps the unit gradient square
  // (-819.2..819.2 on each side) onto a box of the given size, rotation and offset.
  void createGradientBox(double width, double height, double rotation = 0, double x = 0, double y = 0) {
    double sx = width / 1638.4, sy = height / 1638.4;
    double cs = std::cos(rotation), sn = std::sin(rotation);
    *this = {cs * sx, sn * sy, -sn * sx, cs * sy, x + width / 2, y + height / 2};
  }
  void createBox(double sx, double sy, double rotation = 0, double x = 0, double y = 0) {
    double cs = std::cos(rotation), sn = std::sin(rotation);
    *this = {cs * sx, sn * sy, -sn * sx, cs * sy, x, y};
  }

  Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }

  // The axis-aligned bounds of a rectangle after this transform.
  Rectangle transformRect(const Rectangle& r) const {
    Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}), transformPoint({r.x, r.bottom()}),
                  transformPoint({r.right(), r.bottom()})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (const Point& q : p) {
      l = std::fmin(l, q.x);
      t = std::fmin(t, q.y);
      rr = std::fmax(rr, q.x);
      bb = std::fmax(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }

  bool operator==(const Matrix& other) const = default;
};

}  // namespace openfl::geom
