#include "imageio/quantize/ColorQuantizer.h"

#include "platform/Error.h"

namespace tw {

TPalettedImage QuantizeColors(const TImageBitmap&, int, bool) {
  throw TError("Colour reduction is not available yet");
}

}  // namespace tw
