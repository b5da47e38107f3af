#include "engine/SourceCache.h"

#include "engine/Pipeline.h"
#include "imageio/metadata/Metadata.h"

namespace tw {

TSourceCache::TKey TSourceCache::KeyOf(const TProcessor& processor, const std::string& source,
                                       const TFileStamp& stamp, const TIOParams& header) {
  return {source, stamp, RecipeDecodeScale(processor, header, TShrinkOnLoad::Preview),
          processor.AutoOrient && ReadOrientation(header.Metadata) != 1};
}

TImageBitmap TSourceCache::Load(const TProcessor& processor, const std::string& source,
                                TIOParams& io) {
  const std::optional<TFileStamp> stamp = FileStamp(source);
  if (stamp && kept_ && KeyOf(processor, source, *stamp, kept_->Header) == kept_->Key) {
    io = kept_->IO;
    return kept_->Bitmap;
  }
  kept_.reset();  // its memory is free before the next decode
  TImageBitmap bitmap = LoadRecipeSource(processor, source, io, TShrinkOnLoad::Preview);
  ++decode_;
  if (stamp) {
    TIOParams header = ReadSourceHeader(source);
    TKey key = KeyOf(processor, source, *stamp, header);
    kept_ = TEntry{std::move(key), std::move(header), bitmap, io};
  }
  return bitmap;
}

}  // namespace tw
