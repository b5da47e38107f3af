#include "imageops/TextLayout.h"

#include <algorithm>
#include <memory>

namespace tw {

namespace {

using THbBuffer = std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)>;

// The glyphs of text[start, start + length), shaped with the whole paragraph as
// context so that joining scripts connect across the cut as they would in one run.
THbBuffer Shape(const TFontFace& face, std::string_view paragraph, std::size_t start,
                std::size_t length) {
  THbBuffer buffer(hb_buffer_create(), &hb_buffer_destroy);
  hb_buffer_add_utf8(buffer.get(), paragraph.data(), static_cast<int>(paragraph.size()),
                     static_cast<unsigned>(start), static_cast<int>(length));
  hb_buffer_guess_segment_properties(buffer.get());
  hb_shape(face.Font, buffer.get(), nullptr, 0);
  return buffer;
}

// A piece of a paragraph that line breaking never splits: one shaping cluster.
struct TCluster {
  std::size_t Start = 0;      // byte offset in the paragraph
  std::int64_t Advance = 0;   // 26.6 pixels
  bool Space = false;
};

// The clusters of a shaped paragraph in reading order.
std::vector<TCluster> Clusters(const TFontFace& face, std::string_view paragraph) {
  THbBuffer buffer = Shape(face, paragraph, 0, paragraph.size());
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
  std::vector<TCluster> clusters;
  for (unsigned i = 0; i < count; ++i)
    clusters.push_back({info[i].cluster, pos[i].x_advance, false});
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
std::size_t LineEnd(const std::vector<TCluster>& clusters, std::size_t begin,
                    std::int64_t width) {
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
                                                               std::int64_t width) {  // pixels
  const std::vector<TCluster> clusters = Clusters(face, paragraph);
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
                    std::size_t end, const TTextBoxLayout& box) {
  TTextLine line;
  THbBuffer buffer = Shape(face, paragraph, start, end - start);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
  std::int64_t pen = 0;
  for (unsigned i = 0; i < count; ++i) {
    line.Glyphs.push_back({info[i].codepoint, pen + pos[i].x_offset, pos[i].y_offset});
    pen += pos[i].x_advance;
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
    for (auto [start, end] : WrapParagraph(face, paragraph, box.Width)) {
      if (top >= box.RowLimit) return lines;
      TTextLine line = PlaceLine(face, paragraph, start, end, box);
      line.Baseline = top + metrics.Ascent;
      lines.push_back(std::move(line));
      top += metrics.CellHeight;
    }
  }
  return lines;
}

}  // namespace tw
