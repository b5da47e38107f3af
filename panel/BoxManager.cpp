/*
 * Holds the added boxes' records in memory and maps them to and from the sections of box.dat. Load
 * fills items_ only with records that pass its checks; AddBox and RemoveBox change items_, and
 * Save then writes the whole list back. Two effects do not wait for Save: NewBoxName writes
 * Counter at once, and RemoveBox deletes the settings file at once. Section numbers are merely
 * positions in items_, while BoxName is what identifies a box.
 */
#include "panel/BoxManager.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/AsciiCase.h"
#include "platform/Error.h"

namespace tw {
namespace {

constexpr std::string_view General = "General";
constexpr std::string_view SectionPrefix = "Box_";

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The index of a "Box_<digits>" section name (prefix in any case); none for other names
// and for indices beyond int.
std::optional<int> SectionIndex(std::string_view section) {
  if (section.size() <= SectionPrefix.size() ||
      !EqualsIgnoreCase(section.substr(0, SectionPrefix.size()), SectionPrefix))
    return std::nullopt;
  const std::string_view digits = section.substr(SectionPrefix.size());
  int index = 0;
  // AllDigits shuts out a sign, as in "Box_-1", which from_chars would accept; a number beyond int
  // makes from_chars report an error. "Box_007" gives 7.
  if (!AllDigits(digits) ||
      std::from_chars(digits.data(), digits.data() + digits.size(), index).ec != std::errc())
    return std::nullopt;
  return index;
}

// A plain file name: no folder part, not "." or "..".
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == name.npos;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

TBoxManager::TBoxManager(std::filesystem::path settingsFolder)
    : folder_(std::move(settingsFolder)), ini_(folder_ / "box.dat") {}

bool TBoxManager::IsValidBoxName(std::string_view name) {
  return name.size() > 3 && name.substr(0, 3) == "box" && AllDigits(name.substr(3));
}

// With Counter 7 the first candidate is box8; if a record has it, box9 is returned and Counter
// becomes 9. The limit is checked before each step, as adding to the largest int would overflow. A
// negative Counter counts as 0.
std::string TBoxManager::NewBoxName() {
  int counter = std::max(ini_.ReadInteger(General, "Counter", 0), 0);
  std::string name;
  do {
    if (counter == std::numeric_limits<int>::max())
      throw TError("No box name is left to hand out (box.dat's Counter is at its limit)");
    name = "box" + std::to_string(++counter);
  } while (FindBox(name));
  ini_.WriteInteger(General, "Counter", counter);
  return name;
}

TBox& TBoxManager::AddBox(TBoxType type) {
  auto box = std::make_unique<TBox>();
  box->BoxType = type;
  box->BoxName = NewBoxName();
  box->SettingFile = folder_ / (box->BoxName + ".dat");
  items_.push_back(std::move(box));
  return *items_.back();
}

TBox* TBoxManager::FindBox(std::string_view name) {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if ((*it)->BoxName == name) return it->get();
  return nullptr;
}

void TBoxManager::RemoveBox(std::string_view name) {
  // Only a checked name becomes a path.
  if (IsValidBoxName(name)) {
    std::error_code ignored;  // a file that is already gone is what we want
    std::filesystem::remove(folder_ / (std::string(name) + ".dat"), ignored);
  }
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if ((*it)->BoxName == name) {
      // A reverse iterator's base() is one past the element it stands on, so the next position's
      // base() is the element itself. For the last record, it.base() is end() and
      // std::next(it).base() is end() - 1.
      items_.erase(std::next(it).base());
      return;
    }
}

std::vector<std::string> TBoxManager::Load() {
  items_.clear();
  std::vector<std::string> problems;
  const int count = std::max(ini_.ReadInteger(General, "BoxCount", 0), 0);
  // Only the sections that exist are read, so a huge BoxCount costs nothing.
  std::vector<std::pair<int, std::string>> sections;
  // With BoxCount 3 and sections Box_0, Box_2 and Box_3, the last is ignored since 3 is not below
  // 3, and the problem line says 3 listed but 2 held.
  for (const std::string& section : ini_.ReadSections())
    if (const std::optional<int> index = SectionIndex(section); index && *index < count)
      sections.emplace_back(*index, section);
  // Sorting by number puts Box_2 before Box_10, which sorting by name would not, and so restores
  // the order of creation.
  std::sort(sections.begin(), sections.end());
  if (static_cast<int>(sections.size()) < count)
    problems.push_back("box.dat lists " + std::to_string(count) + " boxes but holds " +
                       std::to_string(sections.size()) + " of their sections");
  for (const auto& [index, section] : sections) {
    const std::string where = "box.dat, section " + section + ": ";
    auto box = std::make_unique<TBox>();
    box->BoxName = ini_.ReadString(section, "BoxName", "");
    const int type = ini_.ReadInteger(section, "BoxType", 0);
    const std::string file = ini_.ReadString(section, "SettingFile", box->BoxName + ".dat");
    if (!IsValidBoxName(box->BoxName)) {
      problems.push_back(where + "the box name " + Quoted(box->BoxName) +
                         " is not \"box\" followed by digits; the box is left out");
      continue;
    }
    if (!IsPlainFileName(file)) {
      problems.push_back(where + "the settings file " + Quoted(file) +
                         " is not a plain file name; the box is left out");
      continue;
    }
    if (type < 0 || type >= BoxTypeCount) {
      problems.push_back(where + "the box type " + std::to_string(type) +
                         " is unknown; the box is left out");
      continue;
    }
    // The lookup sees only records already accepted, so the lower section number wins, and a
    // rejected record does not block its name.
    if (FindBox(box->BoxName)) {
      problems.push_back(where + "the box name " + Quoted(box->BoxName) +
                         " is used twice; the second box is left out");
      continue;
    }
    box->DockPos = ini_.ReadInteger(section, "DockPos", 0);
    box->SettingFile = folder_ / file;
    box->Visible = ini_.ReadBool(section, "Visible", true);
    box->BoxType = static_cast<TBoxType>(type);
    items_.push_back(std::move(box));
  }
  return problems;
}

void TBoxManager::Save() {
  ini_.WriteBatch([this] {
    // Old sections go first: after one of three boxes is removed only Box_0 and Box_1 are written,
    // and a Box_2 from before would be stale. "General" does not start with "box" and stays.
    for (const std::string& section : ini_.ReadSections())
      if (section.size() >= 3 && EqualsIgnoreCase(std::string_view(section).substr(0, 3), "box"))
        ini_.EraseSection(section);
    ini_.WriteInteger(General, "BoxCount", Count());
    for (int i = 0; i < Count(); ++i) {
      const TBox& box = *items_[static_cast<std::size_t>(i)];
      const std::string section = std::string(SectionPrefix) + std::to_string(i);
      ini_.WriteInteger(section, "DockPos", box.DockPos);
      // The file name alone is stored, because Load refuses a name with a folder part and puts
      // folder_ in front again.
      ini_.WriteString(section, "SettingFile", box.SettingFile.filename().string());
      ini_.WriteBool(section, "Visible", box.Visible);
      ini_.WriteInteger(section, "BoxType", static_cast<int>(box.BoxType));
      ini_.WriteString(section, "BoxName", box.BoxName);
    }
  });
}

}  // namespace tw
