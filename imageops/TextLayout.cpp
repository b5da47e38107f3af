#include "imageops/TextLayout.h"

#include <algorithm>
#include <memory>

namespace tw {

namespace {

using THbBuffer = std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)>;

THbBuffer NewBuffer() {
  return THbBuffer(hb_buffer_create(), &hb_buffer_destroy);
}

// A shaped glyph of a line, in visual order.
struct TShapedGlyph {
  unsigned Index = 0;
  std::size_t Cluster = 0;  // byte offset in the paragraph of the text it stands for
  hb_position_t Advance = 0, OffsetX = 0, OffsetY = 0;
};

// A stretch of one writing direction and script: the unit HarfBuzz shapes.
struct TRun {
  std::size_t Start = 0, End = 0;  // bytes of the paragraph
  hb_direction_t Direction = HB_DIRECTION_LTR;
  hb_script_t Script = HB_SCRIPT_COMMON;
  int Level = 0;  // embedding level: odd right to left
};

// A character of a paragraph and the direction it gives the text around it: its
// script's for letters, left to right for digits (numbers read left to right in any
// script), none (HB_DIRECTION_INVALID) for spaces, punctuation and symbols.
struct TCharacter {
  std::size_t Offset = 0;  // bytes into the paragraph
  hb_script_t Script = HB_SCRIPT_COMMON;
  hb_direction_t Direction = HB_DIRECTION_INVALID;
  bool Digit = false;
};

TCharacter Classify(hb_codepoint_t c, std::size_t offset) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  TCharacter character{offset, hb_unicode_script(unicode, c), HB_DIRECTION_INVALID, false};
  character.Digit =
      hb_unicode_general_category(unicode, c) == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER;
  const hb_script_t script = character.Script;
  if (character.Digit)
    character.Direction = HB_DIRECTION_LTR;
  else if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_UNKNOWN &&
           script != HB_SCRIPT_INHERITED)
    character.Direction = hb_script_get_horizontal_direction(script);
  return character;
}

// The characters of paragraph[start, end), decoded by HarfBuzz (invalid UTF-8 becomes
// U+FFFD).
std::vector<TCharacter> Characters(std::string_view paragraph, std::size_t start, std::size_t end) {
  THbBuffer buffer = NewBuffer();
  hb_buffer_add_utf8(buffer.get(), paragraph.data(), static_cast<int>(paragraph.size()),
                     static_cast<unsigned>(start), static_cast<int>(end - start));
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
  std::vector<TCharacter> characters;
  for (unsigned i = 0; i < count; ++i) {
    TCharacter character = Classify(info[i].codepoint, info[i].cluster);
    // Combining marks belong to the character before them.
    if (character.Script == HB_SCRIPT_INHERITED && !characters.empty()) {
      character.Script = characters.back().Script;
      character.Direction = characters.back().Direction;
    }
    characters.push_back(character);
  }
  return characters;
}

// The paragraph's direction: that of its first letter; left to right without letters.
hb_direction_t ParagraphDirection(std::string_view paragraph) {
  for (const TCharacter& c : Characters(paragraph, 0, paragraph.size()))
    if (!c.Digit && c.Direction != HB_DIRECTION_INVALID) return c.Direction;
  return HB_DIRECTION_LTR;
}

// Spaces and punctuation between two stretches of one direction take that direction,
// others the paragraph's, as the bidirectional algorithm resolves neutral characters.
void ResolveNeutrals(std::vector<TCharacter>& characters, hb_direction_t paragraph) {
  for (std::size_t i = 0; i < characters.size();) {
    if (characters[i].Direction != HB_DIRECTION_INVALID) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < characters.size() && characters[end].Direction == HB_DIRECTION_INVALID) ++end;
    const hb_direction_t before = i > 0 ? characters[i - 1].Direction : paragraph;
    const hb_direction_t after = end < characters.size() ? characters[end].Direction : paragraph;
    const hb_direction_t resolved = before == after ? before : paragraph;
    for (; i < end; ++i) characters[i].Direction = resolved;
  }
}

// The runs of paragraph[start, end) in visual order, left to right.
std::vector<TRun> VisualRuns(std::string_view paragraph, std::size_t start, std::size_t end,
                             hb_direction_t direction) {
  std::vector<TCharacter> characters = Characters(paragraph, start, end);
  ResolveNeutrals(characters, direction);
  std::vector<TRun> runs;
  for (const TCharacter& c : characters) {
    const bool scriptChanges = c.Script != HB_SCRIPT_COMMON && !runs.empty() &&
                               runs.back().Script != HB_SCRIPT_COMMON &&
                               runs.back().Script != c.Script;
    if (runs.empty() || runs.back().Direction != c.Direction || scriptChanges) {
      if (!runs.empty()) runs.back().End = c.Offset;
      runs.push_back({c.Offset, end, c.Direction, c.Script, 0});
    } else if (runs.back().Script == HB_SCRIPT_COMMON) {
      runs.back().Script = c.Script;
    }
  }
  // Levels as the bidirectional algorithm gives them without explicit embeddings; then
  // from the highest level down, every sequence at that level or above is reversed.
  const bool rtlParagraph = direction == HB_DIRECTION_RTL;
  for (TRun& run : runs) run.Level = run.Direction == HB_DIRECTION_RTL ? 1 : (rtlParagraph ? 2 : 0);
  for (int level = 2; level >= 1; --level)
    for (auto first = runs.begin(); first != runs.end();) {
      if (first->Level < level) {
        ++first;
        continue;
      }
      auto last = first;
      while (last != runs.end() && last->Level >= level) ++last;
      std::reverse(first, last);
      first = last;
    }
  return runs;
}

// The glyphs of paragraph[start, end) in visual order, each run shaped with the whole
// paragraph as context so that joining scripts connect across a line's cut as they
// would in one piece.
std::vector<TShapedGlyph> Shape(const TFontFace& face, std::string_view paragraph,
                                std::size_t start, std::size_t end, hb_direction_t direction) {
  std::vector<TShapedGlyph> glyphs;
  for (const TRun& run : VisualRuns(paragraph, start, end, direction)) {
    THbBuffer buffer = NewBuffer();
    hb_buffer_add_utf8(buffer.get(), paragraph.data(), static_cast<int>(paragraph.size()),
                       static_cast<unsigned>(run.Start), static_cast<int>(run.End - run.Start));
    hb_buffer_set_direction(buffer.get(), run.Direction);
    hb_buffer_set_script(buffer.get(), run.Script);
    hb_buffer_guess_segment_properties(buffer.get());
    hb_shape(face.Font, buffer.get(), nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
    for (unsigned i = 0; i < count; ++i)
      glyphs.push_back(
          {info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
  }
  return glyphs;
}

// A piece of a paragraph that line breaking never splits: one shaping cluster.
struct TCluster {
  std::size_t Start = 0;     // byte offset in the paragraph
  std::int64_t Advance = 0;  // 26.6 pixels
  bool Space = false;
};

// The clusters of a shaped paragraph in reading order.
std::vector<TCluster> Clusters(const TFontFace& face, std::string_view paragraph,
                               hb_direction_t direction) {
  std::vector<TCluster> clusters;
  for (const TShapedGlyph& g : Shape(face, paragraph, 0, paragraph.size(), direction))
    clusters.push_back({g.Cluster, g.Advance, false});
  std::stable_sort(clusters.begin(), clusters.end(),
                   [](const TCluster& a, const TCluster& b) { return a.Start < b.Start; });
  std::vector<TCluster> merged;
  for (const TCluster& c : clusters) {
    if (!merged.empty() && merged.back().Start == c.Start)
      merged.back().Advance += c.Advance;
    else
      merged.push_back(c);
  }
  for (TCluster& c : merged) c.Space = paragraph[c.Start] == ' ' || paragraph[c.Start] == '\t';
  return merged;
}

// Where one wrapped line ends: the first cluster after it. Spaces after the last word
// stay on the line (they hang past the edge); a line breaks before a word that does not
// fit, or inside a word that fills a line on its own; it always takes one cluster.
std::size_t LineEnd(const std::vector<TCluster>& clusters, std::size_t begin, std::int64_t width) {
  std::int64_t used = 0;
  std::size_t lastBreak = 0;  // 0: no break opportunity yet
  for (std::size_t j = begin; j < clusters.size(); ++j) {
    const TCluster& c = clusters[j];
    if (c.Space) {
      if (j > begin && !clusters[j - 1].Space) lastBreak = j;
    } else if (used + c.Advance > width) {
      if (lastBreak != 0) return lastBreak;
      return std::max(j, begin + 1);
    }
    used += c.Advance;
  }
  return clusters.size();
}

std::size_t SkipSpaces(const std::vector<TCluster>& clusters, std::size_t i) {
  while (i < clusters.size() && clusters[i].Space) ++i;
  return i;
}

// The byte ranges of the wrapped lines of a paragraph, trailing spaces left out.
std::vector<std::pair<std::size_t, std::size_t>> WrapParagraph(const TFontFace& face,
                                                               std::string_view paragraph,
                                                               hb_direction_t direction,
                                                               std::int64_t width) {  // pixels
  const std::vector<TCluster> clusters = Clusters(face, paragraph, direction);
  auto offset = [&](std::size_t i) {
    return i < clusters.size() ? clusters[i].Start : paragraph.size();
  };
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  std::size_t begin = 0;
  do {
    std::size_t end = LineEnd(clusters, begin, width * 64);
    std::size_t inkEnd = end;
    while (inkEnd > begin && clusters[inkEnd - 1].Space) --inkEnd;
    lines.emplace_back(offset(begin), offset(inkEnd));
    begin = SkipSpaces(clusters, end);
  } while (begin < clusters.size());
  return lines;
}

// One wrapped line shaped on its own and placed inside the box.
TTextLine PlaceLine(const TFontFace& face, std::string_view paragraph, std::size_t start,
                    std::size_t end, hb_direction_t direction, const TTextBoxLayout& box) {
  TTextLine line;
  std::int64_t pen = 0;
  for (const TShapedGlyph& g : Shape(face, paragraph, start, end, direction)) {
    line.Glyphs.push_back({g.Index, pen + g.OffsetX, g.OffsetY});
    pen += g.Advance;
  }
  // The line starts on a whole pixel, so that hinted glyphs stay crisp.
  const std::int64_t room = box.Width * 64 - pen;
  if (box.Alignment == 1) line.X = room;
  if (box.Alignment == 2) line.X = room / 2;
  line.X = (line.X + 32) & ~std::int64_t{63};
  return line;
}

// The paragraphs of a text: lines separated by CR LF, LF or CR.
std::vector<std::string_view> Paragraphs(std::string_view text) {
  std::vector<std::string_view> paragraphs;
  std::size_t start = 0;
  while (true) {
    std::size_t brk = text.find_first_of("\r\n", start);
    if (brk == std::string_view::npos) break;
    paragraphs.push_back(text.substr(start, brk - start));
    start = brk + (text.compare(brk, 2, "\r\n") == 0 ? 2 : 1);
  }
  paragraphs.push_back(text.substr(start));
  return paragraphs;
}

}  // namespace

std::vector<TTextLine> LayoutText(const TFontFace& face, const TFontMetrics& metrics,
                                  std::string_view text, const TTextBoxLayout& box) {
  std::vector<TTextLine> lines;
  std::int64_t top = 0;
  for (std::string_view paragraph : Paragraphs(text)) {
    const hb_direction_t direction = ParagraphDirection(paragraph);
    for (auto [start, end] : WrapParagraph(face, paragraph, direction, box.Width)) {
      if (top >= box.RowLimit) return lines;
      TTextLine line = PlaceLine(face, paragraph, start, end, direction, box);
      line.Baseline = top + metrics.Ascent;
      lines.push_back(std::move(line));
      top += metrics.CellHeight;
    }
  }
  return lines;
}

}  // namespace tw
