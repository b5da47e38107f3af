/*
 * Runs the BMP reader and writer on each input through DecodeAndRoundTrip.
 */
#include "fuzz/FuzzSupport.h"
#include "imageio/bmp/BmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tw::fuzz::DecodeAndRoundTrip(std::span(data, size), tw::ReadBmp, tw::WriteBmp);
  return 0;
}
