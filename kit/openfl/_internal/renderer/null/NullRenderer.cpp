/*
 * Registers the "null" backend, whose factory ignores the window and always makes a NullRenderer.
 */
#include "openfl/_internal/renderer/null/NullRenderer.h"

namespace openfl::_internal::renderer::null {
namespace {
[[maybe_unused]] const bool registered =
    Renderer::backends().add({"null", 100, true, [](lime::ui::Window&) -> std::unique_ptr<Renderer> {
                                return std::make_unique<NullRenderer>();
                              }});
}  // namespace
}  // namespace openfl::_internal::renderer::null
