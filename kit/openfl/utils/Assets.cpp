/*
 * Passes the display kit's lookups by id on to the kit registry and turns its images and audio
 * buffers into bitmap data and sounds. Clips come only from libraries of the display kit's own
 * type. loadLibrary chains its own promise to the registry's load. When the loaded library is not
 * of the display kit, it is wrapped, and the wrapper is registered in its place.
 */
#include "openfl/utils/Assets.h"

#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"

namespace openfl::utils {

std::optional<std::string> Assets::getText(const std::string& id) { return lime::utils::Assets::getText(id); }

std::shared_ptr<display::BitmapData> Assets::getBitmapData(const std::string& id) {
  return display::BitmapData::fromImage(lime::utils::Assets::getImage(id));
}

std::shared_ptr<media::Sound> Assets::getSound(const std::string& id) {
  return media::Sound::fromAudioBuffer(lime::utils::Assets::getAudioBuffer(id));
}

std::shared_ptr<display::MovieClip> Assets::getMovieClip(const std::string& id) {
  // An id such as "lib:hero" gives library "lib" and symbol "hero", and only that library is asked
  // for the clip.
  auto [libraryName, symbol] = lime::utils::Assets::splitId(id);
  auto library = lime::utils::Assets::getLibrary(libraryName);
  if (!library) {
    lime::utils::Log::error(className, "There is no asset library named \"" + libraryName + "\"");
    return nullptr;
  }
  auto own = std::dynamic_pointer_cast<AssetLibrary>(library);
  // A library that is not of the display kit, or one that makes no clips, ends in the same error
  // as a missing symbol.
  if (auto clip = own ? own->getMovieClip(symbol) : nullptr) return clip;
  lime::utils::Log::error(className, "There is no MovieClip asset with an ID of \"" + id + "\"");
  return nullptr;
}

lime::app::Future<std::shared_ptr<AssetLibrary>> Assets::loadLibrary(const std::string& id) {
  lime::app::Promise<std::shared_ptr<AssetLibrary>> promise;
  // The future is taken before the chain is set up; the callbacks settle it through their own
  // copies of the promise.
  auto result = promise.future();
  lime::utils::Assets::loadLibrary(id)
      .onProgress([promise](int loaded, int total) mutable { promise.progress(loaded, total); })
      .onComplete([promise, id](const std::shared_ptr<lime::utils::AssetLibrary>& library) mutable {
        // Overlapping loads share one kit future: the first to finish wraps the library,
        // the others take that wrapper rather than replace it with a second one.
        auto registered = std::dynamic_pointer_cast<AssetLibrary>(lime::utils::Assets::getLibrary(id));
        if (registered && library && registered->proxy() == library) return promise.complete(registered);
        auto own = AssetLibrary::fromLimeLibrary(library);
        // The registry is changed only when a new wrapper was made. A display-kit library is
        // passed on as is, and a null result completes the future with null.
        if (own && own != library) lime::utils::Assets::registerLibrary(id, own);
        promise.complete(own);
      })
      .onError([promise](const runtime::Dynamic& error) mutable { promise.error(error); });
  return result;
}

}  // namespace openfl::utils
