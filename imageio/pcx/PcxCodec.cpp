#include "imageio/pcx/PcxCodec.h"

#include "platform/Error.h"

namespace tw {

bool LooksLikePcx(std::span<const std::uint8_t> head) {
  return head.size() >= 4 && head[0] == 0x0A && head[2] <= 1;
}

TImageBitmap ReadPcx(std::span<const std::uint8_t>, TIOParams&, std::int64_t) {
  throw TError("PCX reading is not available yet");
}

void WritePcx(const TImageBitmap&, int, bool, std::FILE*, double, double) {
  throw TError("PCX writing is not available yet");
}

}  // namespace tw
