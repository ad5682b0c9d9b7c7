#pragma once
// A movie folder the real program can run from, written into a private temporary
// folder by tests/data/make_movie_tree.py with the given options (see its --help).

#include <string>
#include <vector>

#include "support/Shell.h"
#include "support/TempFolder.h"

namespace vesk::test {

class MovieTree : public TempFolder {
 public:
  explicit MovieTree(const std::vector<std::string>& options = {}) : TempFolder("vesk-movie") {
    std::string command = python() + " " + shellQuote(std::string(VESK_TEST_DATA_DIR) + "/make_movie_tree.py") + " " +
                          shellQuote(path().string());
    for (const std::string& option : options) command += " " + shellQuote(option);
    runOrThrow(command);
  }
};

}  // namespace vesk::test
