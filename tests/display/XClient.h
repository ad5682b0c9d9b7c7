#pragma once
// A test's own connection to an X server: finds top-level windows by title or by
// owning process, reads their size and pixels, and closes them the way a window
// manager does.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk::test {

class XClient {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // Throws std::runtime_error when the display cannot be opened.
  explicit XClient(const std::string& display);
  ~XClient();

  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  ::Display* display() const { return display_; }

  // Waits for a mapped top-level window with this title; nullopt past the deadline.
  std::optional<::Window> waitForWindow(const std::string& title, Deadline deadline);
  // Waits for a mapped top-level window whose _NET_WM_PID is `pid`; nullopt past the
  // deadline.
  std::optional<::Window> waitForWindowOf(pid_t pid, Deadline deadline);
  // _NET_WM_PID, the process that owns the window, if it says.
  std::optional<pid_t> processOf(::Window window);
  // _NET_WM_NAME, else WM_NAME.
  std::string title(::Window window);
  // Width and height of the window.
  std::pair<int, int> size(::Window window);
  // Waits until every pixel of the window is `rgb` (0xRRGGBB); false past the
  // deadline.
  bool waitForColour(::Window window, std::uint32_t rgb, Deadline deadline);
  // The first pixel found that is not `rgb` across the whole window, if any.
  std::optional<std::uint32_t> firstOtherPixel(::Window window, std::uint32_t rgb);
  // Sends WM_PROTOCOLS / WM_DELETE_WINDOW, as a window manager's close button does.
  void requestClose(::Window window);

  struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  // Waits until the window shows pixels of colour `rgb` and returns the smallest
  // rectangle that holds them all; nullopt past the deadline.
  std::optional<Area> waitForArea(::Window window, std::uint32_t rgb, Deadline deadline);
  // The window's picture as it stands, 0xRRGGBB per pixel, rows top to bottom.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  };
  Picture capture(::Window window);
  // Where the window's top-left corner lies on the screen.
  std::pair<int, int> position(::Window window);
  // Asks for a new size, as a user dragging the window's border does, and waits
  // until the server reports it; false past the deadline.
  bool resize(::Window window, int width, int height, Deadline deadline);
  // Moves the pointer to (x, y) of the window and clicks the left button with real
  // input events (XTEST, through xdotool), as a person does.
  void click(::Window window, int x, int y);

 private:
  bool patchesAre(::Window window, std::uint32_t rgb);
  std::optional<Area> areaOf(::Window window, std::uint32_t rgb);
  std::optional<::Window> waitForMapped(const std::function<bool(::Window)>& wanted, Deadline deadline);

  std::string name_;
  ::Display* display_ = nullptr;
};

}  // namespace vesk::test
