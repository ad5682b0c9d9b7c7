#pragma once
// A font file as the asset registry hands it out: its bytes and where it came from.
// Glyph rendering comes with the text display classes.

#include <memory>
#include <optional>
#include <string>

#include "lime/utils/Bytes.h"

namespace lime::text {

class Font {
 public:
  // The file's path when the font came from a file, else empty.
  std::string path;
  utils::SharedBytes data;

  // Null for empty bytes.
  static std::shared_ptr<Font> fromBytes(utils::SharedBytes bytes);
  // Null when the file is missing or empty.
  static std::shared_ptr<Font> fromFile(const std::string& path);

  struct FaceInfo {
    std::string familyName;
    bool bold = false;
    bool italic = false;
  };
  // The first face's family and style as the file names them; none when FreeType
  // cannot read the bytes as a font.
  std::optional<FaceInfo> faceInfo() const;
};

}  // namespace lime::text
