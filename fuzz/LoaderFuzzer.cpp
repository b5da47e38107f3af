#include "fuzz/FuzzSupport.h"
#include "imageio/ImageLoader.h"

// The loader's entry point: content sniffing and every decoder behind it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tw::TIOParams io;
  try {
    tw::LoadImageData(std::span(data, size), io, tw::fuzz::kFuzzLimits);
  } catch (const tw::TError&) {
  }
  return 0;
}
