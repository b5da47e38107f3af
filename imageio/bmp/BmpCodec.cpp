#include "imageio/bmp/BmpCodec.h"

#include "platform/Error.h"

namespace tw {

bool LooksLikeBmp(std::span<const std::uint8_t> head) {
  return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

TImageBitmap ReadBmp(std::span<const std::uint8_t>, TIOParams&, std::int64_t) {
  throw TError("BMP reading is not available yet");
}

void WriteBmp(const TImageBitmap&, int, bool, std::FILE*, double, double) {
  throw TError("BMP writing is not available yet");
}

}  // namespace tw
