/*
 * Recognises leftover temporary files and folders by name, owner and age. IsStaleLegacyTemporary
 * judges one file from the stat data and age its caller supplies and deletes nothing, while
 * SweepLegacyTemporaryFolders walks the system's temporary folder and removes matching recipe
 * folders itself. Both require a random-looking name part, ownership by the effective user and an
 * age above StaleAge.
 */
#include "platform/LegacyTempFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace tw {

namespace fs = std::filesystem;

namespace {

constexpr auto StaleAge = std::chrono::hours(24);
constexpr std::size_t RandomLength = 6;
constexpr std::string_view StepPrefix = ".tarnwell-step-";
constexpr std::string_view CliFolderPrefix = "tarnwell-cli-";
constexpr std::string_view CliRecipe = "recipe.bps";

// Six letters and digits as mkstemp makes them; six lower-case letters are more likely a
// word someone chose (".photo.jpg.backup") than chance.
bool IsRandomPart(std::string_view part) {
  auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  auto lower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
  return part.size() == RandomLength && std::ranges::all_of(part, alnum) &&
         !std::ranges::all_of(part, lower);
}

bool IsOurs(const struct stat& st) {
  return st.st_uid == ::geteuid();
}

bool Exists(const fs::path& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

// The NAME of ".NAME.XXXXXX", empty for other names.
std::string_view ReplacedName(std::string_view name) {
  if (name.size() < RandomLength + 3 || name[0] != '.') return {};
  // For ".photo.jpg.aB3xY9", 17 characters long, dot is 10 and the result is "photo.jpg".
  const std::size_t dot = name.size() - RandomLength - 1;
  if (name[dot] != '.' || !IsRandomPart(name.substr(dot + 1))) return {};
  return name.substr(1, dot - 1);
}

std::chrono::system_clock::duration AgeOf(const struct stat& st) {
  return std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime);
}

// A recipe folder of the command line: only its recipe and that recipe's temporaries.
bool HoldsOnlyARecipe(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name != CliRecipe && ReplacedName(name) != CliRecipe) return false;
  }
  // A folder that cannot be read to its end counts as holding something else and is kept; an empty
  // one passes.
  return !error;
}

}  // namespace

bool IsStaleLegacyTemporary(const fs::path& folder, std::string_view name, const struct stat& st,
                            std::chrono::system_clock::duration age) {
  // The mode must be exactly 0600, so a file whose permissions were changed since is kept.
  if (!S_ISREG(st.st_mode) || !IsOurs(st) || (st.st_mode & 07777) != 0600 || age <= StaleAge)
    return false;
  if (name.starts_with(StepPrefix)) return IsRandomPart(name.substr(StepPrefix.size()));
  const std::string_view replaced = ReplacedName(name);
  // A matching name alone is not enough: the file it would have replaced must still stand beside
  // it.
  return !replaced.empty() && Exists(folder / std::string(replaced));
}

void SweepLegacyTemporaryFolders() {
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  if (error) return;
  for (fs::directory_iterator it(temp, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(CliFolderPrefix) ||
        !IsRandomPart(std::string_view(name).substr(CliFolderPrefix.size())))
      continue;
    struct stat st {};
    // lstat keeps a link to a folder from passing as one; the folder's content is read last, once
    // the cheaper tests have passed.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !IsOurs(st) ||
        AgeOf(st) <= StaleAge || !HoldsOnlyARecipe(it->path()))
      continue;
    std::error_code ignored;
    // A folder that cannot be removed does not stop the sweep.
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace tw
