#include "openfl/display/Stage.h"

#include "lime/app/Application.h"
#include "openfl/_internal/renderer/Renderer.h"
#include "openfl/display/Window.h"

namespace openfl::display {

Stage::Stage(Window& window) : window_(&window) {
  updateHandle_ = window.application().onUpdate.add([this](int deltaTime) { update(deltaTime); });
  renderHandle_ = window.onRender.add([this](const lime::ui::RenderContext& context) { render(context); });
}

Stage::~Stage() { detach(); }

void Stage::detach() {
  if (!window_) return;
  window_->application().onUpdate.remove(updateHandle_);
  window_->onRender.remove(renderHandle_);
  lastColor_ = window_->background();
  window_ = nullptr;
}

int Stage::stageWidth() const { return window_ ? window_->width() : 0; }
int Stage::stageHeight() const { return window_ ? window_->height() : 0; }
std::uint32_t Stage::color() const { return window_ ? window_->background() : lastColor_; }
void Stage::setColor(std::uint32_t color) {
  if (window_) window_->setBackground(color);
}

void Stage::update(int deltaTime) {
  (void)deltaTime;
  ++frames_;
  // The display list's "enterFrame" and the timeline advance go here.
}

void Stage::render(const lime::ui::RenderContext& context) {
  _internal::renderer::Renderer& renderer = window_->renderer();
  renderer.beginFrame(context.width, context.height, color());
  // The display list draws here, over the background.
  renderer.endFrame();
}

}  // namespace openfl::display
