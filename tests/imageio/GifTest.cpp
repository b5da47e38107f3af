/*
 * Tests GIF saving and loading with giflib as an independent partner: saved files are inspected
 * through giflib as well as loaded back, and files built with giflib are given to LoadImageData. A
 * mistake made alike in saving and loading would therefore still show. Damaged data must end in a
 * TError with one fixed message.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imageio/ImageLoader.h"
#include "imageio/gif/GifCodec.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using test::TTempDir;

// The defaults stay in place when giflib cannot open or decode the file, so a bad file shows up as
// zero colours.
struct TGifInfo {
  int ColorCount = 0;
  bool Interlaced = false;
};

TGifInfo ReadInfo(const std::filesystem::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  TGifInfo info;
  // SavedImages is filled only by DGifSlurp, so the interlace flag cannot be read before it
  // succeeds.
  if (gif && DGifSlurp(gif) == GIF_OK) {
    info.ColorCount = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    info.Interlaced = gif->ImageCount > 0 && gif->SavedImages[0].ImageDesc.Interlace;
  }
  // Closing releases the colour map and the saved images, which is why the values are copied into
  // info first.
  DGifCloseFile(gif, &error);
  return info;
}

// Eight flat colours in vertical bands: no reduction is needed from 3 bits up.
TImageBitmap Bands(int width, int height) {
  TImageBitmap image(width, height, TPixelLayout::Rgb24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Splits the width into eight equal steps: at width 40 a band is 5 pixels wide, and x = 39
      // gives 312 / 40 = 7.
      const int band = x * 8 / width;
      std::uint8_t* p = image.Row(y).data() + 3 * x;
      // Each bit of the band number picks one of two levels for a channel, which makes the eight
      // colours distinct; band 5 (binary 101) gives 255, 30, 150.
      p[0] = (band & 1) ? 255 : 0;
      p[1] = (band & 2) ? 200 : 30;
      p[2] = (band & 4) ? 150 : 60;
    }
  return image;
}

class GifSaveTest : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(GifSaveTest, PaletteSizeAndInterlaceReachTheFile) {
  const auto [bits, interlaced] = GetParam();
  TTempDir dir;
  TImageBitmap image = Bands(40, 21);
  TIOParams io;
  io.SamplesPerPixel = 1;
  io.BitsPerSample = bits;
  io.GifInterlaced = interlaced;
  SaveImageFile(image, dir / "g.gif", io);
  const TGifInfo info = ReadInfo(dir / "g.gif");
  // The colour table has the full power of two for the depth, so 8 bits give 256 entries although
  // the picture uses eight colours.
  EXPECT_EQ(info.ColorCount, 1 << bits);
  EXPECT_EQ(info.Interlaced, interlaced);
  TIOParams loaded;
  TImageBitmap back = LoadImageFile(dir / "g.gif", loaded);
  EXPECT_EQ(loaded.FileType, TFileType::Gif);
  EXPECT_EQ(loaded.GifInterlaced, interlaced);
  EXPECT_EQ(loaded.BitsPerSample, bits);
  // One bit leaves two entries for eight colours, so an exact match can be asked for only at the
  // greater depths.
  if (bits >= 3) {
    EXPECT_TRUE(back.SameContent(image));  // eight colours fit exactly
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, GifSaveTest,
                         testing::Combine(testing::Values(1, 3, 8), testing::Bool()));

// A two-colour GIF file written with giflib, index 1 optionally transparent.
std::vector<std::uint8_t> TwoColourGif(GifColorType first, GifColorType second, bool transparent) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* data, int length) {
        // giflib hands the first argument of EGifOpen back as UserData, here the vector to append
        // to. Returning the full length tells it that the write succeeded.
        auto* v = static_cast<std::vector<std::uint8_t>*>(g->UserData);
        v->insert(v->end(), data, data + length);
        return length;
      },
      &error);
  GifColorType colors[2] = {first, second};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  // Selects GIF89a, which the graphics control extension belongs to. It has to come before
  // EGifPutScreenDesc, which writes the signature.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 10, 4, 1, 0, map);
  if (transparent) {
    GraphicsControlBlock control{};
    control.TransparentColor = 1;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    // A graphics control block applies to the image that follows it, so it is written ahead of the
    // image descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
  }
  EGifPutImageDesc(gif, 0, 0, 10, 4, false, nullptr);
  for (int y = 0; y < 4; ++y) {
    GifPixelType row[10];
    // The left five pixels of a row get index 1, the right five index 0.
    for (int x = 0; x < 10; ++x) row[x] = static_cast<GifPixelType>(x < 5);
    EGifPutLine(gif, row, 10);
  }
  EGifCloseFile(gif, &error);
  // The screen descriptor call made its own copy of the map, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

TEST(GifTest, BlackAndWhiteFramesLoadAsBilevel) {
  TIOParams io;
  TImageBitmap image = LoadImageData(TwoColourGif({0, 0, 0}, {255, 255, 255}, false), io);
  ASSERT_EQ(image.Layout(), TPixelLayout::Bits1);
  EXPECT_EQ(image.Row(2)[0], 0xF8);  // five white pixels, then black
  // Pixels 8 and 9 are the top two bits of the second byte; the mask leaves the six padding bits
  // out of the comparison.
  EXPECT_EQ(image.Row(2)[1] & 0xC0, 0x00);
}

TEST(GifTest, TransparentIndexBecomesAlpha) {
  TIOParams io;
  TImageBitmap image = LoadImageData(TwoColourGif({10, 20, 30}, {200, 100, 50}, true), io);
  ASSERT_EQ(image.Layout(), TPixelLayout::Rgb24);
  ASSERT_TRUE(image.HasAlpha());
  // Pixel 0 has the transparent index 1, pixel 7 the opaque index 0.
  EXPECT_EQ(image.AlphaPlane()->Row(1)[0], 0);
  EXPECT_EQ(image.AlphaPlane()->Row(1)[7], 255);
  EXPECT_EQ(image.Row(1)[3 * 7 + 2], 10);  // red of the opaque colour
}

TEST(GifTest, TruncatedAndCorruptFilesFailCleanly) {
  TTempDir dir;
  TIOParams io;
  io.SamplesPerPixel = 1;
  SaveImageFile(test::MakePattern(50, 50, TPixelLayout::Rgb24), dir / "t.gif", io);
  std::string file = test::ReadFileBytes(dir / "t.gif");
  std::vector<std::uint8_t> truncated(file.begin(), file.begin() + file.size() / 2);
  // Keeps the signature and the logical screen descriptor, 6 + 7 bytes, so that no image follows.
  std::vector<std::uint8_t> noFrame(file.begin(), file.begin() + 13);
  noFrame.push_back(';');
  for (const auto* bad : {&truncated, &noFrame}) {
    TIOParams loaded;
    try {
      LoadImageData(*bad, loaded);
      // Reached only if loading returns normally; being non-fatal, it lets the second file be
      // tried too.
      ADD_FAILURE() << "no error";
    } catch (const TError& e) {
      EXPECT_STREQ(e.what(), "Corrupt or truncated GIF data");
    }
  }
}

}  // namespace
}  // namespace tw
