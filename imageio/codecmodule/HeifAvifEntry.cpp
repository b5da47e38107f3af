// The entry point of tarnwell-heif-avif.so: the table of its codec functions.
#include "imageio/HeifAvifCodecs.h"
#include "imageio/avif/AvifCodec.h"
#include "imageio/heif/HeifCodec.h"

extern "C" __attribute__((visibility("default"))) const tw::THeifAvifCodecs* tw_heif_avif_codecs() {
  static constexpr tw::THeifAvifCodecs codecs{tw::ReadHeif, tw::ReadAvif, tw::WriteAvif};
  return &codecs;
}
