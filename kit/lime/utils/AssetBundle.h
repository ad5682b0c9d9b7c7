#pragma once
// A zip archive read entry by entry from its local headers: each entry's bytes by
// name (a later entry of the same name replaces an earlier one) and the names in
// archive order, repeats included.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lime/utils/Bytes.h"

namespace lime::utils {

class AssetBundle {
 public:
  std::map<std::string, SharedBytes> data;
  std::vector<std::string> paths;

  // Reads an archive; raises runtime::Error with the archive's error texts
  // ("Invalid Zip Data", "Unsupported flags 1", ...).
  static std::shared_ptr<AssetBundle> fromBytes(const Bytes& bytes);
  // Reads the file at path; null when it cannot be read.
  static std::shared_ptr<AssetBundle> fromFile(const std::string& path);
};

}  // namespace lime::utils
