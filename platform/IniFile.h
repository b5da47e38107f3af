#pragma once
// Initialisation files with the Windows profile-string rules: the one class behind
// presets, settings, the box list and the don't-ask-again store.
//
// - Section and key names match without regard to ASCII letter case.
// - Reading drops blanks around keys and values; a value enclosed as a whole in double
//   or single quotes is returned without them.
// - Integers accept an optional minus sign and the 0x prefix; booleans are written
//   "1"/"0" and read as integers (non-zero is true, non-integer text gives the default).
// - Lines that are neither sections nor keys are kept as they are. Lines end in CR LF on
//   writing, CR LF or LF on reading. Bytes pass through unchanged.
// - Every write goes to the file at once and atomically; a failed write throws TError
//   with the system's message and leaves the old file intact.
//
// The file is read once at construction (a missing file reads as empty). Not locked:
// one object per thread.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class TIniFile {
 public:
  explicit TIniFile(std::filesystem::path path);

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
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  void EraseSection(std::string_view section);
  void DeleteKey(std::string_view section, std::string_view key);

 private:
  std::filesystem::path path_;
  std::vector<std::string> lines_;  // the file's lines without their line ends
};

}  // namespace tw
