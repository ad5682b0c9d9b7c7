/*
 * Gives a test its own Xlib connection: each query reads and frees its own property or image, and
 * each waiting method repeats a cheap check, sleeping up to 20 ms or polling the socket, until a
 * Deadline passes. waitForWindow and waitForWindowOf both go through waitForMapped and differ only
 * in the test they pass, title or _NET_WM_PID. The pixel methods read the window with XGetImage
 * and mask each pixel to its low 24 bits, so it compares as 0xRRGGBB. The constructor installs a
 * handler that ignores X errors, so a request on a vanished window fails through its return value
 * instead of ending the process.
 */
#include "display/XClient.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/Process.h"

namespace vesk::test {

namespace {
// X errors (a window that vanished meanwhile) must not end the test process.
int ignoreErrors(::Display*, XErrorEvent*) { return 0; }

// Clamps to zero once the deadline has passed, so callers can test for 0 as "time is up" and hand
// the value to poll or sleep_for without a negative count; 15 ms left gives 15.
int millisecondsLeft(XClient::Deadline deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}
}  // namespace

// The name is kept because click passes it as DISPLAY to xdotool, which opens its own connection.
XClient::XClient(const std::string& name) : name_(name) {
  display_ = XOpenDisplay(name.c_str());
  if (!display_) throw std::runtime_error("cannot open display " + name);
  XSetErrorHandler(ignoreErrors);
}

XClient::~XClient() {
  if (display_) XCloseDisplay(display_);
}

std::string XClient::title(::Window window) {
  Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // Asks for up to 1024 32-bit units of _NET_WM_NAME as UTF8_STRING; for 8-bit data, count is the
  // byte count. An empty or absent value falls through to WM_NAME, and if both are missing the
  // result is the empty string.
  if (XGetWindowProperty(display_, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    text.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (!text.empty()) return text;
  }
  char* name = nullptr;
  if (XFetchName(display_, window, &name) && name) {
    text = name;
    XFree(name);
  }
  return text;
}

std::optional<pid_t> XClient::processOf(::Window window) {
  Atom netPid = XInternAtom(display_, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  // Reads exactly one item. The checks on type, format and count below turn a property of any
  // other shape into nullopt instead of a misread number.
  if (XGetWindowProperty(display_, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    // Xlib hands 32-bit properties back as longs.
    if (type == XA_CARDINAL && format == 32 && count == 1) pid = pid_t(*reinterpret_cast<long*>(data));
    XFree(data);
  }
  return pid;
}

std::optional<::Window> XClient::waitForWindow(const std::string& wanted, Deadline deadline) {
  return waitForMapped([&](::Window window) { return title(window) == wanted; }, deadline);
}

std::optional<::Window> XClient::waitForWindowOf(pid_t pid, Deadline deadline) {
  return waitForMapped([&](::Window window) { return processOf(window) == pid; }, deadline);
}

// Shared by both waiters; the caller's test is only applied to windows that are already viewable.
std::optional<::Window> XClient::waitForMapped(const std::function<bool(::Window)>& wanted, Deadline deadline) {
  auto matches = [&](::Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return false;
    return attributes.map_state == IsViewable && wanted(window);
  };
  ::Window root = DefaultRootWindow(display_);
  // Listen first, then look at what is there, so a window mapped in between is seen.
  XSelectInput(display_, root, SubstructureNotifyMask);
  // The sync makes the server hold the event selection before the tree is queried, so a window
  // mapped between the two arrives as a MapNotify instead of being missed.
  XSync(display_, False);
  ::Window rootReturn = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, root, &rootReturn, &parent, &children, &count)) {
    // Copies the children so they can be freed before the loop, which may return early.
    std::vector<::Window> existing(children, children + count);
    if (children) XFree(children);
    for (::Window each : existing) {
      if (matches(each)) return each;
    }
  }
  for (;;) {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      // Only MapNotify events are matched; other structure events from the root are read and
      // dropped.
      if (event.type == MapNotify && matches(event.xmap.window)) return event.xmap.window;
    }
    int left = millisecondsLeft(deadline);
    if (left == 0) return std::nullopt;
    pollfd waiting{ConnectionNumber(display_), POLLIN, 0};
    // Wakes when new events arrive or when the time left runs out; the loop then drains XPending
    // again and recomputes the time left.
    poll(&waiting, 1, left);
  }
}

std::pair<int, int> XClient::size(::Window window) {
  XWindowAttributes attributes{};
  // Zero-initialised, so a failed request yields {0, 0}.
  XGetWindowAttributes(display_, window, &attributes);
  return {attributes.width, attributes.height};
}

bool XClient::patchesAre(::Window window, std::uint32_t rgb) {
  auto [width, height] = size(window);
  const int patch = 8;
  if (width < patch || height < patch) return false;
  // Nine 8x8 patches: the corners, the edge centres and the middle; for 800x600 the x offsets are
  // 0, 396 and 792 and the y offsets are 0, 296 and 592.
  const int xs[] = {0, width / 2 - patch / 2, width - patch};
  const int ys[] = {0, height / 2 - patch / 2, height - patch};
  for (int y : ys) {
    for (int x : xs) {
      XImage* image = XGetImage(display_, window, x, y, patch, patch, AllPlanes, ZPixmap);
      if (!image) return false;
      bool same = true;
      for (int j = 0; j < patch && same; ++j) {
        for (int i = 0; i < patch && same; ++i) same = (XGetPixel(image, i, j) & 0xFFFFFF) == rgb;
      }
      XDestroyImage(image);
      if (!same) return false;
    }
  }
  return true;
}

std::optional<std::uint32_t> XClient::firstOtherPixel(::Window window, std::uint32_t rgb) {
  auto [width, height] = size(window);
  XImage* image = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  // 0xFF000000 lies outside the 24-bit range, so an unreadable window counts as "another colour"
  // and waitForColour keeps waiting instead of succeeding.
  if (!image) return 0xFF000000u;  // no picture at all
  std::optional<std::uint32_t> other;
  for (int y = 0; y < height && !other; ++y) {
    for (int x = 0; x < width && !other; ++x) {
      std::uint32_t pixel = std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
      if (pixel != rgb) other = pixel;
    }
  }
  XDestroyImage(image);
  return other;
}

bool XClient::waitForColour(::Window window, std::uint32_t rgb, Deadline deadline) {
  // Frames arrive some time after the window maps and nothing announces them, so
  // poll until the whole window is one colour or the deadline passes: a few small
  // patches first, as they are cheap to read, then every pixel, as a frame may
  // still be partly drawn. The pause between tries leaves the server and the
  // program's software renderer the cores they need to draw.
  for (;;) {
    // patchesAre rejects a wrong frame cheaply; the full scan runs only when all nine patches
    // match.
    if (patchesAre(window, rgb) && !firstOtherPixel(window, rgb)) return true;
    if (millisecondsLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, millisecondsLeft(deadline))));
  }
}

void XClient::requestClose(::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, XSendEvent delivers to the client that created the window; the flush
  // sends the message now, since nothing else follows it on this connection.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

std::optional<XClient::Area> XClient::areaOf(::Window window, std::uint32_t rgb) {
  auto [width, height] = size(window);
  XImage* image = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  // The bounds start inverted, so the first matching pixel sets all four, and a right bound still
  // at -1 means no match. Matches at x 10..19 and y 5..7 give Area{10, 5, 10, 3}.
  int left = width;
  int top = height;
  int right = -1;
  int bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF) != rgb) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  XDestroyImage(image);
  if (right < 0) return std::nullopt;
  return Area{left, top, right - left + 1, bottom - top + 1};
}

std::optional<XClient::Area> XClient::waitForArea(::Window window, std::uint32_t rgb, Deadline deadline) {
  // Nothing announces that a window has drawn; look again every 20 ms.
  for (;;) {
    if (auto area = areaOf(window, rgb)) return area;
    if (millisecondsLeft(deadline) == 0) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, millisecondsLeft(deadline))));
  }
}

XClient::Picture XClient::capture(::Window window) {
  auto [width, height] = size(window);
  Picture picture{width, height, {}};
  XImage* image = XGetImage(display_, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("the window's picture cannot be read");
  // Filled in row-major order, which is the order Picture::at indexes by: y times width plus x.
  picture.pixels.reserve(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels.push_back(std::uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return picture;
}

std::pair<int, int> XClient::position(::Window window) {
  int x = 0;
  int y = 0;
  ::Window child = 0;
  // Translating the window's (0, 0) into root coordinates gives its place on the screen, whatever
  // parents lie between them.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y};
}

bool XClient::resize(::Window window, int width, int height, Deadline deadline) {
  // Flushed so the request reaches the server before the loop starts reading the size back.
  XResizeWindow(display_, window, unsigned(width), unsigned(height));
  XFlush(display_);
  for (;;) {
    if (size(window) == std::make_pair(width, height)) return true;
    if (millisecondsLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, millisecondsLeft(deadline))));
  }
}

void XClient::click(::Window window, int x, int y) {
  ProcessOptions options;
  options.program = "/usr/bin/xdotool";
  // --sync makes xdotool wait until the pointer has arrived before it clicks.
  options.arguments = {"mousemove",       "--sync",          "--window", std::to_string(window),
                       std::to_string(x), std::to_string(y), "click",    "1"};
  options.environment = {{"DISPLAY", name_}};
  Process xdotool(options);
  auto status = xdotool.waitForExit(std::chrono::seconds(10));
  // An empty status, meaning no exit within 10 s, also differs from 0, so a hung xdotool throws as
  // well.
  if (status != 0) throw std::runtime_error("xdotool could not click: " + xdotool.standardError());
}

}  // namespace vesk::test
