#pragma once
// The list of added boxes and its file "box.dat" in the settings folder:
//
//   [General]  Counter   how many box names were ever handed out (never decreases)
//              BoxCount  number of Box_i sections
//   [Box_i]    DockPos, SettingFile (file name only), Visible (1/0), BoxType, BoxName
//
// Records stay in the order of creation; the column's order comes from DockPos. Every
// write is atomic (TIniFile). Names read from the file are checked before they become
// paths: a box name is "box" followed by decimal digits, a settings file name has no
// folder part; a record that fails a check (or has an unknown type, or repeats a name) is
// left out and reported, and the rest of the list loads. No Qt: GUI thread only by use.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"

namespace tw {

// The stored box type numbers.
enum class TBoxType : std::uint8_t {
  ResizeBox = 0,
  ColorBalanceBox = 1,
  HueSaturationBox = 2,
  BrightnessContrastBox = 3,
  CustomBox = 4,
};
inline constexpr int BoxTypeCount = 5;

struct TBox {
  int DockPos = 0;
  std::filesystem::path SettingFile;  // full path
  bool Visible = false;
  TBoxType BoxType = TBoxType::ResizeBox;
  std::string BoxName;
};

class TBoxManager {
 public:
  // Opens (does not create) settingsFolder / "box.dat"; throws TError when the file
  // exists but cannot be read.
  explicit TBoxManager(std::filesystem::path settingsFolder);

  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::unique_ptr<TBox>>& Items() const { return items_; }

  // Hands out "box" + (Counter + 1) and writes the new Counter at once. A name a record
  // already carries (a damaged Counter) is skipped. Throws TError when it cannot write.
  std::string NewBoxName();
  // Appends a record of the type under a new name: settings file <name>.dat, DockPos 0,
  // not visible.
  TBox& AddBox(TBoxType type);
  // The last record with exactly that name (letter case significant), or nullptr.
  TBox* FindBox(std::string_view name);
  // Deletes <name>.dat in the settings folder and the last record of that name.
  void RemoveBox(std::string_view name);

  // Reads the list afresh; returns one line per record left out, and for a BoxCount the
  // sections do not bear out.
  std::vector<std::string> Load();
  // Replaces every section whose name starts with "box" (any case) by the current list,
  // in one atomic write; "General" keeps its Counter. Throws TError on failure.
  void Save();

  const std::filesystem::path& SettingsFolder() const { return folder_; }
  // "box" followed by one or more decimal digits.
  static bool IsValidBoxName(std::string_view name);

 private:
  std::filesystem::path folder_;
  TIniFile ini_;
  std::vector<std::unique_ptr<TBox>> items_;
};

}  // namespace tw
