// Reading whole files: regular files only, whatever sits at the path.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "lime/utils/Bytes.h"
#include "support/Errors.h"
#include "support/TempFolder.h"

using lime::utils::Bytes;
using lime::utils::readFile;
using lime::utils::readFileForLoad;

TEST(ReadFile, ReadsRegularFilesWholeAndNothingElse) {
  vesk::test::TempFolder dir("vesk-bytes");
  const std::string big(300000, 'q');  // past any one-block read
  dir.write("big.bin", big);
  dir.write("empty.bin", "");
  std::filesystem::create_directories(dir.path("folder"));
  ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.path("zero.zip"));
  std::filesystem::create_symlink(dir.path("big.bin"), dir.path("link.bin"));

  for (auto read : {readFile, readFileForLoad}) {
    EXPECT_EQ(read(dir.path("big.bin")), Bytes(big.begin(), big.end()));
    EXPECT_EQ(read(dir.path("link.bin")), Bytes(big.begin(), big.end()));
    EXPECT_EQ(read(dir.path("empty.bin")), Bytes());
    EXPECT_EQ(read(dir.path("missing.bin")), std::nullopt);
  }

  // An endless device, a FIFO nobody writes to (opening it must not wait for one)
  // and a folder are refused at once: by name for a load, as no file for a lookup.
  for (const char* name : {"zero.zip", "fifo", "folder"}) {
    EXPECT_EQ(errorOf([&] { readFileForLoad(dir.path(name)); }),
              "Cannot read \"" + dir.path(name) + "\": not a regular file")
        << name;
    EXPECT_EQ(readFile(dir.path(name)), std::nullopt) << name;
  }
}
