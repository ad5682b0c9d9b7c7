#pragma once
// A button of four display objects: the up state shows normally, the over state
// while the mouse is over the hit area, the down state while it is pressed there
// (nothing while the down state is null). The hit-test state is never drawn; it is
// the area that takes the mouse. A press and a release on it make the stage send
// "click" to the button.
//
// The states are not children: a renderer draws currentState() in the button's space.
// The shown state is on the button's stage (it gets "enterFrame" and plays there);
// the others are off it.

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

  SimpleButton* asSimpleButton() override { return this; }
  const SimpleButton* asSimpleButton() const override { return this; }
  geom::Rectangle localBounds() const override;
  bool hitTestLocal(double localX, double localY, bool shape) const override;

 private:
  friend class Stage;

  void setStage(Stage* stage) override;
  // Puts currentState() on the button's stage and takes the one shown before off
  // it. The states are plain fields, so the stage calls this each frame too.
  std::shared_ptr<DisplayObject> showCurrentState();

  void onRollOver(events::Event&);
  void onRollOut(events::Event&);
  void onMouseDown(events::Event&);
  void onMouseUp(events::Event&);

  bool over_ = false;
  bool pressed_ = false;
  std::weak_ptr<DisplayObject> shown_;
};

}  // namespace openfl::display
