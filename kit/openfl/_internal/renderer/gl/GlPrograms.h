#pragma once
// The shaders the GL drawer draws with, compiled once per context: one that draws a
// textured quad through a colour transform on premultiplied colours, and one that
// composites a layer onto what lies under it with a blend mode and a mask.

#include <epoxy/gl.h>

#include "openfl/display/BlendMode.h"
#include "openfl/geom/ColorTransform.h"

namespace openfl::_internal::renderer::gl {

class GlPrograms {
 public:
  // Compiles and links; raises with the compiler's log when that fails.
  GlPrograms();
  ~GlPrograms();
  GlPrograms(const GlPrograms&) = delete;
  GlPrograms& operator=(const GlPrograms&) = delete;

  // A quad of four corners (x, y in target pixels; u, v on the texture), in the
  // order top-left, top-right, bottom-left, bottom-right.
  struct Quad {
    float corners[4][4];
  };

  // A picture's rectangle, 0..width x 0..height on its texture's u, v scaled by that
  // size, whose edges are antialiased: each pixel is weighed by how much of it the
  // rectangle covers across its edges. `pixelsX` is how many target pixels one unit
  // of the picture's x spans across its left and right edges; `pixelsY` likewise for
  // the top and bottom edges.
  struct Edges {
    float width = 0, height = 0;
    float pixelsX = 0, pixelsY = 0;
  };

  // Draws `texture` (premultiplied, bound to unit 0 by the caller's sampler state)
  // over the quad with premultiplied "over" blending; with `edges`, only what lies
  // within them shows, with smooth edges (the quad may reach past them).
  void drawQuad(const Quad& quad, int targetWidth, int targetHeight, const geom::ColorTransform& colorTransform,
                const Edges* edges = nullptr);

  // Writes, over the target's pixels within (x, y, width, height) (top-left origin),
  // the layer (unit 0) blended with `mode` onto the backdrop (unit 1, a copy of
  // those pixels), shown only where the mask (unit 2) covers when `masked`. Blending
  // is off: the shader computes the final pixel.
  void composite(display::BlendMode mode, bool masked, int x, int y, int width, int height, int targetWidth,
                 int targetHeight);

  // The number the compositing shader knows a mode by.
  static int blendCode(display::BlendMode mode);

 private:
  // Sets the program's corners (it is in use) and the vertex array.
  void upload(GLint location, const Quad& quad);

  GLuint vertexArray_ = 0;
  GLuint quadProgram_ = 0;
  GLint quadCorners_ = -1;
  GLint quadTargetSize_ = -1;
  GLint quadMultiplier_ = -1;
  GLint quadOffset_ = -1;
  GLint quadTransformed_ = -1;
  GLint quadEdged_ = -1;
  GLint quadEdges_ = -1;
  GLuint compositeProgram_ = 0;
  GLint compositeCorners_ = -1;
  GLint compositeTargetSize_ = -1;
  GLint compositeMode_ = -1;
  GLint compositeMasked_ = -1;
};

}  // namespace openfl::_internal::renderer::gl
