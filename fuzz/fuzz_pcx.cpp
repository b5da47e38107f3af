/*
 * Hands each input to DecodeAndRoundTrip with ReadPcx as the reader and a lambda around WritePcx
 * as the writer.
 */
#include "fuzz/FuzzSupport.h"
#include "imageio/pcx/PcxCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tw::fuzz::DecodeAndRoundTrip(std::span(data, size), tw::ReadPcx,
                               [](const tw::TImageBitmap& image, int bits, bool rle,
                                  std::FILE* out) { tw::WritePcx(image, bits, rle, out); });
  return 0;
}
