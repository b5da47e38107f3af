#pragma once
// Initialisation files with the Windows profile-string rules: the one class behind
// presets, settings, the box list and the don't-ask-again store.
//
// - Section and key names match without regard to ASCII letter case; blanks around
//   names (in the file and in the arguments) do not count.
// - Reading drops blanks around keys and values; a value enclosed as a whole in double
//   or single quotes is returned without them.
// - Integers accept an optional minus sign and the 0x prefix (hexadecimal up to
//   0xFFFFFFFF, taken as the 32-bit pattern); booleans are written "1"/"0" and read as
//   integers (non-zero is true, non-integer text gives the default).
// - When a section or a key occurs twice, the first occurrence is the one read, written
//   and listed; the later ones are kept in the file but never seen.
// - Lines that are neither sections nor keys (comments starting with ';', blank lines,
//   lines without '=', lines before the first section) are kept as they are. Lines end
//   in CR LF on writing, CR LF or LF on reading. Bytes pass through unchanged.
// - Writing replaces a key's value in place (the key keeps its spelling in the file) or
//   adds the key after the last key of its section; a new section goes at the end.
//   A value that reading would change (blanks at either end, enclosing quotes) is
//   written between double quotes, so every written value reads back unchanged.
// - Every write goes to the file at once and atomically; a failed write throws TError
//   with the system's message, leaves the old file intact and this object unchanged.
//   A file without write permission is not replaced. Names or values that cannot be
//   stored (a line feed anywhere, a key holding '=' or starting with ';') throw too.
//
// The file is read once at construction: a missing file reads as empty, one that exists
// but cannot be read throws TError. Lookups go through a name index, so hostile files
// with many keys stay fast. Not locked: one object per thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The value a key line's text stands for, as ReadString gives it: blanks around it and one
// pair of enclosing quotes removed.
std::string ProfileValue(std::string_view lineText);

class TIniFile {
 public:
  explicit TIniFile(std::filesystem::path path);
  ~TIniFile();
  TIniFile(TIniFile&&) noexcept;
  TIniFile& operator=(TIniFile&&) noexcept;

  const std::filesystem::path& FileName() const { return path_; }

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Key names of a section, in file order.
  std::vector<std::string> ReadSection(std::string_view section) const;
  // Section names, in file order.
  std::vector<std::string> ReadSections() const;
  // Whether the section's line is in the file (with or without keys).
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // Removes every occurrence of the section with all its lines.
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

  // Runs the writes (any of the calls above) and stores their result in one file write,
  // so that the group lands completely or, on any error, not at all. Nested calls join
  // the outermost one. Nothing is written when the writes change nothing.
  void WriteBatch(const std::function<void()>& writes);

 private:
  struct TContent;  // the file's lines, grouped by section, with a name index

  std::filesystem::path path_;
  std::unique_ptr<TContent> content_;
  bool batching_ = false;
};

}  // namespace tw
