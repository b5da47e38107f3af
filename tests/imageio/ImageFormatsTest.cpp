/*
 * Checks the ImageFormats table and the three ways into it: by extension, by type and by content.
 * The parameterised cases spell out what a row must hold, one pass looks for keys shared between
 * rows, and another runs sample file starts through the rows' Sniff functions. Lookups return
 * pointers to rows, so a format is identified by its address.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "imageio/ImageFormats.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using TBytes = std::vector<std::uint8_t>;

// What a lookup of Extension must find; when Type is None, the fields after it are not looked at.
struct TExtensionCase {
  const char* Extension;
  TFileType Type;  // None: no row owns it
  const char* Written;
  const char* Section;
  int SaveFormatCode;
  bool Writable;
};

class FormatByExtension : public testing::TestWithParam<TExtensionCase> {};

TEST_P(FormatByExtension, FindsTheRowWithItsFacts) {
  const TExtensionCase& c = GetParam();
  const TImageFormat* format = FindFormatByExtension(c.Extension);
  // With no row expected there is nothing further to inspect, and going on would dereference a
  // null pointer.
  if (c.Type == TFileType::None) {
    EXPECT_EQ(format, nullptr);
    return;
  }
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Type, c.Type);
  // Compares addresses: both lookups must lead to the same row, not merely to one with equal
  // contents.
  EXPECT_EQ(format, FindFormat(c.Type));
  // A format read under several extensions is written under one, so .JPEG gives .jpg and .TIFF
  // gives .tif.
  EXPECT_EQ(format->WrittenExtension(), c.Written);
  EXPECT_EQ(format->OptionsSection, c.Section);
  EXPECT_EQ(format->SaveFormatCode, c.SaveFormatCode);
  EXPECT_EQ(format->Write != nullptr, c.Writable);
  EXPECT_NE(format->Read, nullptr);
}

// The mixed-case entries require matching without regard to case. An empty string, a lone dot, a
// name without its dot and a known extension with a letter added must all find nothing.
INSTANTIATE_TEST_SUITE_P(
    Extensions, FormatByExtension,
    testing::Values(TExtensionCase{".jpg", TFileType::Jpeg, ".jpg", "JPEGSettings", 1, true},
                    TExtensionCase{".JPEG", TFileType::Jpeg, ".jpg", "JPEGSettings", 1, true},
                    TExtensionCase{".gif", TFileType::Gif, ".gif", "GIFSettings", 2, true},
                    TExtensionCase{".Bmp", TFileType::Bmp, ".bmp", "BMPSettings", 3, true},
                    TExtensionCase{".tif", TFileType::Tiff, ".tif", "TIFSettings", 4, true},
                    TExtensionCase{".TIFF", TFileType::Tiff, ".tif", "TIFSettings", 4, true},
                    TExtensionCase{".png", TFileType::Png, ".png", "PNGSettings", 5, true},
                    TExtensionCase{".pcx", TFileType::Pcx, ".pcx", "PCXSettings", 6, true},
                    TExtensionCase{".jp2", TFileType::Jpeg2000, ".jp2", "JP2KSettings", 0, false},
                    TExtensionCase{".j2k", TFileType::Jpeg2000, ".jp2", "JP2KSettings", 0, false},
                    TExtensionCase{".webp", TFileType::Webp, ".webp", "WEBPSettings", 7, true},
                    TExtensionCase{".avif", TFileType::Avif, ".avif", "AVIFSettings", 8, true},
                    TExtensionCase{".HEIC", TFileType::Heif, ".heic", "", 0, false},
                    TExtensionCase{".heif", TFileType::Heif, ".heic", "", 0, false},
                    TExtensionCase{"", TFileType::None, "", "", 0, false},
                    TExtensionCase{".", TFileType::None, "", "", 0, false},
                    TExtensionCase{"jpg", TFileType::None, "", "", 0, false},
                    TExtensionCase{".jpgx", TFileType::None, "", "", 0, false},
                    TExtensionCase{".jxl", TFileType::None, "", "", 0, false}),
    [](const auto& info) {
      std::string name;
      // gtest names may not contain the dot, so only letters and digits are kept. The cast matters
      // because std::isalnum is undefined for negative char values.
      for (char ch : std::string(info.param.Extension))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      // The index keeps names apart that become equal without the dot: ".jpg" is jpg_0 and "jpg"
      // is jpg_16.
      return (name.empty() ? "none" : name) + "_" + std::to_string(info.index);
    });

// No extension, section or output code belongs to two rows.
TEST(ImageFormats, RowsShareNoExtensionSectionOrCode) {
  std::set<std::string_view> extensions, sections;
  std::set<int> codes;
  for (const TImageFormat& format : ImageFormats) {
    // insert().second is false when the value was already there, which is how a duplicate shows.
    for (std::string_view ext : format.Extensions)
      EXPECT_TRUE(extensions.insert(ext).second) << ext;
    EXPECT_TRUE(sections.insert(format.OptionsSection).second) << format.OptionsSection;
    // Code 0 marks a format not offered for saving; several rows have it, so it is left out of the
    // uniqueness check.
    if (format.SaveFormatCode != 0) {
      EXPECT_TRUE(codes.insert(format.SaveFormatCode).second) << format.Name;
      EXPECT_NE(format.Write, nullptr) << format.Name << " is offered but cannot be written";
    }
  }
}

// What each format's files start with: written by its own codec where it has one.
std::vector<std::pair<const TImageFormat*, TBytes>> SampleHeads() {
  // A format may appear more than once, with a different kind of file start each time.
  std::vector<std::pair<const TImageFormat*, TBytes>> heads;
  for (const TImageFormat& format : ImageFormats)
    if (format.Write)
      heads.emplace_back(
          &format,
          test::EncodeToMemory(format.Write, test::MakePattern(9, 5, TPixelLayout::Rgb24), {}));
  const TImageFormat* jp2 = FindFormat(TFileType::Jpeg2000);
  heads.emplace_back(jp2, TBytes{0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10});
  heads.emplace_back(jp2, TBytes{0xFF, 0x4F, 0xFF, 0x51});  // a raw code stream
  // File-type boxes: size, "ftyp", major brand, version, compatible brands.
  auto fileType = [](std::string_view brands) {
    // The size covers the 8 bytes of size and type plus the brands: 8 + 16 = 24. It is written
    // into the last of the four size bytes only, so the whole box must stay below 256 bytes.
    TBytes box{0, 0, 0, static_cast<std::uint8_t>(8 + brands.size()), 'f', 't', 'y', 'p'};
    box.insert(box.end(), brands.begin(), brands.end());
    return box;
  };
  const TImageFormat* heif = FindFormat(TFileType::Heif);
  const TImageFormat* avif = FindFormat(TFileType::Avif);
  // The length is given explicitly because the text contains zero bytes; without it the view would
  // end after the first four characters.
  heads.emplace_back(heif, fileType(std::string_view("heic\0\0\0\0mif1heic", 16)));
  heads.emplace_back(heif, fileType(std::string_view("mif1\0\0\0\0heixmiaf", 16)));
  // This has the same major brand, mif1, as the sample above; only the compatible brands, heix
  // there and avif here, tell the two formats apart.
  heads.emplace_back(avif, fileType(std::string_view("mif1\0\0\0\0miafavif", 16)));
  return heads;
}

// Content sniffing finds the format of every sample, whatever the order of the rows: no
// other row's sniff claims it. Every sniff also copes with heads too short to decide.
TEST(ImageFormats, EachSniffClaimsOnlyItsOwnFiles) {
  for (const auto& [owner, head] : SampleHeads()) {
    EXPECT_EQ(SniffFormat(head), owner) << owner->Name;
    // SniffFormat returns a single row and so cannot reveal a second claim; asking each of the
    // other rows directly does.
    for (const TImageFormat& format : ImageFormats)
      if (&format != owner) {
        EXPECT_FALSE(format.Sniff(head)) << format.Name << " claims a " << owner->Name << " file";
      }
    // Copies of exactly that length, so that a read beyond them shows under ASan.
    for (std::size_t length = 0; length < 4; ++length) {
      // Needs heads of at least 3 bytes; the shortest sample, the raw code stream, has 4.
      const TBytes prefix(head.begin(), head.begin() + length);
      // The answer is ignored on purpose: a short prefix may be claimed or not, as long as the
      // sniff stays within its bytes.
      for (const TImageFormat& format : ImageFormats) format.Sniff(prefix);
    }
  }
  // Empty input and plain text belong to no format, and the answer is then a null pointer, not a
  // default row.
  EXPECT_EQ(SniffFormat({}), nullptr);
  const TBytes text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  EXPECT_EQ(SniffFormat(text), nullptr);
}

}  // namespace
}  // namespace tw
