#pragma once
// The background music: one file at a time, repeated, switched only when a file
// other than the one last asked for is named. Asking again for that same file
// starts it afresh once it has fallen silent (stopped or ended), so a replay of the
// movie has its music again; while it plays, the same file changes nothing.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "openfl/events/Event.h"
#include "openfl/media/Sound.h"
#include "openfl/media/SoundChannel.h"
#include "openfl/media/SoundTransform.h"
#include "runtime/Reflect.h"

class SongPlayer {
 public:
  // A text that may be missing (null), as the runtime's strings may be.
  using Text = std::optional<std::string>;

  SongPlayer();
  ~SongPlayer();
  SongPlayer(const SongPlayer&) = delete;
  SongPlayer& operator=(const SongPlayer&) = delete;

  Text soundfile = std::string();
  std::int32_t soundIndex = 0;

 private:
  std::shared_ptr<openfl::media::Sound> _sound;
  std::shared_ptr<openfl::media::SoundChannel> _soundChannel;
  Text _defID;
  std::shared_ptr<openfl::media::SoundTransform> _soundTransform;
  double _volume;

 public:
  std::vector<double> Vols;
  bool stopflag = false;

  void BGM(const Text& file);
  void BGM_prev();
  void stop();
  void reStart();
  void loadSound(const Text& file);

 private:
  void _soundCompleteHandler(openfl::events::Event& event);

 public:
  void playLoop();
  void play();
  void stopLoop();
  void soundStop();
  Text spoolFile = std::string();
  void spool_set();
  void spool_clear();
  void loadSound_spool();
  void setVolume(std::int32_t index);
  void sysTitle(const Text& text);
  void sys(const Text& text);

  // Every field and operation above by name, for the runtime's dynamic field access.
  static const runtime::Reflection<SongPlayer>& reflection();

 private:
  // Whether one of the channels this player started still sounds.
  bool anyChannelPlaying() const;

  // The channels this player started, so that its completion listener is taken off
  // them before it goes, and so a silent player can be told from a playing one.
  std::vector<std::weak_ptr<openfl::media::SoundChannel>> started_;
};
