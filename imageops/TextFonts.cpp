#include "imageops/TextFonts.h"

#include <fontconfig/fontconfig.h>
#include <hb-ft.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include FT_TRUETYPE_TABLES_H

#include "platform/Error.h"

namespace tw {

namespace {

// Where a face lives: its file and its index inside the file.
using TFaceLocation = std::pair<std::string, int>;

constexpr const char* kDefaultFamily = "sans-serif";

// The face file fontconfig matches for a family, as a desktop program asks for it.
std::optional<TFaceLocation> MatchFamily(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<TFaceLocation> location;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    location = TFaceLocation(reinterpret_cast<const char*>(file), index);
  }
  FcPatternDestroy(match);
  return location;
}

// Frees fontconfig's process-wide state when the program ends, so that leak checkers
// see nothing left behind.
struct TFontconfigUse {
  TFontconfigUse() = default;
  TFontconfigUse(const TFontconfigUse&) = delete;
  TFontconfigUse& operator=(const TFontconfigUse&) = delete;
  ~TFontconfigUse() { FcFini(); }
};

// Family names resolved to face files, shared by all threads. fontconfig is used under
// this lock only, and each name is matched once per process.
std::optional<TFaceLocation> LocateFamily(const std::string& family) {
  static TFontconfigUse fontconfig;
  static std::mutex mutex;
  static std::map<std::string, std::optional<TFaceLocation>> known;
  std::lock_guard lock(mutex);
  auto found = known.find(family);
  if (found == known.end()) found = known.emplace(family, MatchFamily(family)).first;
  return found->second;
}

// The calling thread's FreeType library and the faces it opened, freed when the thread
// ends.
class TThreadFonts {
 public:
  TThreadFonts() {
    if (FT_Init_FreeType(&library_) != 0) throw TError("The font library cannot be started");
  }
  ~TThreadFonts() {
    for (auto& [location, face] : faces_) {
      hb_font_destroy(face.Font);
      FT_Done_Face(face.Face);
    }
    FT_Done_FreeType(library_);
  }
  TThreadFonts(const TThreadFonts&) = delete;
  TThreadFonts& operator=(const TThreadFonts&) = delete;

  // The face of a family, or nullptr when its file cannot be used.
  TFontFace* Face(const std::string& family) {
    std::optional<TFaceLocation> location = LocateFamily(family);
    if (!location) return nullptr;
    auto found = faces_.find(*location);
    if (found != faces_.end()) return &found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, location->first.c_str(), location->second, &face) != 0)
      return nullptr;
    if (!FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      return nullptr;
    }
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(font, kGlyphLoadFlags);
    return &faces_.emplace(*location, TFontFace{face, font, library_}).first->second;
  }

 private:
  FT_Library library_ = nullptr;
  std::map<TFaceLocation, TFontFace> faces_;
};

// The face's ascender and descender in font units as Windows measures a cell: the
// OS/2 table's win values, else the horizontal header's.
std::pair<long, long> CellExtent(FT_Face face) {
  auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
    return {os2->usWinAscent, os2->usWinDescent};
  if (face->ascender - face->descender > 0) return {face->ascender, -face->descender};
  return {face->bbox.yMax, -face->bbox.yMin};
}

int ScaledRound(long units, long em, long unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(units) * em / unitsPerEm));
}

}  // namespace

TFontFace& FaceForName(const std::string& family) {
  thread_local TThreadFonts fonts;
  if (!family.empty())
    if (TFontFace* face = fonts.Face(family)) return *face;
  if (TFontFace* face = fonts.Face(kDefaultFamily)) return *face;
  throw TError("No font is installed to draw the text with");
}

TFontMetrics SetFontHeight(TFontFace& face, int fontHeight) {
  const long unitsPerEm = std::max<long>(face.Face->units_per_EM, 1);
  const auto [ascender, descender] = CellExtent(face.Face);
  double em = kDefaultCharacterHeight;
  if (fontHeight < 0) em = -static_cast<double>(fontHeight);
  if (fontHeight > 0) em = static_cast<double>(fontHeight) * unitsPerEm / (ascender + descender);
  const long pixels = std::clamp(std::lround(em), 1L, static_cast<long>(kMaxCharacterHeight));
  FT_Set_Pixel_Sizes(face.Face, 0, static_cast<FT_UInt>(pixels));
  hb_ft_font_changed(face.Font);
  return {ScaledRound(ascender, pixels, unitsPerEm),
          std::max(1, ScaledRound(ascender + descender, pixels, unitsPerEm))};
}

}  // namespace tw
