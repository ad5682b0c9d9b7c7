/*
 * Tracks whether the mouse is over and pressed on the button from its own mouse events, and after
 * each change moves the chosen state onto the button's stage. showCurrentState compares that state
 * with the weakly held one shown before, counts any change in DisplayRevision, takes the old one
 * off the stage and puts the new one on. Bounds come from the current state and hits from the
 * hit-test state, each through that state's matrix.
 */
#include "openfl/display/SimpleButton.h"

#include "openfl/display/DisplayRevision.h"
#include "openfl/events/MouseEvent.h"

namespace openfl::display {

using events::EventListener;
using events::MouseEvent;

SimpleButton::SimpleButton(std::shared_ptr<DisplayObject> upState, std::shared_ptr<DisplayObject> overState,
                           std::shared_ptr<DisplayObject> downState, std::shared_ptr<DisplayObject> hitTestState)
    : upState(std::move(upState)),
      overState(std::move(overState)),
      downState(std::move(downState)),
      hitTestState(std::move(hitTestState)) {
  addEventListener(MouseEvent::ROLL_OVER, EventListener(this, &SimpleButton::onRollOver));
  addEventListener(MouseEvent::ROLL_OUT, EventListener(this, &SimpleButton::onRollOut));
  addEventListener(MouseEvent::MOUSE_DOWN, EventListener(this, &SimpleButton::onMouseDown));
  addEventListener(MouseEvent::MOUSE_UP, EventListener(this, &SimpleButton::onMouseUp));
  // A release away from the button ends the press just as a release on it does, so pressed_ does
  // not stay set.
  addEventListener(MouseEvent::RELEASE_OUTSIDE, EventListener(this, &SimpleButton::onMouseUp));
}

SimpleButton::~SimpleButton() {
  // The shown state is held only weakly; if it outlives the button, take it off the stage.
  if (auto shown = shown_.lock()) shown->setStage(nullptr);
}

void SimpleButton::setStage(Stage* stage) {
  DisplayObject::setStage(stage);
  showCurrentState();
}

std::shared_ptr<DisplayObject> SimpleButton::showCurrentState() {
  auto current = currentState();
  auto before = shown_.lock();
  if (before != current) DisplayRevision::changed();
  if (before && before != current) before->setStage(nullptr);
  if (current && current->stage() != stage()) current->setStage(stage());
  shown_ = current;
  return current;
}

void SimpleButton::onRollOver(events::Event&) {
  over_ = true;
  showCurrentState();
}

void SimpleButton::onRollOut(events::Event&) {
  over_ = false;
  showCurrentState();
}

void SimpleButton::onMouseDown(events::Event&) {
  pressed_ = true;
  showCurrentState();
}

void SimpleButton::onMouseUp(events::Event&) {
  pressed_ = false;
  showCurrentState();
}

std::shared_ptr<DisplayObject> SimpleButton::currentState() const {
  // A press that rolled out shows up until the mouse rolls back over, then down again.
  if (!enabled || !over_) return upState;
  return pressed_ ? downState : overState;
}

geom::Rectangle SimpleButton::localBounds() const {
  auto state = currentState();
  if (!state) return {};
  return state->matrix().transformRect(state->localBounds());
}

bool SimpleButton::hitTestLocal(double localX, double localY, bool shape) const {
  if (!hitTestState) return false;
  geom::Point inState = hitTestState->matrix().inverted().transformPoint({localX, localY});
  return hitTestState->hitTestLocal(inState.x, inState.y, shape);
}

}  // namespace openfl::display
