#pragma once
// OpenAL Soft takes the period of some of its backends (the wave writer's, for
// one) from its configuration only, whatever the context asks for. It reads the
// file ALSOFT_CONF names after the system's and the user's own files, so a file of
// ours named there asks for our period. It is given only when the user has named no
// file and set no period in their own files: their configuration always wins.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lime::_internal::backend::openal {

class PeriodConfigFile {
 public:
  // Writes a file holding just the period, in a private temporary folder, and names
  // it in ALSOFT_CONF, unless the user's configuration has a say. Called once; it must
  // run before OpenAL Soft first reads its configuration (the first device opened),
  // on the thread that owns the environment, while no other thread reads it.
  static void request(int periodFrames);
  // OpenAL Soft has read its configuration (a device was opened or tried): the file
  // and its folder go.
  static void discard();

  // The text of our file.
  static std::string text(int periodFrames);
  // Whether a configuration text sets period_size, in any section.
  static bool setsPeriod(std::string_view config);
  // The files OpenAL Soft reads before ALSOFT_CONF's, as the environment names them.
  static std::vector<std::filesystem::path> userFiles();
};

}  // namespace lime::_internal::backend::openal
