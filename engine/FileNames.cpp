/*
 * Takes file names apart and expands the tokens of a rename pattern in two stages: BuildNewName
 * fills in the base name and date, and ReplaceSizeTokens the size once it is known. Tokens are
 * case-sensitive, so /h (hour) and /H (height) stay apart.
 */
#include "engine/FileNames.h"

#include <cstdio>
#include <ctime>

#include "platform/Error.h"

namespace tw {

namespace {

std::string_view FileNamePart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

void ReplaceAll(std::string& text, std::string_view token, std::string_view value) {
  // The search resumes behind the inserted value, so a value is not itself scanned for the token.
  // The token must not be empty, or the loop would never end.
  for (std::size_t pos = 0; (pos = text.find(token, pos)) != std::string::npos;) {
    text.replace(pos, token.size(), value);
    pos += value.size();
  }
}

}  // namespace

std::string ExtractBaseName(std::string_view path) {
  std::string_view name = FileNamePart(path);
  // Only the last dot counts: "a.tar.gz" gives "a.tar" here and ".gz" in ExtractExtension, while
  // ".name" gives an empty base name.
  std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string ExtractExtension(std::string_view path) {
  std::string_view name = FileNamePart(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

bool IsValidFolderName(std::string_view name) {
  return !name.empty() && name.find_first_of("\"*/:<>?|") == std::string_view::npos;
}

std::vector<std::string> SplitFolderPath(std::string_view relativePath) {
  std::vector<std::string> components;
  if (relativePath.empty()) return components;
  std::string path(relativePath);
  // A closing separator lets the loop emit the last component too: "a/b" becomes "a/b\" and yields
  // "a" and "b". A path that already ends in one gains no empty component.
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '\\' && path[i] != '/') continue;
    std::string component = path.substr(start, i - start);
    if (!IsValidFolderName(component)) throw TError("Folder name is not valid!");
    components.push_back(std::move(component));
    start = i + 1;
  }
  return components;
}

std::string BuildNewName(std::string_view pattern, std::string_view sourcePath, TFileTime date) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string name(pattern);
  // The base name holds no slash, so it cannot bring a whole token of its own into the later
  // replacements.
  ReplaceAll(name, "/F", ExtractBaseName(sourcePath));
  ReplaceAll(name, "/d", TwoDigits(local.tm_mday));
  ReplaceAll(name, "/m", TwoDigits(local.tm_mon + 1));
  // tm_year counts from 1900 and tm_mon from 0, hence the additions: 124 becomes 2024.
  ReplaceAll(name, "/y", std::to_string(local.tm_year + 1900));
  ReplaceAll(name, "/h", TwoDigits(local.tm_hour));
  ReplaceAll(name, "/n", TwoDigits(local.tm_min));
  ReplaceAll(name, "/s", TwoDigits(local.tm_sec));
  return name;
}

std::string ReplaceSizeTokens(std::string_view name, int width, int height) {
  std::string result(name);
  ReplaceAll(result, "/W", std::to_string(width));
  ReplaceAll(result, "/H", std::to_string(height));
  return result;
}

}  // namespace tw
