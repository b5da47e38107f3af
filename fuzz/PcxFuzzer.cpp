/*
 * Runs the PCX reader and writer on each input through DecodeAndRoundTrip.
 */
#include "fuzz/FuzzSupport.h"
#include "imageio/pcx/PcxCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tw::fuzz::DecodeAndRoundTrip(std::span(data, size), tw::ReadPcx, tw::WritePcx);
  return 0;
}
