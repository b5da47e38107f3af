#pragma once
// The editor's preview runs the recipe on one photo again and again while the user changes
// settings: the most recent decoded source is kept, so that only the first request of a
// photo pays for decoding it. The copy is keyed by the file (path, identity, size and
// modification time: a file changed on disk is decoded again) and by how it was decoded
// (the shrink-on-load scale, and whether it was turned upright), so a request gets exactly
// what LoadRecipeSource would give it. One thread at a time.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Processor.h"
#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "platform/FileIdentity.h"

namespace tw {

class TSourceCache {
 public:
  // LoadRecipeSource(processor, source, io, TShrinkOnLoad::Preview), from the kept copy
  // when it is that of the same file decoded the same way. Throws as LoadRecipeSource does.
  TImageBitmap Load(const TProcessor& processor, const std::string& source, TIOParams& io);
  // The decode the last Load gave (1, 2, ... in the order they were made): two Loads with
  // one number gave the same pixels.
  std::uint64_t Decode() const { return decode_; }

 private:
  struct TKey {
    std::string Path;
    TFileStamp Stamp;
    int Scale = 8;         // in eighths, as RecipeDecodeScale gives it
    bool Upright = false;  // turned from its own orientation
    friend bool operator==(const TKey&, const TKey&) = default;
  };
  struct TEntry {
    TKey Key;
    TIOParams Header;  // the file's own, before turning: what the decode is chosen by
    TImageBitmap Bitmap;
    TIOParams IO;
  };
  static TKey KeyOf(const TProcessor& processor, const std::string& source, const TFileStamp& stamp,
                    const TIOParams& header);

  std::optional<TEntry> kept_;
  std::uint64_t decode_ = 0;
};

}  // namespace tw
