/*
 * Keeps two font lists and answers name lookups over them: a process-wide registered list in the
 * order fonts arrived, and a sorted list of system fonts built from fontconfig on first use.
 * Registering replaces any entry of the same name and style; enumerateFonts returns registered
 * fonts followed, on request, by device fonts. chooseExportedFont searches that combined list for
 * an exported text field's font and records each missing name it has warned about.
 */
#include "openfl/text/Font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "lime/utils/Log.h"

namespace openfl::text {

namespace {

// Bold and italic together give BOLD_ITALIC; neither gives REGULAR.
FontStyle styleOf(bool bold, bool italic) {
  if (bold && italic) return FontStyle::BOLD_ITALIC;
  if (bold) return FontStyle::BOLD;
  if (italic) return FontStyle::ITALIC;
  return FontStyle::REGULAR;
}

// The system's fonts, read once: fontconfig's list does not change while we run.
const std::vector<std::shared_ptr<Font>>& deviceFonts() {
  // The lambda runs on the first call only; every later call returns the same list.
  static const std::vector<std::shared_ptr<Font>> fonts = [] {
    std::vector<std::shared_ptr<Font>> list;
    FcPattern* pattern = FcPatternCreate();
    // Only family, weight and slant are requested; the empty pattern matches every font fontconfig
    // knows.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
        // A weight at or above FC_WEIGHT_BOLD counts as bold, and any slant other than roman
        // counts as italic.
        auto font =
            std::make_shared<Font>(reinterpret_cast<const char*>(family),
                                   styleOf(weight >= FC_WEIGHT_BOLD, slant != FC_SLANT_ROMAN), FontType::DEVICE);
        // Different weights or slants can map to the same style, so one family and style can
        // appear several times; only the first is kept.
        bool known = std::any_of(list.begin(), list.end(), [&](const auto& other) {
          return other->fontName == font->fontName && other->fontStyle == font->fontStyle;
        });
        if (!known) list.push_back(std::move(font));
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // fontconfig lists in no set order; sorted, a name search finds the same font every run.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      // Ties on name fall back to the enum order REGULAR, BOLD, ITALIC, BOLD_ITALIC.
      return a->fontName != b->fontName ? a->fontName < b->fontName : a->fontStyle < b->fontStyle;
    });
    return list;
  }();
  return fonts;
}

// Keeps ASCII letters only: "Arial Bold-2" becomes "ArialBold".
std::string lettersOnly(std::string_view name) {
  std::string out;
  for (char c : name)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) out.push_back(c);
  return out;
}

}  // namespace

Font::Font(std::string fontName, FontStyle fontStyle, FontType fontType)
    : fontName(std::move(fontName)), fontStyle(fontStyle), fontType(fontType) {}

// A function-local static, so the list exists on first use whatever the order of static
// initialisation.
std::vector<std::shared_ptr<Font>>& Font::registered() {
  static std::vector<std::shared_ptr<Font>> fonts;
  return fonts;
}

std::vector<std::string>& Font::warnedNames() {
  static std::vector<std::string> names;
  return names;
}

void Font::registerFont(std::shared_ptr<Font> font) {
  if (!font) return;
  auto& fonts = registered();
  auto same = std::find_if(fonts.begin(), fonts.end(), [&](const auto& other) {
    return other->fontName == font->fontName && other->fontStyle == font->fontStyle;
  });
  // Replacing in place keeps the older entry's position in enumeration order.
  if (same != fonts.end())
    *same = std::move(font);
  else
    fonts.push_back(std::move(font));
}

bool Font::registerFont(std::shared_ptr<const lime::text::Font> file) {
  if (!file) return false;
  auto face = file->faceInfo();
  // A null face means the file's bytes could not be read as a font; nothing is registered.
  if (!face) return false;
  // The style comes from the face's own bold and italic flags; the type defaults to EMBEDDED.
  auto font = std::make_shared<Font>(face->familyName, styleOf(face->bold, face->italic));
  font->source = std::move(file);
  registerFont(std::move(font));
  return true;
}

std::vector<std::shared_ptr<Font>> Font::enumerateFonts(bool enumerateDeviceFonts) {
  // A copy, so callers can change the returned list without touching the registry.
  std::vector<std::shared_ptr<Font>> fonts = registered();
  if (enumerateDeviceFonts) {
    const auto& device = deviceFonts();
    fonts.insert(fonts.end(), device.begin(), device.end());
  }
  return fonts;
}

Font::ExportedChoice Font::chooseExportedFont(const std::optional<std::string>& fontName,
                                              std::string_view reportingClass) {
  // The generic names use embedded fonts without any lookup.
  if (!fontName || fontName->empty() || *fontName == "_sans" || *fontName == "_serif" || *fontName == "_typewriter")
    return {std::nullopt, true};
  auto fonts = enumerateFonts(true);
  for (const auto& font : fonts)
    if (font->fontName == *fontName) return {std::nullopt, true};
  // The query is compared as given, so one with spaces never matches here. Query "ArialBold"
  // against font "Arial Bold Italic": letters "ArialBoldItalic", first 9 characters "ArialBold", a
  // match, so "Arial Bold Italic" is returned.
  for (const auto& font : fonts)
    if (lettersOnly(font->fontName).substr(0, fontName->size()) == *fontName) return {font->fontName, true};

  auto& warned = warnedNames();
  // A name already in warnedNames is not logged again.
  if (std::find(warned.begin(), warned.end(), *fontName) == warned.end()) {
    warned.push_back(*fontName);
    lime::utils::Log::warn(reportingClass,
                           "Could not find required font \"" + *fontName + "\", it has not been embedded");
  }
  return {std::nullopt, false};
}

}  // namespace openfl::text
