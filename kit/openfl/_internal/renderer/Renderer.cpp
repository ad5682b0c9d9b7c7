/*
 * Keeps the one renderer backend table, built on first use by backends().
 */
#include "openfl/_internal/renderer/Renderer.h"

namespace openfl::_internal::renderer {

Renderer::Table& Renderer::backends() {
  static Table table("renderer", "VESK_RENDERER");
  return table;
}

}  // namespace openfl::_internal::renderer
