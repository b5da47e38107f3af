#include "engine/SourceCache.h"

#include <cstring>

#include "engine/Pipeline.h"
#include "imageio/metadata/Metadata.h"
#include "platform/Parallel.h"

namespace tw {

namespace {

// A copy of bitmap made on the pool: a copy of a 20 MP photo on one thread, most of it the
// kernel clearing new pages, costs a good part of a request.
TImageBitmap CopyOnThePool(const TImageBitmap& bitmap) {
  TImageBitmap copy(bitmap.Width(), bitmap.Height(), bitmap.Layout(),
                    TImageBitmap::TUninitialized{});
  ParallelFor(bitmap.Height(), [&](int begin, int end) {
    std::memcpy(copy.Row(begin).data(), bitmap.Row(begin).data(),
                std::size_t(end - begin) * bitmap.Stride());
  });
  if (const TImageBitmap* alpha = bitmap.AlphaPlane()) copy.SetAlpha(*alpha);
  return copy;
}

}  // namespace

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
    return CopyOnThePool(kept_->Bitmap);
  }
  kept_.reset();  // its memory is free before the next decode
  TImageBitmap bitmap = LoadRecipeSource(processor, source, io, TShrinkOnLoad::Preview);
  ++decode_;
  if (stamp) {
    TIOParams header = ReadSourceHeader(source);
    TKey key = KeyOf(processor, source, *stamp, header);
    kept_ = TEntry{std::move(key), std::move(header), CopyOnThePool(bitmap), io};
  }
  return bitmap;
}

}  // namespace tw
