/*
 * Keeps the audio backend table and a locked queue of preparation tasks that backends register.
 * makeAudioBackend first runs the queued preparations, then asks the table for a backend; if none
 * serves, it logs one warning and falls back to "null", or to a null pointer when that fails too.
 */
#include "lime/_internal/backend/AudioBackend.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "lime/utils/Log.h"

namespace lime::_internal::backend {

AudioBackend::Table& AudioBackend::backends() {
  static Table table("audio", "VESK_AUDIO");
  return table;
}

namespace {
struct Preparations {
  std::mutex mutex;
  std::vector<std::function<void()>> waiting;
};
Preparations& preparations() {
  static Preparations all;
  return all;
}
}  // namespace

bool AudioBackend::addPreparation(std::function<void()> prepare) {
  auto& all = preparations();
  std::lock_guard lock(all.mutex);
  all.waiting.push_back(std::move(prepare));
  return true;
}

void prepareAudioBackends() {
  std::vector<std::function<void()>> due;
  {
    auto& all = preparations();
    std::lock_guard lock(all.mutex);
    // The tasks are taken out under the lock but run after it is released, so a preparation that
    // calls addPreparation does not block. What such a task adds runs on the next call.
    due.swap(all.waiting);
  }
  for (auto& prepare : due) prepare();
}

std::shared_ptr<AudioBackend> makeAudioBackend() {
  prepareAudioBackends();
  std::string reason;
  try {
    return AudioBackend::backends().create();
  } catch (const std::exception& error) {
    // Sound is not worth stopping the movie for: it plays on without.
    reason = error.what();
  }
  utils::Log::warn("AudioMixer", "No audio output, sound is muted (" + reason + ")");
  // This fallback only ever runs after the logged warning.
  try {
    return AudioBackend::backends().createNamed("null");
  } catch (const std::exception&) {
    return nullptr;  // a build without the null backend: sounds then give no channel
  }
}

}  // namespace lime::_internal::backend
