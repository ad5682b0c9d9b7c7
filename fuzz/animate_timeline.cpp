// Plays the root timeline of an arbitrary library description: the input is the
// description, then optionally a line "#" followed by bytes, each a frame to go to
// (taken modulo 256). Making the clip and entering frames in any order must never
// crash, hang or leak; a description the parser refuses is not a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "openfl/display/MovieClip.h"
#include "runtime/Error.h"
#include "swf/exporters/animate/AnimateLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view description = input;
  std::string_view frames;
  if (auto split = input.find("\n#"); split != std::string_view::npos) {
    description = input.substr(0, split);
    frames = input.substr(split + 2);
  }
  auto library = std::make_shared<swf::exporters::animate::AnimateLibrary>(std::vector<runtime::Dynamic>{"d.json"});
  try {
    library->parseDescription(description);
  } catch (const runtime::Error&) {
    return 0;  // refused input is reported by an error, as it should be
  }
  auto clip = library->getMovieClip("");
  if (!clip) return 0;
  if (frames.empty()) {
    for (int frame = 1; frame <= clip->totalFrames() && frame <= 300; ++frame) clip->gotoAndStop(frame);
  }
  for (unsigned char frame : frames) {
    clip->gotoAndStop(int(frame));
    if (clip->currentFrame() < 1 || clip->currentFrame() > clip->totalFrames()) __builtin_trap();
    if (clip->numChildren() > 0 && !clip->getChildAt(0)) __builtin_trap();
  }
  clip->advance(1000);
  return 0;
}
