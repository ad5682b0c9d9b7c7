#include "ApplicationMain.h"

#include <memory>

#include "DocumentClass.h"
#include "ManifestResources.h"
#include "lime/system/System.h"
#include "lime/utils/Preloader.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/DefaultPreloader.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Preloader.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/events/Event.h"
#include "openfl/events/FullScreenEvent.h"
#include "swf/exporters/animate/AnimateLibrary.h"

void ApplicationMain::main() {
  lime::system::System::__registerEntryPoint("Vesk", &ApplicationMain::create);
  create(runtime::Dynamic());
}

runtime::Dynamic ApplicationMain::windowAttributes() {
  runtime::Dynamic parameters = runtime::Dynamic::object();

  runtime::Dynamic attributes = runtime::Dynamic::object();
  attributes.set("allowHighDPI", false);
  attributes.set("alwaysOnTop", false);
  attributes.set("borderless", false);
  attributes.set("element", nullptr);
  attributes.set("frameRate", 30);
  attributes.set("fullscreen", false);
  attributes.set("height", 600);
  attributes.set("hidden", false);
  attributes.set("maximized", false);
  attributes.set("minimized", false);
  attributes.set("parameters", parameters);
  attributes.set("resizable", true);
  attributes.set("title", "Vesk");
  attributes.set("width", 800);
  attributes.set("x", nullptr);
  attributes.set("y", nullptr);

  runtime::Dynamic context = runtime::Dynamic::object();
  context.set("antialiasing", 0);
  context.set("background", 0xFFFFFF);
  context.set("colorDepth", 32);
  context.set("depth", true);
  context.set("hardware", true);
  context.set("stencil", true);
  context.set("type", nullptr);
  context.set("vsync", false);
  attributes.set("context", context);
  return attributes;
}

void ApplicationMain::mergeConfiguration(runtime::Dynamic& attributes, const runtime::Dynamic& config) {
  for (const runtime::Member& member : config.members()) {
    std::string_view name = member.name.asString();
    if (attributes.has(name)) {
      attributes.set(name, member.value);
      continue;
    }
    // The context record as it stands now: a merged "context" field replaces it.
    runtime::Dynamic context = attributes.get("context");
    if (context.has(name)) context.set(name, member.value);
  }
}

void ApplicationMain::create(const runtime::Dynamic& config) {
  // The application object; it lives for the rest of the process.
  auto app = std::make_shared<openfl::display::Application>();
  openfl::Lib::application = app;

  // The asset libraries. The Animate bundles' manifests name the library class they
  // are read with, so it must be known before any bundle loads.
  swf::exporters::animate::AnimateLibrary::registerType();
  ManifestResources::init(config);

  // Meta data.
  app->meta["build"] = "8";
  app->meta["company"] = "Marrowdale";
  app->meta["file"] = "Vesk";
  app->meta["name"] = "Vesk";
  app->meta["packageName"] = packageName;
  app->meta["version"] = "1.0.0";

  // Window and context attributes.
  runtime::Dynamic attributes = windowAttributes();

  // Configuration, then the command line over it. The application was just made,
  // so it has no window yet: the check only guards against merging into a window
  // that already exists.
  if (!app->window) {
    if (!config.isNull()) mergeConfiguration(attributes, config);
    lime::system::System::__parseArguments(attributes);
  }

  // The window with its stage.
  app->createWindow(attributes);

  // Preloading; the hand-over gets the stage of the window just created.
  std::shared_ptr<openfl::display::Stage> stage = std::static_pointer_cast<openfl::display::Window>(app->window)->stage;
  preload(*app->preloader, [stage] { start(stage); });

  // The event loop. It returns only when it ends by itself (the exit was cancelled).
  int result = app->exec();
  lime::system::System::exit(result);
}

std::shared_ptr<openfl::display::Preloader> ApplicationMain::preload(lime::utils::Preloader& kitPreloader,
                                                                     std::function<void()> handOver) {
  // The stock display and the preloader that shows it.
  auto display = std::make_shared<openfl::display::DefaultPreloader>();
  auto preloader = std::make_shared<openfl::display::Preloader>(display);

  // Listeners first, so no report is missed; none is ever removed. The
  // hand-over runs nested inside the kit preloader's completion, within start().
  kitPreloader.onProgress.add([preloader](int loaded, int total) { preloader->update(loaded, total); });
  kitPreloader.onComplete.add([preloader] { preloader->start(); });
  preloader->onComplete.add(std::move(handOver));

  // The preload set, in list order, then load.
  if (ManifestResources::preloadLibraries) {
    for (const auto& library : *ManifestResources::preloadLibraries) kitPreloader.addLibrary(library);
  }
  if (ManifestResources::preloadLibraryNames) {
    for (const auto& name : *ManifestResources::preloadLibraryNames) kitPreloader.addLibraryName(name);
  }
  kitPreloader.load();
  return preloader;
}

void ApplicationMain::start(const std::shared_ptr<openfl::display::Stage>& stage) {
  auto handOver = [&stage] {
    std::shared_ptr<openfl::display::DisplayObjectContainer> current =
        std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(stage->getChildAt(0));
    if (!current) {
      current = std::make_shared<openfl::display::MovieClip>();
      stage->addChild(current);
    }
    DocumentClass::make(*current);

    openfl::events::Event resize(openfl::events::Event::RESIZE, false, false);
    stage->dispatchEvent(resize);

    if (stage->window() && stage->window()->fullscreen()) {
      openfl::events::FullScreenEvent fullScreen(openfl::events::FullScreenEvent::FULL_SCREEN, false, false, true,
                                                 true);
      stage->dispatchEvent(fullScreen);
    }
  };

  // Read once, before the hand-over: with an "uncaughtError" listener its errors go
  // to the stage's handler, else they travel on to the entry.
  if (!stage->__uncaughtErrorEvents->__enabled()) {
    handOver();
    return;
  }
  try {
    handOver();
  } catch (...) {
    stage->__handleError(std::current_exception());
  }
}
