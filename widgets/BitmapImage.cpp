/*
 * Wraps the engine's bitmap in a QImage for drawing and copies a QImage back into a bitmap.
 * BitmapImageView shares the pixels where it can and makes a merged copy only for a bitmap with
 * alpha, since the engine keeps alpha in a plane of its own.
 */
#include "widgets/BitmapImage.h"

#include <cstring>

namespace tw {

namespace {

QImage SharedImage(const TImageBitmap& bitmap) {
  // Passed explicitly, because QImage would otherwise assume rows padded to 32 bits.
  const auto stride = static_cast<qsizetype>(bitmap.Stride());
  switch (bitmap.Layout()) {
    case TPixelLayout::Rgb24:
      return QImage(bitmap.Data(), bitmap.Width(), bitmap.Height(), stride, QImage::Format_BGR888);
    case TPixelLayout::Gray8:
      return QImage(bitmap.Data(), bitmap.Width(), bitmap.Height(), stride,
                    QImage::Format_Grayscale8);
    case TPixelLayout::Bits1: {
      QImage image(bitmap.Data(), bitmap.Width(), bitmap.Height(), stride, QImage::Format_Mono);
      image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // a set bit is white
      return image;
    }
  }
  return {};
}

QImage WithAlpha(const TImageBitmap& bitmap) {
  QImage image = SharedImage(bitmap).convertToFormat(QImage::Format_ARGB32);
  const TImageBitmap& alpha = *bitmap.AlphaPlane();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const std::uint8_t* a = alpha.Row(y).data();
    // The conversion left the top byte at 255, so it is cleared before the alpha goes in. Red 77,
    // green 2, blue 3 with alpha 40 become 0x284D0203.
    for (int x = 0; x < image.width(); ++x) row[x] = (row[x] & 0x00FFFFFFu) | (QRgb{a[x]} << 24);
  }
  return image;
}

}  // namespace

QImage BitmapImageView(const TImageBitmap& bitmap) {
  if (bitmap.Empty()) return {};
  return bitmap.HasAlpha() ? WithAlpha(bitmap) : SharedImage(bitmap);
}

TImageBitmap QImageToBitmap(const QImage& image) {
  if (image.isNull()) return {};
  const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
  // The pixels may start uninitialized because the loop below overwrites every row.
  TImageBitmap bitmap(rgb.width(), rgb.height(), TPixelLayout::Rgb24,
                      TImageBitmap::TUninitialized{});
  for (int y = 0; y < rgb.height(); ++y)
    std::memcpy(bitmap.Row(y).data(), rgb.constScanLine(y), bitmap.Row(y).size());
  // Asks the original image, as the BGR888 copy has already lost its alpha.
  if (image.hasAlphaChannel()) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    TImageBitmap& alpha = bitmap.Alpha();
    for (int y = 0; y < argb.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      std::uint8_t* a = alpha.Row(y).data();
      for (int x = 0; x < argb.width(); ++x) a[x] = static_cast<std::uint8_t>(qAlpha(row[x]));
    }
  }
  return bitmap;
}

}  // namespace tw
