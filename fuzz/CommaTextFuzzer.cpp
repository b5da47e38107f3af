// Comma text on hostile input: decoding never fails, and encoding what was decoded
// (or any list of lines) decodes back to the same lines.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CommaText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> decoded = tw::DecodeCommaText(text);
  if (tw::DecodeCommaText(tw::EncodeCommaText(decoded)) != decoded) std::abort();

  // The input cut at every 0xFF byte, as lines of any content but NUL (the stored text
  // is a C string: a NUL ends it).
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    std::size_t cut = text.find('\xff', start);
    std::string line(text.substr(start, cut - start));
    std::erase(line, '\0');
    lines.push_back(std::move(line));
    if (cut == std::string_view::npos) break;
    start = cut + 1;
  }
  if (size == 0) lines.clear();
  if (tw::DecodeCommaText(tw::EncodeCommaText(lines)) != lines) std::abort();
  return 0;
}
