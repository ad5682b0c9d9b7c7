// The native backend on a private X server: each window and context attribute
// reaches SDL and GL, and the GL renderer clears frames with the stage's colour.
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "ApplicationMain.h"
#include "lime/_internal/backend/sdl/SdlPlatform.h"
#include "lime/app/Application.h"
#include "lime/system/System.h"
#include "lime/ui/Window.h"
#include "openfl/_internal/renderer/gl/GlRenderer.h"
#include "openfl/display/Application.h"
#include "openfl/display/Window.h"
#include "runtime/Error.h"
#include "support/Xvfb.h"
// Xlib last: its macros (Bool, None) would break the headers above.
#include "display/XClient.h"

namespace vesk::test {
namespace {

// Gives each test a private X server, points this process's environment at it, installs the SDL
// platform and sets an exit handler that ignores its code. TearDown undoes these steps in reverse
// order.
class SdlOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<Xvfb>();
    // A variable with a value is set and one without is removed, so nothing inherited can point
    // SDL at another display.
    for (const auto& [name, value] : server_->environment()) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    lime::_internal::backend::Platform::install(std::make_shared<lime::_internal::backend::sdl::SdlPlatform>());
    // The handler that was in place before is kept so that TearDown can restore it.
    previous_ = lime::system::System::setExitHandler([](int) {});
    app_ = std::make_unique<openfl::display::Application>();
  }
  void TearDown() override {
    // The application and its windows go first, while the platform that made them is still
    // running.
    app_.reset();
    lime::_internal::backend::Platform::current()->shutdown();
    lime::_internal::backend::Platform::install(nullptr);
    lime::system::System::setExitHandler(std::move(previous_));
  }

  // Opens a window through the application and returns SDL's handle for it. window_ holds the
  // kit's window until the next open or TearDown, which keeps that handle valid.
  SDL_Window* open(const runtime::Dynamic& attributes) {
    window_ = app_->createWindow(attributes);
    // SDL_Quit unloads Mesa's driver; kept loaded, the leak checker at exit can
    // still name its process-lifetime allocations, which the suppressions cover.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // A GL window gets the GL renderer.
    auto* display = dynamic_cast<openfl::display::Window*>(window_.get());
    // A window that is not an openfl Window, or one with another renderer, yields null and fails
    // here.
    EXPECT_NE(display ? dynamic_cast<openfl::_internal::renderer::gl::GlRenderer*>(&display->renderer()) : nullptr,
              nullptr);
    // The kit's window id is SDL's.
    return SDL_GetWindowFromID(window_->id());
  }

  // Reads one of SDL's GL attributes; -1 stays when SDL reports nothing, which fails the range
  // checks that use it.
  static int glAttribute(SDL_GLattr attribute) {
    int value = -1;
    SDL_GL_GetAttribute(attribute, &value);
    return value;
  }

  std::unique_ptr<Xvfb> server_;
  std::unique_ptr<openfl::display::Application> app_;
  std::shared_ptr<lime::ui::Window> window_;
  lime::system::System::ExitHandler previous_;
};

// Default attributes must reach SDL as they are and get a core-profile context of GL 3.3 or later,
// with at least 24 depth bits and 8 stencil bits.
TEST_F(SdlOnXvfb, ThePlayersAttributesGiveAResizableWhiteGl33CoreWindowWithDepthAndStencil) {
  SDL_Window* window = open(ApplicationMain::windowAttributes());
  ASSERT_NE(window, nullptr);
  Uint32 flags = SDL_GetWindowFlags(window);
  EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
  EXPECT_FALSE(flags & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Vesk");

  EXPECT_EQ(glAttribute(SDL_GL_CONTEXT_PROFILE_MASK), SDL_GL_CONTEXT_PROFILE_CORE);
  // epoxy reports the version as major times ten plus minor, so 3.3 is 33.
  EXPECT_GE(epoxy_gl_version(), 33);
  EXPECT_GE(glAttribute(SDL_GL_DEPTH_SIZE), 24);
  EXPECT_GE(glAttribute(SDL_GL_STENCIL_SIZE), 8);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0) << "vsync off";

  app_->step();  // the first frame is due at once
  XClient client(server_->display());
  // The window is found over X by its title, and its pixels must turn the stage's white within 20
  // seconds, which shows the renderer cleared with that colour.
  auto found = client.waitForWindow("Vesk", std::chrono::steady_clock::now() + std::chrono::seconds(20));
  ASSERT_TRUE(found);
  EXPECT_TRUE(client.waitForColour(*found, 0xFFFFFF, std::chrono::steady_clock::now() + std::chrono::seconds(20)));
}

TEST_F(SdlOnXvfb, FlagsPositionMultisamplingVsyncAndBackgroundAreHonoured) {
  runtime::Dynamic attributes = ApplicationMain::windowAttributes();
  attributes.set("title", "Flags");
  attributes.set("borderless", true);
  attributes.set("resizable", false);
  attributes.set("x", 30);
  attributes.set("y", 40);
  attributes.set("width", 320);
  attributes.set("height", 200);
  runtime::Dynamic context = attributes.get("context");
  context.set("antialiasing", 4);
  context.set("vsync", true);
  context.set("depth", false);
  context.set("stencil", false);
  context.set("background", 0x336699);
  ::testing::internal::CaptureStdout();
  // Standard output is captured over the open, since the kit's vsync warning is printed there.
  SDL_Window* window = open(attributes);
  std::string log = ::testing::internal::GetCapturedStdout();
  ASSERT_NE(window, nullptr);
  Uint32 flags = SDL_GetWindowFlags(window);
  EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
  EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  // Antialiasing 4 must become one multisample buffer of 4 samples, and depth and stencil set to
  // false must give sizes of 0.
  EXPECT_EQ(glAttribute(SDL_GL_MULTISAMPLEBUFFERS), 1);
  EXPECT_EQ(glAttribute(SDL_GL_MULTISAMPLESAMPLES), 4);
  EXPECT_EQ(glAttribute(SDL_GL_DEPTH_SIZE), 0);
  EXPECT_EQ(glAttribute(SDL_GL_STENCIL_SIZE), 0);
  // Xvfb's software GL has no swap control; then the kit must say so.
  if (SDL_GL_GetSwapInterval() != 1) {
    EXPECT_NE(log.find("WARNING: No vsync"), std::string::npos) << log;
  }

  app_->step();
  XClient client(server_->display());
  auto found = client.waitForWindow("Flags", std::chrono::steady_clock::now() + std::chrono::seconds(20));
  ASSERT_TRUE(found);
  EXPECT_TRUE(client.waitForColour(*found, 0x336699, std::chrono::steady_clock::now() + std::chrono::seconds(20)));
}

// Opening the second window reassigns window_, so from then on it holds only the fullscreen one
// that is checked.
TEST_F(SdlOnXvfb, HiddenFullscreenAndSoftwareWindowsOpen) {
  runtime::Dynamic hidden = ApplicationMain::windowAttributes();
  hidden.set("hidden", true);
  hidden.get("context").set("hardware", false);
  SDL_Window* window = open(hidden);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);

  runtime::Dynamic fullscreen = ApplicationMain::windowAttributes();
  fullscreen.set("fullscreen", true);
  window = open(fullscreen);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The kit's own window must report fullscreen just as SDL does.
  EXPECT_TRUE(window_->fullscreen());
}

TEST_F(SdlOnXvfb, ACloseFromTheWindowManagerEndsTheLoopThroughExitZero) {
  std::vector<int> exits;
  // This handler replaces the fixture's and records each code, so the exits that the close
  // triggers can be counted.
  lime::system::System::setExitHandler([&](int code) { exits.push_back(code); });
  SDL_Window* window = open(ApplicationMain::windowAttributes());
  ASSERT_NE(window, nullptr);
  XClient client(server_->display());
  auto found = client.waitForWindow("Vesk", std::chrono::steady_clock::now() + std::chrono::seconds(20));
  ASSERT_TRUE(found);
  client.requestClose(*found);
  // exec sleeps in SDL until the close arrives; nothing else ends it.
  EXPECT_EQ(app_->exec(), 0);
  // The close must end the loop through exactly one exit, with code 0.
  EXPECT_EQ(exits, std::vector<int>{0});
}

}  // namespace
}  // namespace vesk::test
