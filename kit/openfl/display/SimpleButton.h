#pragma once
// A button of four display objects: the up state shows normally, the over state
// while the mouse is over the hit area, the down state while it is pressed there
// (nothing while the down state is null). The hit-test state is never drawn; it is
// the area that takes the mouse. A press and a release on it make the stage send
// "click" to the button.
//
// The states are not children: a renderer draws currentState() in the button's space.

#include <memory>

#include "openfl/display/InteractiveObject.h"

namespace openfl::display {

class SimpleButton : public InteractiveObject {
 public:
  explicit SimpleButton(std::shared_ptr<DisplayObject> upState = nullptr,
                        std::shared_ptr<DisplayObject> overState = nullptr,
                        std::shared_ptr<DisplayObject> downState = nullptr,
                        std::shared_ptr<DisplayObject> hitTestState = nullptr);
  ~SimpleButton() override;

  std::shared_ptr<DisplayObject> upState;
  std::shared_ptr<DisplayObject> overState;
  std::shared_ptr<DisplayObject> downState;
  std::shared_ptr<DisplayObject> hitTestState;
  // A disabled button shows its up state and takes no mouse.
  bool enabled = true;
  // The pointing hand shows while the mouse is over the button.
  bool useHandCursor = true;

  // The state to draw now; may be null.
  std::shared_ptr<DisplayObject> currentState() const;

  geom::Rectangle localBounds() const override;
  bool hitTestLocal(double localX, double localY, bool shape) const override;

 private:
  void onRollOver(events::Event&) { over_ = true; }
  void onRollOut(events::Event&) { over_ = false; }
  void onMouseDown(events::Event&) { pressed_ = true; }
  void onMouseUp(events::Event&) { pressed_ = false; }

  bool over_ = false;
  bool pressed_ = false;
};

}  // namespace openfl::display
