#pragma once
// Sound effects: each request loads one effect and plays it once. A new effect never
// cuts off an earlier one; the player keeps only the last effect and its channel.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "openfl/media/Sound.h"
#include "openfl/media/SoundChannel.h"
#include "openfl/media/SoundTransform.h"
#include "runtime/Reflect.h"

class SePlayer {
 public:
  // A text that may be missing (null), as the runtime's strings may be.
  using Text = std::optional<std::string>;

  SePlayer();
  SePlayer(const SePlayer&) = delete;
  SePlayer& operator=(const SePlayer&) = delete;

  std::int32_t soundIndex = 0;

 private:
  std::shared_ptr<openfl::media::Sound> _sound;
  std::shared_ptr<openfl::media::SoundChannel> _soundChannel;
  Text _defID;
  std::shared_ptr<openfl::media::SoundTransform> _soundTransform;
  double _volume;

 public:
  std::vector<double> Vols;
  bool stopflag;
  double pos = 0;
  std::any callBackFunction;

  void stop_p();
  void play_p();
  void SE(const Text& file);
  void loadSound(const Text& file);
  void setVolume(std::int32_t index);
  void play();
  void stop();
  std::shared_ptr<openfl::media::SoundChannel> getSoundChannel();
  void sysTitle(const Text& text);
  void sys(const Text& text);

  // Every field and operation above by name, for the runtime's dynamic field access.
  static const runtime::Reflection<SePlayer>& reflection();
};
