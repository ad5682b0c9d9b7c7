/*
 * Keeps one piece of background music looping. BGM switches to a file by its text and remembers
 * the previous file in spoolFile for BGM_prev. playLoop starts the sound with 999 loops and adds a
 * SOUND_COMPLETE handler that plays it again. Each started channel is also kept weakly in
 * started_, so anyChannelPlaying can tell whether any of them still plays, and the destructor can
 * take the handler off channels that outlive the player. When stopflag is set, play starts
 * nothing.
 */
#include "SongPlayer.h"

#include <exception>

#include "openfl/utils/Assets.h"
#include "runtime/Log.h"

using openfl::events::Event;
using openfl::media::Sound;
using openfl::media::SoundTransform;

SongPlayer::SongPlayer() : _soundTransform(std::make_shared<SoundTransform>()), Vols{0.0, 0.3, 0.5, 0.7, 1.0} {
  _volume = Vols[4];
}

SongPlayer::~SongPlayer() {
  // Channels may outlive the player, so each one still alive loses the handler that points back
  // here.
  for (const auto& weak : started_) {
    if (auto channel = weak.lock()) {
      channel->removeEventListener(Event::SOUND_COMPLETE, {this, &SongPlayer::_soundCompleteHandler});
    }
  }
}

void SongPlayer::BGM(const Text& file) {
  if (file == soundfile) {
    // The same file again: nothing while it plays, nor when it failed to load; once
    // it has stopped or ended it starts again from its beginning.
    if (!anyChannelPlaying() && _sound && _sound->buffer()) {
      stopLoop();
      playLoop();
    }
    return;
  }
  // Switching from "a" to "b" leaves "a" in spoolFile, so BGM_prev returns to "a".
  spoolFile = soundfile;
  stopLoop();
  loadSound(file);
  playLoop();
}

void SongPlayer::BGM_prev() {
  // Nothing happens when the remembered file is the current one.
  if (spoolFile == soundfile) return;
  if (spoolFile == std::string()) return;
  stopLoop();
  loadSound_spool();
  playLoop();
}

void SongPlayer::stop() { stopLoop(); }

void SongPlayer::reStart() {
  play();
  if (_soundChannel) _soundChannel->addEventListener(Event::SOUND_COMPLETE, {this, &SongPlayer::_soundCompleteHandler});
}

void SongPlayer::loadSound(const Text& file) {
  // Asking for the current file again keeps the sound already loaded.
  if (file == soundfile) return;
  // Set before the load, so a file that fails still counts as the one last asked for.
  soundfile = file;
  try {
    _sound = std::make_shared<Sound>();
    _sound = openfl::utils::Assets::getSound(file.value_or("null"));
  } catch (const std::exception& error) {
    VESK_TRACE(error.what());
  }
}

// This runs when a channel completes and starts the sound once more through play.
void SongPlayer::_soundCompleteHandler(Event&) { play(); }

void SongPlayer::playLoop() {
  play();
  if (_soundChannel) _soundChannel->addEventListener(Event::SOUND_COMPLETE, {this, &SongPlayer::_soundCompleteHandler});
}

void SongPlayer::play() {
  if (stopflag) return;
  if (!_sound) return;
  try {
    _soundTransform->volume = _volume;
    // It plays 999 loops from position 0 at the volume last set.
    _soundChannel = _sound->play(0, 999, _soundTransform);
  } catch (const std::exception&) {
    // A failed start leaves the music silent; the player has no one to tell.
    return;
  }
  // Dead channels are dropped before the new one is added, so the list holds only channels that
  // may still exist.
  std::erase_if(started_, [](const auto& weak) { return weak.expired(); });
  if (_soundChannel) started_.push_back(_soundChannel);
}

// The channel is rewound and stripped of the handler; soundStop rewinds the same way but leaves
// the handler on.
void SongPlayer::stopLoop() {
  if (_soundChannel) {
    _soundChannel->stop();
    _soundChannel->setPosition(0);
  }
  if (_soundChannel) {
    _soundChannel->removeEventListener(Event::SOUND_COMPLETE, {this, &SongPlayer::_soundCompleteHandler});
  }
}

void SongPlayer::soundStop() {
  if (_soundChannel) {
    _soundChannel->stop();
    _soundChannel->setPosition(0);
  }
}

void SongPlayer::spool_set() { spoolFile = soundfile; }

void SongPlayer::spool_clear() { spoolFile = std::string(); }

void SongPlayer::loadSound_spool() {
  if (spoolFile != std::string()) loadSound(spoolFile);
}

void SongPlayer::setVolume(std::int32_t index) {
  // An index outside 0–4 gives 0, which is silent; index 3 gives 0.7.
  const double volume = index >= 0 && std::size_t(index) < Vols.size() ? Vols[std::size_t(index)] : 0.0;
  _volume = volume;
  if (_soundChannel) {
    _soundTransform->volume = volume;
    _soundChannel->setSoundTransform(_soundTransform);
  }
}

void SongPlayer::sysTitle(const Text&) {}

void SongPlayer::sys(const Text&) {}

// This is true when any started channel that is still alive reports playing, not only the current
// one.
bool SongPlayer::anyChannelPlaying() const {
  for (const auto& weak : started_) {
    if (auto channel = weak.lock(); channel && channel->playing()) return true;
  }
  return false;
}

const runtime::Reflection<SongPlayer>& SongPlayer::reflection() {
  // The table is built once, on the first call.
  static const auto table = [] {
    runtime::Reflection<SongPlayer> r;
    r.field("soundfile", &SongPlayer::soundfile)
        .field("soundIndex", &SongPlayer::soundIndex)
        .field("_sound", &SongPlayer::_sound)
        .field("_soundChannel", &SongPlayer::_soundChannel)
        .field("_defID", &SongPlayer::_defID)
        .field("_soundTransform", &SongPlayer::_soundTransform)
        .field("_volume", &SongPlayer::_volume)
        .field("Vols", &SongPlayer::Vols)
        .field("stopflag", &SongPlayer::stopflag)
        .method("BGM", &SongPlayer::BGM)
        .method("BGM_prev", &SongPlayer::BGM_prev)
        .method("stop", &SongPlayer::stop)
        .method("reStart", &SongPlayer::reStart)
        .method("loadSound", &SongPlayer::loadSound)
        .method("_soundCompleteHandler", &SongPlayer::_soundCompleteHandler)
        .method("playLoop", &SongPlayer::playLoop)
        .method("play", &SongPlayer::play)
        .method("stopLoop", &SongPlayer::stopLoop)
        .method("soundStop", &SongPlayer::soundStop)
        .field("spoolFile", &SongPlayer::spoolFile)
        .method("spool_set", &SongPlayer::spool_set)
        .method("spool_clear", &SongPlayer::spool_clear)
        .method("loadSound_spool", &SongPlayer::loadSound_spool)
        .method("setVolume", &SongPlayer::setVolume)
        .method("sysTitle", &SongPlayer::sysTitle)
        .method("sys", &SongPlayer::sys);
    return r;
  }();
  return table;
}
