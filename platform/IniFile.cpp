#include "platform/IniFile.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/AsciiCase.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/RegularFile.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

using TLines = std::vector<std::string>;

std::string_view Trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

enum class TLineKind { Other, Section, Key };

struct TParsedLine {
  TLineKind Kind = TLineKind::Other;
  std::string_view Name;   // trimmed section or key name
  std::string_view Value;  // trimmed value text of a key line
};

// A section line is "[" ... "]" (up to the last bracket on the line, so "[a]=b" is the
// section a); a key line holds "=" after a non-empty name; ';' starts a comment.
TParsedLine ParseLine(std::string_view line) {
  std::string_view text = Trim(line);
  if (text.starts_with('[')) {
    std::size_t close = text.rfind(']');
    if (close != std::string_view::npos)
      return {TLineKind::Section, Trim(text.substr(1, close - 1)), {}};
  }
  if (text.starts_with(';')) return {};
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  std::string_view name = Trim(text.substr(0, equals));
  if (name.empty()) return {};
  return {TLineKind::Key, name, Trim(text.substr(equals + 1))};
}

bool IsSection(std::string_view line) {
  return ParseLine(line).Kind == TLineKind::Section;
}

std::string NameKey(std::string_view name) {
  return ToLowerAscii(Trim(name));
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Reading drops blanks around a value and a pair of enclosing quotes; a value that would
// lose either (a folder name ending in a blank, a caption stored as "a b") is written
// between double quotes, so that it reads back exactly as written.
std::string StoredValue(std::string_view value) {
  if (Unquoted(Trim(value)) == value) return std::string(value);
  return "\"" + std::string(value) + "\"";
}

// Decimal within the int range, or "0x" with up to 32 bits taken as their pattern; an
// optional minus sign before either.
std::optional<int> ParseInteger(std::string_view text) {
  bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  if (magnitude > limit) return std::nullopt;
  auto bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

// Reading ends lines at LF only: a CR inside a line stays part of it, and one at the end
// of a value is kept by the quotes StoredValue adds.
bool HoldsLineBreak(std::string_view text) {
  return text.find('\n') != std::string_view::npos;
}

// Refuses what would not read back as written: a line break would start a new line
// (and could plant keys), a key with '=' or a leading ';' or '[' would change meaning.
void CheckStorable(const fs::path& file, std::string_view section, std::string_view key,
                   std::string_view value) {
  // The whole line: a key starting with '[' reads as a section once the value holds ']'.
  std::string keyLine = std::string(key) + "=" + std::string(value);
  TParsedLine parsedKey = ParseLine(keyLine);
  bool validKey =
      !HoldsLineBreak(key) && parsedKey.Kind == TLineKind::Key && parsedKey.Name == Trim(key);
  bool validSection = !HoldsLineBreak(section) && !Trim(section).empty();
  if (!validKey || !validSection)
    throw TError("Cannot write " + file.string() + ": \"" + std::string(key) + "\" in section \"" +
                 std::string(section) + "\" is not a valid key name");
  if (HoldsLineBreak(value))
    throw TError("Cannot write " + file.string() + ": the value of \"" + std::string(key) +
                 "\" holds a line break");
}

TLines SplitLines(std::string_view text) {
  TLines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

TLines ReadLines(const fs::path& path) {
  std::optional<TRegularFile> file = TRegularFile::OpenIfExists(path);
  if (!file) return {};
  const TFileBytes bytes = file->ReadAll();
  return SplitLines(std::string_view(reinterpret_cast<const char*>(bytes.Data.get()), bytes.Size));
}

}  // namespace

struct TIniFile::TContent {
  struct TSection {
    std::string Header;              // the section line as it stands in the file
    std::vector<std::string> Lines;  // the lines after it, up to the next section line
    std::unordered_map<std::string, std::size_t> Keys;  // lower-case name -> first line
    std::size_t KeyEnd = 0;                             // one past the last key line

    void Reindex() {
      Keys.clear();
      KeyEnd = 0;
      for (std::size_t i = 0; i < Lines.size(); ++i) {
        TParsedLine parsed = ParseLine(Lines[i]);
        if (parsed.Kind != TLineKind::Key) continue;
        Keys.try_emplace(ToLowerAscii(parsed.Name), i);
        KeyEnd = i + 1;
      }
    }
    const std::string* KeyLine(std::string_view key) const {
      auto found = Keys.find(NameKey(key));
      return found == Keys.end() ? nullptr : &Lines[found->second];
    }
  };

  std::vector<std::string> Preamble;                   // lines before the first section
  std::vector<TSection> Sections;                      // in file order, duplicates included
  std::unordered_map<std::string, std::size_t> Index;  // lower-case name -> first section
  bool Changed = false;

  explicit TContent(const TLines& lines) {
    for (const std::string& line : lines) {
      if (IsSection(line)) {
        Sections.push_back({line, {}, {}, 0});
      } else {
        (Sections.empty() ? Preamble : Sections.back().Lines).push_back(line);
      }
    }
    for (TSection& section : Sections) section.Reindex();
    ReindexSections();
  }

  void ReindexSections() {
    Index.clear();
    for (std::size_t i = 0; i < Sections.size(); ++i)
      Index.try_emplace(ToLowerAscii(ParseLine(Sections[i].Header).Name), i);
  }

  const TSection* Find(std::string_view name) const {
    auto found = Index.find(NameKey(name));
    return found == Index.end() ? nullptr : &Sections[found->second];
  }
  TSection* Find(std::string_view name) {
    return const_cast<TSection*>(std::as_const(*this).Find(name));
  }

  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const {
    const TSection* found = Find(section);
    const std::string* line = found ? found->KeyLine(key) : nullptr;
    if (!line) return std::nullopt;
    return ParseLine(*line).Value;
  }

  std::string Text() const {
    std::string text;
    auto add = [&text](const std::string& line) {
      text += line;
      text += "\r\n";
    };
    for (const std::string& line : Preamble) add(line);
    for (const TSection& section : Sections) {
      add(section.Header);
      for (const std::string& line : section.Lines) add(line);
    }
    return text;
  }
};

TIniFile::TIniFile(fs::path path)
    : path_(std::move(path)), content_(std::make_unique<TContent>(ReadLines(path_))) {}
TIniFile::~TIniFile() = default;
TIniFile::TIniFile(TIniFile&&) noexcept = default;
TIniFile& TIniFile::operator=(TIniFile&&) noexcept = default;

std::string ProfileValue(std::string_view lineText) {
  return std::string(Unquoted(Trim(lineText)));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  std::optional<std::string_view> value = content_->Value(section, key);
  return std::string(value ? Unquoted(*value) : defaultValue);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  std::optional<std::string_view> value = content_->Value(section, key);
  if (!value) return defaultValue;
  return ParseInteger(Unquoted(*value)).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  WriteBatch([&] {
    CheckStorable(path_, section, key, value);
    TContent& content = *content_;
    std::string stored = StoredValue(value);
    std::string line = std::string(Trim(key)) + "=" + stored;
    TContent::TSection* target = content.Find(section);
    if (!target) {
      content.Sections.push_back({"[" + std::string(Trim(section)) + "]", {line}, {}, 0});
      content.Sections.back().Reindex();
      content.Index.try_emplace(NameKey(section), content.Sections.size() - 1);
      content.Changed = true;
      return;
    }
    auto found = target->Keys.find(NameKey(key));
    if (found == target->Keys.end()) {
      // After the last key, so the indices of the keys before it stay valid.
      target->Lines.insert(target->Lines.begin() + static_cast<std::ptrdiff_t>(target->KeyEnd),
                           line);
      target->Keys.emplace(NameKey(key), target->KeyEnd++);
      content.Changed = true;
      return;
    }
    std::string& existing = target->Lines[found->second];
    line = std::string(ParseLine(existing).Name) + "=" + stored;
    if (line != existing) {
      existing = std::move(line);
      content.Changed = true;
    }
  });
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  const TContent::TSection* found = content_->Find(section);
  if (!found) return keys;
  for (std::size_t i = 0; i < found->KeyEnd; ++i) {
    TParsedLine parsed = ParseLine(found->Lines[i]);
    if (parsed.Kind == TLineKind::Key && found->Keys.at(ToLowerAscii(parsed.Name)) == i)
      keys.emplace_back(parsed.Name);
  }
  return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < content_->Sections.size(); ++i) {
    std::string_view name = ParseLine(content_->Sections[i].Header).Name;
    if (content_->Index.at(ToLowerAscii(name)) == i) names.emplace_back(name);
  }
  return names;
}

bool TIniFile::SectionExists(std::string_view section) const {
  return content_->Find(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return content_->Value(section, key).has_value();
}

void TIniFile::EraseSection(std::string_view section) {
  WriteBatch([&] {
    std::string name = NameKey(section);
    std::size_t removed = std::erase_if(content_->Sections, [&](const TContent::TSection& s) {
      return ToLowerAscii(ParseLine(s.Header).Name) == name;
    });
    if (!removed) return;
    content_->ReindexSections();
    content_->Changed = true;
  });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  WriteBatch([&] {
    TContent::TSection* target = content_->Find(section);
    if (!target || !target->KeyLine(key)) return;
    std::string name = NameKey(key);
    std::erase_if(target->Lines, [&](const std::string& line) {
      TParsedLine parsed = ParseLine(line);
      return parsed.Kind == TLineKind::Key && ToLowerAscii(parsed.Name) == name;
    });
    target->Reindex();
    content_->Changed = true;
  });
}

void TIniFile::WriteBatch(const std::function<void()>& writes) {
  if (batching_) {
    writes();
    return;
  }
  TContent before = *content_;
  content_->Changed = false;
  batching_ = true;
  try {
    writes();
    batching_ = false;
    if (content_->Changed) WriteFileAtomically(path_, content_->Text());
  } catch (...) {
    batching_ = false;
    *content_ = std::move(before);
    throw;
  }
}

}  // namespace tw
