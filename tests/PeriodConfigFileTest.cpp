// The OpenAL Soft configuration file that asks for our period, and how the user's
// own configuration keeps it out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lime/_internal/backend/openal/PeriodConfigFile.h"
#include "support/ScopedVariable.h"

using lime::_internal::backend::openal::PeriodConfigFile;

// A period counts as set when a line holds exactly `period_size` followed by `=`. The key may be
// in any section or in none, may be indented, may have spaces or tabs around `=`, and may end with
// CRLF. An empty text, a line commented with `#`, another key, a longer key that begins with
// `period_size`, and a key with no `=` all leave the period unset.
TEST(PeriodConfigFileTest, AUserConfigurationSetsThePeriodOnlyWithAnUncommentedPeriodSize) {
  struct Case {
    const char* text;
    bool sets;
  };
  for (const Case& c :
       {Case{"", false}, Case{"[general]\nperiod_size = 512\n", true}, Case{"[general]\n  period_size=256", true},
        Case{"[alsa/Headphones]\n\tperiod_size\t= 128\n", true}, Case{"[general]\n#period_size = 1024\n", false},
        Case{"[general]\nperiods = 2\n", false}, Case{"[general]\nperiod_size_extra = 3\n", false},
        Case{"[general]\nperiod_size\n", false}, Case{"drivers = wave\r\nperiod_size = 441\r\n", true}}) {
    // The case's text is printed when it fails, to name the failing case.
    EXPECT_EQ(PeriodConfigFile::setsPeriod(c.text), c.sets) << c.text;
  }
}

TEST(PeriodConfigFileTest, OurFileHoldsJustThePeriodAndReadsAsSettingIt) {
  // Our own file is just a [general] section holding the one key, so by the rule above it reads as
  // setting the period.
  const std::string text = PeriodConfigFile::text(441);
  EXPECT_EQ(text, "[general]\nperiod_size = 441\n");
  EXPECT_TRUE(PeriodConfigFile::setsPeriod(text));
}

// The system file comes first, then `alsoft.conf` in each `XDG_CONFIG_DIRS` entry, then
// `.alsoftrc` in `HOME`, then `alsoft.conf` in `XDG_CONFIG_HOME`. Unset, those two fall back to
// /etc/xdg and `$HOME/.config`. Without `HOME` there are no home files, and empty entries as in
// "/a::" are skipped.
TEST(PeriodConfigFileTest, TheUserFilesFollowTheEnvironment) {
  struct Case {
    std::optional<std::string> home, configHome, configDirs;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases{
      {"/home/u",
       std::nullopt,
       std::nullopt,
       {"/etc/openal/alsoft.conf", "/etc/xdg/alsoft.conf", "/home/u/.alsoftrc", "/home/u/.config/alsoft.conf"}},
      {"/home/u",
       "/cfg",
       "/a:/b",
       {"/etc/openal/alsoft.conf", "/a/alsoft.conf", "/b/alsoft.conf", "/home/u/.alsoftrc", "/cfg/alsoft.conf"}},
      {std::nullopt, std::nullopt, "/a::", {"/etc/openal/alsoft.conf", "/a/alsoft.conf"}},
  };
  for (const Case& c : cases) {
    // nullopt leaves the variable unset for this case.
    vesk::test::ScopedVariable home("HOME", c.home);
    vesk::test::ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
    vesk::test::ScopedVariable configDirs("XDG_CONFIG_DIRS", c.configDirs);
    std::vector<std::string> files;
    // Paths are turned into strings so the list compares with the expected text.
    for (const auto& file : PeriodConfigFile::userFiles()) files.push_back(file.string());
    EXPECT_EQ(files, c.files);
  }
}
