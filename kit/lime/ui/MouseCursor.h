#pragma once
// The system cursors a window can show.

namespace lime::ui {

enum class MouseCursor {
  ARROW,
  CROSSHAIR,
  DEFAULT,
  MOVE,
  POINTER,
  RESIZE_NESW,
  RESIZE_NS,
  RESIZE_NWSE,
  RESIZE_WE,
  TEXT,
  WAIT,
  WAIT_ARROW,
};

}  // namespace lime::ui
