// The INI reader and writer behind presets, settings and box lists, on hostile files:
// reading never fails on content, a written value reads back unchanged and every other
// key keeps its value, and the file loads as a preset.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "engine/Processor.h"
#include "platform/Error.h"
#include "platform/IniFile.h"

namespace {

namespace fs = std::filesystem;

using TValues = std::map<std::pair<std::string, std::string>, std::string>;

// Every key as reading sees it, by names in lower case: names compare without regard to
// ASCII case, and the first occurrence is the one kept.
TValues ReadAll(const tw::TIniFile& ini) {
  TValues values;
  for (const std::string& section : ini.ReadSections())
    for (const std::string& key : ini.ReadSection(section)) {
      std::string s = section, k = key;
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      values.emplace(std::pair{s, k}, ini.ReadString(section, key, ""));
    }
  return values;
}

const fs::path& WorkFile() {
  static const fs::path path = [] {
    // Memory-backed when there is such a folder: every write is flushed to the disk.
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string folder = (base / "fuzz-ini-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    return fs::path(folder) / "preset.bps";
  }();
  return path;
}

void WriteRaw(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  std::fwrite(data, 1, size, out);
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& path = WorkFile();
  WriteRaw(path, data, size);
  tw::TIniFile ini(path);
  const TValues before = ReadAll(ini);

  // The last bytes of the input, up to 16, are the value written into the first key (or
  // a new one) of the first section (or a new one).
  std::string value(reinterpret_cast<const char*>(data) + size - std::min<std::size_t>(size, 16),
                    std::min<std::size_t>(size, 16));
  std::string section = before.empty() ? "new" : before.begin()->first.first;
  std::string key = before.empty() ? "key" : before.begin()->first.second;
  try {
    ini.WriteString(section, key, value);
  } catch (const tw::TError&) {
    return 0;  // names or values that cannot be stored are refused, and nothing changes
  }
  tw::TIniFile reread(path);
  TValues after = ReadAll(reread);
  if (reread.ReadString(section, key, "\x01missing") != value) std::abort();
  after.erase({section, key});
  TValues expected = before;
  expected.erase({section, key});
  if (after != expected) std::abort();

  tw::TProcessor processor;
  processor.LoadPreset(path);
  return 0;
}
