/*
 * Plays one-shot sound effects. SE looks up the file as a sound asset and plays it once from the
 * start at the current volume, replacing the kept sound and channel. The volume is chosen by index
 * from the five-step Vols table, and stop_p and play_p pause and resume the kept sound by its
 * channel position. reflection() lists every field and operation for the runtime's name-based
 * access.
 */
#include "SePlayer.h"

#include <exception>

#include "openfl/utils/Assets.h"
#include "runtime/Log.h"

using openfl::media::Sound;
using openfl::media::SoundTransform;

SePlayer::SePlayer()
    : _soundTransform(std::make_shared<SoundTransform>()), Vols{0.0, 0.3, 0.5, 0.7, 1.0}, stopflag(false) {
  _volume = Vols[4];
}

void SePlayer::stop_p() {
  if (_soundChannel) {
    pos = _soundChannel->position();
    _soundChannel->stop();
  }
}

void SePlayer::play_p() {
  if (_sound) _soundChannel = _sound->play(pos);
}

void SePlayer::SE(const Text& file) {
  loadSound(file);
  play();
}

void SePlayer::loadSound(const Text& file) {
  try {
    _sound = std::make_shared<Sound>();
    // A missing file text asks for "null"; if the lookup throws, _sound keeps the empty Sound made
    // just before, and the message is logged.
    _sound = openfl::utils::Assets::getSound(file.value_or("null"));
  } catch (const std::exception& error) {
    VESK_TRACE(error.what());
  }
}

void SePlayer::setVolume(std::int32_t index) {
  // Index 2 gives 0.5, while an index outside 0–4, such as 7 or −1, gives 0, which is silent.
  const double volume = index >= 0 && std::size_t(index) < Vols.size() ? Vols[std::size_t(index)] : 0.0;
  _volume = volume;
  if (_soundChannel) {
    _soundTransform->volume = volume;
    _soundChannel->setSoundTransform(_soundTransform);
  }
}

void SePlayer::play() {
  if (!_sound) return;
  _soundTransform->volume = _volume;
  // It starts at 0 and plays once, with the transform carrying the volume set earlier.
  _soundChannel = _sound->play(0, 1, _soundTransform);
}

void SePlayer::stop() {
  if (_soundChannel) _soundChannel->stop();
}

std::shared_ptr<openfl::media::SoundChannel> SePlayer::getSoundChannel() { return _soundChannel; }

void SePlayer::sysTitle(const Text&) {}

void SePlayer::sys(const Text&) {}

const runtime::Reflection<SePlayer>& SePlayer::reflection() {
  // The table is built once, on the first call.
  static const auto table = [] {
    runtime::Reflection<SePlayer> r;
    r.field("soundIndex", &SePlayer::soundIndex)
        .field("_sound", &SePlayer::_sound)
        .field("_soundChannel", &SePlayer::_soundChannel)
        .field("_defID", &SePlayer::_defID)
        .field("_soundTransform", &SePlayer::_soundTransform)
        .field("_volume", &SePlayer::_volume)
        .field("Vols", &SePlayer::Vols)
        .field("stopflag", &SePlayer::stopflag)
        .field("pos", &SePlayer::pos)
        .field("callBackFunction", &SePlayer::callBackFunction)
        .method("stop_p", &SePlayer::stop_p)
        .method("play_p", &SePlayer::play_p)
        .method("SE", &SePlayer::SE)
        .method("loadSound", &SePlayer::loadSound)
        .method("setVolume", &SePlayer::setVolume)
        .method("play", &SePlayer::play)
        .method("stop", &SePlayer::stop)
        .method("getSoundChannel", &SePlayer::getSoundChannel)
        .method("sysTitle", &SePlayer::sysTitle)
        .method("sys", &SePlayer::sys);
    return r;
  }();
  return table;
}
