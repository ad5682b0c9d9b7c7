/*
 * Fades the finish picture in. start shows it at alpha 0 and runs a timer of ten ticks 100 ms
 * apart, each adding 0.1 alpha; the tick that reaches 1 stops the timer and removes its listener.
 * stop hides the picture and halts the timer at any point.
 */
#include "MyFin.h"

#include "openfl/utils/Assets.h"
#include "runtime/Log.h"

MyFin::MyFin() {
  FinBitmapData = openfl::utils::Assets::getBitmapData("data/fin.png");
  FinBitmap = std::make_shared<openfl::display::Bitmap>(FinBitmapData);
  addChild(FinBitmap);
  visible = false;
  myTimer = std::make_shared<openfl::utils::Timer>(100, 10);
}

MyFin::~MyFin() {
  // The timer may outlive this sprite in a running loop's list; its listener must not.
  myTimer->stop();
  myTimer->removeEventListener(openfl::events::TimerEvent::TIMER, {this, &MyFin::updateAnimation});
}

void MyFin::start() {
  VESK_TRACE("[myFin][start]");
  FinBitmap->setAlpha(0);
  visible = true;
  // Both stop and a finished fade remove this listener, so each start adds it afresh.
  myTimer->addEventListener(openfl::events::TimerEvent::TIMER, {this, &MyFin::updateAnimation});
  // Every start gives the full ten ticks.
  myTimer->reset();
  myTimer->start();
}

void MyFin::updateAnimation(openfl::events::TimerEvent&) {
  VESK_TRACE("updateAnimation");
  FinBitmap->setAlpha(FinBitmap->alpha() + 0.1);
  if (FinBitmap->alpha() >= 1) {
    myTimer->stop();
    myTimer->removeEventListener(openfl::events::TimerEvent::TIMER, {this, &MyFin::updateAnimation});
  }
}

void MyFin::stop() {
  VESK_TRACE("[myFin][stop]");
  visible = false;
  myTimer->stop();
  if (myTimer->hasEventListener(openfl::events::TimerEvent::TIMER)) {
    myTimer->removeEventListener(openfl::events::TimerEvent::TIMER, {this, &MyFin::updateAnimation});
  }
}
