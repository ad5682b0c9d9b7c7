#include "ApplicationMain.h"

#include "ManifestResources.h"
#include "lime/utils/Preloader.h"
#include "openfl/display/DefaultPreloader.h"
#include "openfl/display/Preloader.h"

void ApplicationMain::main() { create(runtime::Dynamic()); }

void ApplicationMain::create(const runtime::Dynamic& config) { (void)config; }

// ---- Preloading: steps 8 to 14 of create ----
std::shared_ptr<openfl::display::Preloader> ApplicationMain::preload(lime::utils::Preloader& kitPreloader,
                                                                     std::function<void()> handOver) {
  // 8. The stock display and the preloader that shows it.
  auto display = std::make_shared<openfl::display::DefaultPreloader>();
  auto preloader = std::make_shared<openfl::display::Preloader>(display);

  // 9-11. Listeners first, so no report is missed; none is ever removed. The
  // hand-over runs nested inside the kit preloader's completion, within start().
  kitPreloader.onProgress.add([preloader](int loaded, int total) { preloader->update(loaded, total); });
  kitPreloader.onComplete.add([preloader] { preloader->start(); });
  preloader->onComplete.add(std::move(handOver));

  // 12-14. The preload set, in list order, then load.
  if (ManifestResources::preloadLibraries) {
    for (const auto& library : *ManifestResources::preloadLibraries) kitPreloader.addLibrary(library);
  }
  if (ManifestResources::preloadLibraryNames) {
    for (const auto& name : *ManifestResources::preloadLibraryNames) kitPreloader.addLibraryName(name);
  }
  kitPreloader.load();
  return preloader;
}
// ---- end of preloading ----
