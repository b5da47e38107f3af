/*
 * Checks the helpers that turn a photo's path and a name pattern into an output name. Expansion
 * runs in two stages: BuildNewName fills in the base name, date and time but leaves the size
 * tokens, and ReplaceSizeTokens fills those in once a width and height are known.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/FileNames.h"
#include "platform/Error.h"

namespace tw {
namespace {

using Strings = std::vector<std::string>;

TEST(FileNames, BaseNameAndExtension) {
  EXPECT_EQ(ExtractBaseName("/p/photo.jpg"), "photo");
  EXPECT_EQ(ExtractBaseName("/p/archive.tar.gz"), "archive.tar");
  // The dot belongs to the folder, so it must not start an extension.
  EXPECT_EQ(ExtractBaseName("/p.d/noext"), "noext");
  EXPECT_EQ(ExtractExtension("/p/a.JPG"), ".JPG");
  EXPECT_EQ(ExtractExtension("/p.d/noext"), "");
}

TEST(FileNames, FolderNameValidity) {
  for (const char* bad : {"", "a\"b", "a*", "a/b", "c:", "<", ">", "?", "|"})
    EXPECT_FALSE(IsValidFolderName(bad)) << bad;
  for (const char* good : {"Small", ".", "..", "a b", "\xC3\xA9t\xC3\xA9"})
    EXPECT_TRUE(IsValidFolderName(good)) << good;
}

TEST(FileNames, SplitFolderPathAcceptsBothSeparators) {
  EXPECT_EQ(SplitFolderPath(""), Strings{});
  EXPECT_EQ(SplitFolderPath("Small\\Thumbs"), (Strings{"Small", "Thumbs"}));
  EXPECT_EQ(SplitFolderPath("Small/Thumbs/"), (Strings{"Small", "Thumbs"}));
  // An empty part at the front or in the middle throws, while the single trailing separator above
  // is dropped.
  for (const char* bad : {"\\Small", "a\\\\b", "a//b", "a\\b:c"}) {
    try {
      SplitFolderPath(bad);
      ADD_FAILURE() << bad;
    } catch (const TError& e) {
      EXPECT_STREQ(e.what(), "Folder name is not valid!");
    }
  }
}

TFileTime LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value makes mktime work out daylight saving itself; a fixed 0 could shift the
  // expected hour 09 in some zones.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

TEST(FileNames, BuildNewNameExpandsEveryTokenButSize) {
  TFileTime date = LocalTime(2024, 3, 7, 9, 5, 2);
  // Numbers are padded to two digits, so 9:05:02 becomes 090502.
  EXPECT_EQ(BuildNewName("/F_/y-/m-/d_/h/n/s", "/p/photo.jpg", date), "photo_2024-03-07_090502");
  EXPECT_EQ(BuildNewName("/F(/Wx/H)", "/p/photo.jpg", date), "photo(/Wx/H)");
  EXPECT_EQ(ReplaceSizeTokens("photo(/Wx/H)", 1024, 768), "photo(1024x768)");
  // "/h" is the hour, "/H" the height: distinct tokens.
  EXPECT_EQ(ReplaceSizeTokens(BuildNewName("/h/H", "/p/a.jpg", date), 5, 6), "096");
}

}  // namespace
}  // namespace tw
