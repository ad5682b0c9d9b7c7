/*
 * Guards OpenAL Soft's configuration so that our period applies only where the user has not set
 * one. request() gives up when ALSOFT_CONF is already set or when any file from userFiles() holds
 * a period_size line. Otherwise it writes text() into a fresh folder made by mkdtemp, records that
 * folder in ourFolder and exports the file's path as ALSOFT_CONF. discard() removes the recorded
 * folder afterwards. Both take stateMutex, because ourFolder is the state they share.
 */
#include "lime/_internal/backend/openal/PeriodConfigFile.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

namespace lime::_internal::backend::openal {
namespace {

std::mutex stateMutex;
std::filesystem::path ourFolder;  // empty once discarded, or when none was made

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A missing or unreadable file yields empty text, which setsPeriod treats as setting nothing.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder only this user can enter, under TMPDIR or /tmp.
std::filesystem::path makePrivateFolder() {
  std::string base = environment("TMPDIR");
  if (base.empty()) base = "/tmp";
  std::string pattern = base + "/vesk-openal-XXXXXX";
  // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own writable buffer
  // is passed. On failure the empty path tells request() there is nowhere to write.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

std::string PeriodConfigFile::text(int periodFrames) {
  return "[general]\nperiod_size = " + std::to_string(periodFrames) + "\n";
}

// Example: "  period_size = 512" is trimmed to "period_size = 512", leaving " = 512" after the
// name, so the next non-blank character is '=' and the result is true. "period_sizes=1" leaves
// "s=1" and fails. "#period_size=1" does not start with the name, so a commented-out line never
// counts.
bool PeriodConfigFile::setsPeriod(std::string_view config) {
  std::size_t at = 0;
  while (at < config.size()) {
    std::size_t end = config.find('\n', at);
    if (end == std::string_view::npos) end = config.size();
    std::string_view line = config.substr(at, end - at);
    // A last line with no newline is still checked. After it, at passes the end and the loop
    // stops.
    at = end + 1;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    // Any section counts: a device's own block sets the period of that device.
    if (line.substr(0, 11) != "period_size") continue;
    line.remove_prefix(11);
    const std::size_t next = line.find_first_not_of(" \t");
    if (next != std::string_view::npos && line[next] == '=') return true;
  }
  return false;
}

std::vector<std::filesystem::path> PeriodConfigFile::userFiles() {
  std::vector<std::filesystem::path> files{"/etc/openal/alsoft.conf"};
  std::string dirs = environment("XDG_CONFIG_DIRS");
  if (dirs.empty()) dirs = "/etc/xdg";
  std::size_t at = 0;
  // Example: "a::b" yields a/alsoft.conf and b/alsoft.conf. The empty entry is skipped by end >
  // at, and a trailing ':' ends the loop with at = size + 1.
  while (at <= dirs.size()) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (end > at) files.emplace_back(dirs.substr(at, end - at) + "/alsoft.conf");
    at = end + 1;
  }
  const std::string home = environment("HOME");
  if (!home.empty()) files.emplace_back(home + "/.alsoftrc");
  const std::string configHome = environment("XDG_CONFIG_HOME");
  if (!configHome.empty()) {
    files.emplace_back(configHome + "/alsoft.conf");
  } else if (!home.empty()) {
    files.emplace_back(home + "/.config/alsoft.conf");
  }
  return files;
}

void PeriodConfigFile::request(int periodFrames) {
  std::lock_guard lock(stateMutex);
  // Any value counts, even an empty one.
  if (std::getenv("ALSOFT_CONF") != nullptr) return;  // the user's own file
  for (const auto& file : userFiles()) {
    std::error_code error;
    // The error_code overload skips a file that cannot be examined instead of throwing.
    if (std::filesystem::is_regular_file(file, error) && setsPeriod(readFile(file))) return;
  }
  std::filesystem::path folder = makePrivateFolder();
  // Without a place to write, the backends' own periods stand: sound still plays.
  if (folder.empty()) return;
  const std::filesystem::path file = folder / "alsoft.conf";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text(periodFrames);
  out.close();
  // The check comes after close() so that a failed flush also counts. The half-written folder is
  // then removed and ALSOFT_CONF is left unset.
  if (!out) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return;
  }
  ourFolder = folder;
  // An overwrite flag of 0 leaves any value already in the environment in place.
  setenv("ALSOFT_CONF", file.c_str(), 0);
}

void PeriodConfigFile::discard() {
  std::lock_guard lock(stateMutex);
  if (ourFolder.empty()) return;
  std::error_code error;
  // A file left behind in a private temporary folder harms nothing.
  std::filesystem::remove_all(ourFolder, error);
  // Clearing the path makes a second discard() do nothing.
  ourFolder.clear();
}

}  // namespace lime::_internal::backend::openal
