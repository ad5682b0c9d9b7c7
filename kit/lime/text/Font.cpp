/*
 * Holds a font's bytes and the path it came from, and reads the first face's family name and bold
 * and italic style through FreeType.
 */
#include "lime/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace lime::text {

std::shared_ptr<Font> Font::fromBytes(utils::SharedBytes bytes) {
  if (!bytes || bytes->empty()) return nullptr;
  auto font = std::make_shared<Font>();
  font->data = std::move(bytes);
  return font;
}

std::shared_ptr<Font> Font::fromFile(const std::string& path) {
  auto bytes = utils::readFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  // The bytes are non-empty here, so fromBytes does not return null and setting the path is sound.
  auto font = fromBytes(std::make_shared<const utils::Bytes>(std::move(*bytes)));
  font->path = path;
  return font;
}

std::optional<Font::FaceInfo> Font::faceInfo() const {
  if (!data || data->empty()) return std::nullopt;
  FT_Library library = nullptr;
  // Each call makes its own FreeType library and releases it, with the face, before returning, so
  // calls share no FreeType state.
  if (FT_Init_FreeType(&library) != 0) return std::nullopt;
  std::optional<FaceInfo> info;
  FT_Face face = nullptr;
  // Face index 0 selects the first face when the file holds several.
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data->data()), FT_Long(data->size()), 0, &face) ==
      0) {
    // A face without a family name gives no info, even though FreeType opened it.
    if (face->family_name)
      info = FaceInfo{face->family_name, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                      (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return info;
}

}  // namespace lime::text
