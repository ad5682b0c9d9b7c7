#pragma once
// The fonts the kit knows: those registered with it (by libraries or by code) and,
// on request, the system's own through fontconfig.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lime/text/Font.h"
#include "openfl/text/FontStyle.h"
#include "openfl/text/FontType.h"

namespace openfl::text {

class Font {
 public:
  std::string fontName;
  FontStyle fontStyle = FontStyle::REGULAR;
  FontType fontType = FontType::EMBEDDED;
  // The font file, for one registered from a file; null for a font known by name.
  std::shared_ptr<const lime::text::Font> source;

  Font() = default;
  Font(std::string fontName, FontStyle fontStyle = FontStyle::REGULAR, FontType fontType = FontType::EMBEDDED);

  // Adds a font to the registered list (a font of the same name and style replaces
  // the one before).
  static void registerFont(std::shared_ptr<Font> font);
  // Registers a font file under its own family name; false when the bytes are no
  // font FreeType can read.
  static bool registerFont(std::shared_ptr<const lime::text::Font> file);
  // Registered fonts in the order they came, then with `enumerateDeviceFonts` the
  // system's, by family and style.
  static std::vector<std::shared_ptr<Font>> enumerateFonts(bool enumerateDeviceFonts = false);

  // How an exported text field names its font: the font name to use (none: keep the
  // one given) and whether the field draws with embedded fonts.
  struct ExportedChoice {
    std::optional<std::string> fontName;
    bool embedFonts = true;
  };
  // A missing or empty name and "_sans", "_serif", "_typewriter" use embedded fonts.
  // Otherwise a known font of exactly that name; else the first known font whose
  // name, with every character but a-z and A-Z removed, begins with the name; else
  // embedded fonts are off and the log warns, once per name and as `reportingClass`,
  // that the font was not embedded.
  static ExportedChoice chooseExportedFont(const std::optional<std::string>& fontName, std::string_view reportingClass);

 private:
  friend class FontTestAccess;
  static std::vector<std::shared_ptr<Font>>& registered();
  static std::vector<std::string>& warnedNames();
};

}  // namespace openfl::text
