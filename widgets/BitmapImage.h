#pragma once
// The one adapter between the engine's bitmap and Qt's QImage. GUI thread or any thread;
// neither function keeps a reference to its argument beyond what is documented.
#include <QImage>

#include "imageio/ImageBitmap.h"

namespace tw {

// The bitmap as a QImage for drawing. Without an alpha plane the QImage shares the
// bitmap's pixel memory (24-bit as BGR888, gray as Grayscale8, 1-bit as Mono with black
// and white), so it is valid only while the bitmap's pixels stay where they are: make it
// again after any change. With an alpha plane it is an ARGB32 copy. An empty bitmap gives
// a null QImage.
QImage BitmapImageView(const TImageBitmap& bitmap);

// A 24-bit copy of image, with an alpha plane when image has an alpha channel.
TImageBitmap QImageToBitmap(const QImage& image);

}  // namespace tw
