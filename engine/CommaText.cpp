#include "engine/CommaText.h"

#include <algorithm>

namespace tw {

namespace {

bool IsBlankOrControl(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

bool NeedsQuotes(std::string_view line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return IsBlankOrControl(c) || c == '"' || c == ','; });
}

std::string Quoted(std::string_view line) {
  std::string out = "\"";
  for (char c : line) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Reads a quoted item starting at the opening quote; pos ends after the closing quote
// (or at the end of the text when the quote is never closed).
std::string ReadQuoted(std::string_view text, std::size_t& pos) {
  std::string item;
  ++pos;
  while (pos < text.size()) {
    char c = text[pos++];
    if (c != '"') {
      item += c;
    } else if (pos < text.size() && text[pos] == '"') {
      item += '"';
      ++pos;
    } else {
      break;
    }
  }
  return item;
}

}  // namespace

std::string EncodeCommaText(const std::vector<std::string>& lines) {
  if (lines.size() == 1 && lines[0].empty()) return "\"\"";
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += ',';
    text += NeedsQuotes(lines[i]) ? Quoted(lines[i]) : lines[i];
  }
  return text;
}

std::vector<std::string> DecodeCommaText(std::string_view text) {
  // A NUL ends the text, as it does for every stored C string.
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  std::size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < text.size() && IsBlankOrControl(text[pos])) ++pos;
  };
  skipBlanks();
  while (pos < text.size()) {
    if (text[pos] == '"') {
      lines.push_back(ReadQuoted(text, pos));
    } else {
      std::size_t start = pos;
      while (pos < text.size() && !IsBlankOrControl(text[pos]) && text[pos] != ',') ++pos;
      lines.emplace_back(text.substr(start, pos - start));
    }
    skipBlanks();
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      if (pos == text.size()) lines.emplace_back();
      skipBlanks();
    }
  }
  return lines;
}

}  // namespace tw
