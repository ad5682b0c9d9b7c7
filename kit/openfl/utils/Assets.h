#pragma once
// The display kit's asset lookups by id. An id without ":" names an asset of the
// library "default"; "lib:symbol" names a symbol of the library "lib". Texts,
// pictures and sounds are looked up through the kit's registry
// (lime::utils::Assets), which reports a missing library or asset to the error log
// under its own name; the result is then null.

#include <memory>
#include <optional>
#include <string>

#include "lime/app/Future.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/MovieClip.h"
#include "openfl/media/Sound.h"
#include "openfl/utils/AssetLibrary.h"

namespace openfl::utils {

class Assets {
 public:
  static constexpr const char* className = "openfl.utils.Assets";

  static std::optional<std::string> getText(const std::string& id);
  static std::shared_ptr<display::BitmapData> getBitmapData(const std::string& id);
  static std::shared_ptr<media::Sound> getSound(const std::string& id);
  // "lib:" gives a new clip of the library's root timeline, "lib:symbol" one of that
  // symbol. A miss is reported as "There is no MovieClip asset with an ID of" + the
  // quoted id (a missing library under its own message).
  static std::shared_ptr<display::MovieClip> getMovieClip(const std::string& id);

  // Loads a library by name through the kit's registry. A library that is not of the
  // display kit is wrapped in one, which is registered under the same name in its
  // place, so later loads and lookups meet the wrapper.
  static lime::app::Future<std::shared_ptr<AssetLibrary>> loadLibrary(const std::string& id);
};

}  // namespace openfl::utils
