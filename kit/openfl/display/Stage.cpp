#include "openfl/display/Stage.h"

#include <functional>
#include <iostream>
#include <string>

#include "lime/app/Application.h"
#include "openfl/_internal/renderer/Renderer.h"
#include "openfl/display/DisplayRevision.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/display/Sprite.h"
#include "openfl/display/Window.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/events/UncaughtErrorEvent.h"
#include "openfl/text/TextField.h"
#include "runtime/Error.h"

namespace openfl::display {

using events::Event;
using events::MouseEvent;

namespace {

std::string textOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const runtime::Error& e) {
    return e.text();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::shared_ptr<InteractiveObject> sharedInteractive(InteractiveObject* object) {
  if (!object) return nullptr;
  return std::static_pointer_cast<InteractiveObject>(object->weak_from_this().lock());
}

// The deepest visible object drawn under the point (local to `object`), or null.
DisplayObject* deepestHit(DisplayObject& object, double localX, double localY, double stageX, double stageY) {
  if (!object.visible) return nullptr;
  if (object.mask && !object.mask->hitTestPoint(stageX, stageY, true)) return nullptr;
  if (auto* container = object.asContainer()) {
    const auto& children = container->children();
    for (auto at = children.rbegin(); at != children.rend(); ++at) {
      DisplayObject& child = **at;
      geom::Point inChild = child.matrix().inverted().transformPoint({localX, localY});
      if (DisplayObject* hit = deepestHit(child, inChild.x, inChild.y, stageX, stageY)) return hit;
    }
    return object.hitTestOwn(localX, localY, true) ? &object : nullptr;
  }
  // A button is hit through its hit-test state; other objects by their own drawing.
  return object.hitTestLocal(localX, localY, true) ? &object : nullptr;
}

// The window numbers keys as the platform does (SDL's key codes and modifier bits);
// text fields take the display kit's numbers: upper-case letters, and the arrows,
// Home, End and Delete at their own codes.
constexpr int kScancodeKey = 1 << 30;
constexpr int kShiftModifiers = 0x0003;    // left, right
constexpr int kControlModifiers = 0x00C0;  // left, right

unsigned displayKeyCode(int keyCode) {
  if (keyCode >= 'a' && keyCode <= 'z') return unsigned(keyCode - 'a' + 'A');
  switch (keyCode) {
    case 127:
      return text::TextField::DELETE;
    case kScancodeKey | 0x4A:
      return text::TextField::HOME;
    case kScancodeKey | 0x4D:
      return text::TextField::END;
    case kScancodeKey | 0x4F:
      return text::TextField::RIGHT;
    case kScancodeKey | 0x50:
      return text::TextField::LEFT;
    case kScancodeKey | 0x51:
      return text::TextField::DOWN;
    case kScancodeKey | 0x52:
      return text::TextField::UP;
    case kScancodeKey | 0x58:  // the keypad's Enter
      return text::TextField::ENTER;
    default:
      // Other keys without a character of their own have no code text fields use.
      return (keyCode & kScancodeKey) ? 0 : unsigned(keyCode);
  }
}

text::TextField* inputField(InteractiveObject* object) {
  auto* field = dynamic_cast<text::TextField*>(object);
  return field && field->type() == text::TextFieldType::INPUT ? field : nullptr;
}

bool showsHand(const InteractiveObject* target) {
  for (const DisplayObject* at = target; at; at = at->parent()) {
    if (auto* button = dynamic_cast<const SimpleButton*>(at)) {
      if (button->enabled && button->useHandCursor) return true;
    }
    if (auto* sprite = dynamic_cast<const Sprite*>(at)) {
      if (sprite->buttonMode && sprite->useHandCursor) return true;
    }
  }
  return false;
}

}  // namespace

Stage::Stage(Window& window) : window_(&window) {
  setStage(this);
  hookWindow(window);
}

Stage::~Stage() { detach(); }

void Stage::detach() { unhookWindow(); }

void Stage::hookWindow(Window& window) {
  updateHandle_ = window.application().onUpdate.add([this](int deltaTime) { update(deltaTime); });
  renderHandle_ = window.onRender.add([this](lime::ui::RenderContext& context) { render(context); });
  // The window system threw the picture away (uncovered, restored): draw it again.
  exposeHandle_ = window.onExpose.add([this] { loseThePicture(); });
  mouseMoveHandle_ = window.onMouseMove.add([this](double x, double y) { onMouseMove(x, y); });
  mouseDownHandle_ = window.onMouseDown.add([this](double x, double y, int button) {
    if (button == 0) onMouseButton(x, y, Press::DOWN);
  });
  mouseUpHandle_ = window.onMouseUp.add([this](double x, double y, int button) {
    if (button == 0) onMouseButton(x, y, Press::UP);
  });
  keyDownHandle_ = window.onKeyDown.add([this](int keyCode, int modifier) { onKeyDown(keyCode, modifier); });
  textInputHandle_ = window.onTextInput.add([this](const std::string& text) { onTextInput(text); });
  resizeHandle_ = window.onResize.add([this](int, int) {
    loseThePicture();
    guarded([this] {
      Event resize(Event::RESIZE);
      dispatchEvent(resize);
    });
  });
}

void Stage::loseThePicture() {
  pictureLost_ = true;
  settleFrames_ = kSettleFrames;
}

void Stage::unhookWindow() {
  if (!window_) return;
  window_->application().onUpdate.remove(updateHandle_);
  window_->onRender.remove(renderHandle_);
  window_->onExpose.remove(exposeHandle_);
  window_->onMouseMove.remove(mouseMoveHandle_);
  window_->onMouseDown.remove(mouseDownHandle_);
  window_->onMouseUp.remove(mouseUpHandle_);
  window_->onResize.remove(resizeHandle_);
  window_->onKeyDown.remove(keyDownHandle_);
  window_->onTextInput.remove(textInputHandle_);
  lastColor_ = window_->background();
  window_ = nullptr;
}

int Stage::stageWidth() const { return window_ ? window_->width() : 0; }
int Stage::stageHeight() const { return window_ ? window_->height() : 0; }
std::uint32_t Stage::color() const { return window_ ? window_->background() : lastColor_; }
void Stage::setColor(std::uint32_t color) {
  if (window_) window_->setBackground(color);
}

std::shared_ptr<InteractiveObject> Stage::focus() const {
  auto focus = focus_.lock();
  return focus && focus->stage() == this ? focus : nullptr;
}

void Stage::setFocus(std::shared_ptr<InteractiveObject> focus) { focus_ = focus; }

void Stage::__handleError(std::exception_ptr error) {
  events::UncaughtErrorEvent event(events::UncaughtErrorEvent::UNCAUGHT_ERROR, true, true, error);
  __uncaughtErrorEvents->dispatchEvent(event);
  if (event.isDefaultPrevented()) return;
  std::cerr << textOf(error) << std::endl;
  std::rethrow_exception(error);
}

template <typename Work>
void Stage::guarded(Work&& work) {
  // Without a listener the error travels on to the application's entry untouched.
  if (!__uncaughtErrorEvents->__enabled()) {
    work();
    return;
  }
  try {
    work();
  } catch (...) {
    __handleError(std::current_exception());
  }
}

void Stage::update(int deltaTime) {
  ++frames_;
  runFrame(deltaTime);
}

bool Stage::pictureStale(const lime::ui::RenderContext& context) const {
  return pictureLost_ || settleFrames_ > 0 || rendererAsks_ || DisplayRevision::current() != drawnRevision_ ||
         context.width != drawnWidth_ || context.height != drawnHeight_ || color() != drawnColor_;
}

void Stage::render(lime::ui::RenderContext& context) {
  if (!pictureStale(context)) {
    context.keptPicture = true;
    return;
  }
  // Taken before drawing: a change made while drawing shows in the next frame.
  const std::uint64_t revision = DisplayRevision::current();
  _internal::renderer::Renderer& renderer = window_->renderer();
  renderer.beginFrame(context.width, context.height, color());
  // Stage units are the window's own; a drawable of more pixels (high DPI) scales up.
  const double scaleX = stageWidth() > 0 ? double(context.width) / stageWidth() : 1;
  const double scaleY = stageHeight() > 0 ? double(context.height) / stageHeight() : 1;
  renderer.drawDisplayList(*this, geom::Matrix(scaleX, 0, 0, scaleY, 0, 0));
  renderer.endFrame();
  context.drew = true;
  ++framesDrawn_;
  if (!pictureLost_ && settleFrames_ > 0) --settleFrames_;
  pictureLost_ = false;
  // A renderer that drew moving drawings from pictures made for motion draws them
  // exact once they rest.
  rendererAsks_ = renderer.wantsAnotherFrame();
  drawnRevision_ = revision;
  drawnWidth_ = context.width;
  drawnHeight_ = context.height;
  drawnColor_ = color();
}

// A template, not a std::function: this runs for every object on the stage twice a frame.
template <typename Wanted>
void Stage::collect(DisplayObject& object, const Wanted& wanted, std::vector<std::shared_ptr<DisplayObject>>& into) {
  auto* container = object.asContainer();
  if (!container) return;
  for (const auto& child : container->children()) {
    if (wanted(*child)) into.push_back(child);
    if (child->asContainer()) {
      collect(*child, wanted, into);
    } else if (auto* button = child->asSimpleButton()) {
      // A button's shown state is on the stage with it, though not its child.
      if (auto state = button->showCurrentState()) {
        if (wanted(*state)) into.push_back(state);
        collect(*state, wanted, into);
      }
    }
  }
}

void Stage::runFrame(int deltaTime) {
  static const std::string kEnterFrame = Event::ENTER_FRAME;
  guarded([&] {
    // Only the objects that listen are held; objects added by a listener get their
    // first "enterFrame" next frame.
    std::vector<std::shared_ptr<DisplayObject>> objects;
    objects.swap(walk_);
    objects.clear();
    collect(
        *this, [](DisplayObject& object) { return object.hasEventListener(kEnterFrame); }, objects);
    Event enterFrame(kEnterFrame);
    if (hasEventListener(kEnterFrame)) dispatchEvent(enterFrame);
    for (const auto& object : objects) object->dispatchEvent(enterFrame);

    // The clips on the stage once the listeners have run move on.
    objects.clear();
    collect(
        *this, [](DisplayObject& object) { return object.asMovieClip() != nullptr; }, objects);
    // A script of a clip run before may have taken a later one off this stage.
    for (const auto& object : objects) {
      if (object->stage() == this) object->asMovieClip()->advance(deltaTime);
    }
    objects.clear();
    walk_.swap(objects);
  });
}

std::shared_ptr<InteractiveObject> Stage::mouseTarget(double x, double y) {
  DisplayObject* hit = deepestHit(*this, x, y, x, y);
  InteractiveObject* target = nullptr;
  for (DisplayObject* at = hit; at && !target; at = at->parent()) {
    auto* interactive = dynamic_cast<InteractiveObject*>(at);
    if (interactive && interactive->mouseEnabled) target = interactive;
  }
  // A container that keeps the mouse from its children takes their input itself.
  for (DisplayObject* at = target ? target->parent() : nullptr; at; at = at->parent()) {
    auto* container = static_cast<DisplayObjectContainer*>(at);
    if (!container->mouseChildren) target = container;
  }
  auto shared = sharedInteractive(target);
  return shared ? shared : sharedInteractive(this);
}

void Stage::sendMouse(InteractiveObject& target, const char* type, double x, double y, bool bubbles) {
  MouseEvent event(type, bubbles, false, 0, 0, buttonDown_);
  geom::Point local = target.globalToLocal({x, y});
  event.localX = local.x;
  event.localY = local.y;
  event.stageX = x;
  event.stageY = y;
  target.dispatchEvent(event);
}

void Stage::hover(double x, double y) {
  auto target = mouseTarget(x, y);
  auto previous = hovered_.lock();
  if (target != previous) {
    hovered_ = target;
    if (previous) sendMouse(*previous, MouseEvent::MOUSE_OUT, x, y);
    // Rolls go to each object the pointer left or entered, not to the ones it stays within.
    auto within = [](const DisplayObject* object, const DisplayObject* outer) {
      for (const DisplayObject* at = object; at; at = at->parent()) {
        if (at == outer) return true;
      }
      return false;
    };
    for (DisplayObject* at = previous.get(); at; at = at->parent()) {
      if (within(target.get(), at)) break;
      if (auto rolled = sharedInteractive(dynamic_cast<InteractiveObject*>(at)))
        sendMouse(*rolled, MouseEvent::ROLL_OUT, x, y, false);
    }
    std::vector<std::shared_ptr<InteractiveObject>> entered;
    for (DisplayObject* at = target.get(); at; at = at->parent()) {
      if (within(previous.get(), at)) break;
      if (auto rolled = sharedInteractive(dynamic_cast<InteractiveObject*>(at))) entered.push_back(rolled);
    }
    for (auto at = entered.rbegin(); at != entered.rend(); ++at) sendMouse(**at, MouseEvent::ROLL_OVER, x, y, false);
    sendMouse(*target, MouseEvent::MOUSE_OVER, x, y);
  }
  bool hand = showsHand(target.get());
  if (hand != handShown_ && window_) {
    handShown_ = hand;
    window_->setCursor(hand ? lime::ui::MouseCursor::POINTER : lime::ui::MouseCursor::ARROW);
  }
}

void Stage::onMouseMove(double x, double y) {
  guarded([&] {
    hover(x, y);
    if (auto target = hovered_.lock()) sendMouse(*target, MouseEvent::MOUSE_MOVE, x, y);
  });
}

void Stage::onMouseButton(double x, double y, Press press) {
  guarded([&] {
    hover(x, y);
    auto target = hovered_.lock();
    if (!target) return;
    if (press == Press::DOWN) {
      // A press on an input field gives it the keyboard, with the caret where it
      // was pressed; a press anywhere else takes the keyboard from the field.
      if (auto* field = inputField(target.get())) {
        focus_ = target;
        geom::Point local = field->globalToLocal({x, y});
        std::size_t at = field->indexAtPoint(local.x, local.y);
        field->setSelection(at, at);
      } else if (inputField(focus().get())) {
        focus_.reset();
      }
      buttonDown_ = true;
      pressed_ = target;
      sendMouse(*target, MouseEvent::MOUSE_DOWN, x, y);
      return;
    }
    buttonDown_ = false;
    auto pressed = pressed_.lock();
    pressed_.reset();
    sendMouse(*target, MouseEvent::MOUSE_UP, x, y);
    if (pressed == target) {
      sendMouse(*target, MouseEvent::CLICK, x, y);
    } else if (pressed) {
      sendMouse(*pressed, MouseEvent::RELEASE_OUTSIDE, x, y, false);
    }
  });
}

void Stage::onKeyDown(int keyCode, int modifier) {
  guarded([&] {
    auto focused = focus();
    auto* field = inputField(focused.get());
    if (!field) return;
    unsigned code = displayKeyCode(keyCode);
    if (code != 0) field->onKeyDown(code, modifier & kShiftModifiers, modifier & kControlModifiers);
  });
}

void Stage::onTextInput(const std::string& text) {
  guarded([&] {
    // Held: a listener of the change may take the field off the list.
    auto focused = focus();
    if (auto* field = inputField(focused.get())) field->onTextInput(text);
  });
}

}  // namespace openfl::display
