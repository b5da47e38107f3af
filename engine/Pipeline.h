#pragma once
// Processing one file with a processor's recipe: the output name and folder, the lossless
// JPEG road or the full road (load, procedures in running order, flatten the alpha plane,
// save with the format's options), then the source and date rules.
//
// The processor is used by one thread at a time; the overwrite question goes through its
// OverwriteQuestion (without one, an existing destination is kept).
#include <string>
#include <string_view>
#include <vector>

#include "engine/Processor.h"
#include "imageio/IOParams.h"
#include "imageio/ImageBitmap.h"
#include "platform/FileDates.h"

namespace tw {

class TVectorView;

// When a JPEG source may be decoded at a reduced scale: for a batch, only when the Resize
// that runs first asks for FastDecode; for a preview, whenever Resize runs first.
enum class TShrinkOnLoad { FastDecode, Preview };

// Loads source into view for the procedures of order (as RunningOrder gives them) and
// returns how many of them have run already (0 or 1). When the first of them is Resize
// and when allows it, a JPEG is decoded at a reduced DCT scale, down to twice the size
// the Resize makes of it: that Resize still gives the size of the exact road, but not
// its pixels. Otherwise a first Resize with a kernel filter runs while a JPEG is decoded,
// band by band, so that the full-size picture is never held: the pixels of the exact
// road. Throws TError as LoadKnownImageFile does.
std::size_t LoadSourceFor(const std::vector<const TImageProc*>& order, const std::string& source,
                          TVectorView& view, TShrinkOnLoad when);

// Processes one source file into its destination by the output settings; every failure
// becomes one line of processor.Errors, "Processing NAME : REASON"; nothing is thrown.
TProcessResult ProcessFile(TProcessor& processor, const std::string& source);

// Where ProcessFile puts a source's result, found without touching anything.
struct TPlannedOutput {
  std::string Path;    // "/W" and "/H" of a new name still in it
  std::string Folder;  // Path's folder with its trailing separator: where the file name starts
  // The folder lies below the source's ("<SrcFolder>" and a relative path): ProcessFile
  // makes it when it is missing.
  bool FolderMade = false;
  TFileTime Date;  // the source's date, for the new name and KeepDateTime
};
// Throws TError with the reason ProcessFile would report for a new name or folder.
TPlannedOutput PlanOutput(const TProcessor& processor, const std::string& source);

// What ProcessFile would do with source, found without writing, moving or making
// anything: the error line it would give, or the destination and what happens there.
struct TFilePlan {
  std::string Error;           // the line of a file that would fail; nothing else is set
  std::string Destination;     // with a new name's size found by running the procedures
  bool Exists = false;         // replaced, or kept when the overwrite question says so
  bool NewFolder = false;      // its folder would be made
  bool RemovesSource = false;  // a move: the source goes once the result is written
};
// The picture is only decoded when a new name holds its size (/W, /H).
TFilePlan PlanFile(const TProcessor& processor, const std::string& source);

// Loads source, runs the enabled procedures and writes destination (or transforms a JPEG
// losslessly when only Rotate is on, both files are JPEG and no new name is made). Throws
// TError on failure; a source or an existing destination is never damaged by a failed
// write. With Rename on, "/W" and "/H" in the file-name part of destination (from
// fileNameStart; by default after its last "/") become the result's size.
TProcessResult ProcessTo(TProcessor& processor, const std::string& source,
                         const std::string& destination,
                         std::size_t fileNameStart = std::string::npos);

// The extension ProcessFile writes for source: the selected format's, or the source's own
// for code 0 (and for codes outside the table, which only a hand-edited preset can hold).
std::string OutputExtension(int saveFormat, const std::string& source);

// The steps of ProcessTo's full road, for callers that show the source before they run
// the recipe (the editor's preview). LoadRecipeSource reads the source as the full road
// does (turned upright when AutoOrient is on), shrinking a JPEG on load as LoadSourceFor would (a
// preview passes Preview); ApplyRecipe runs the enabled procedures in running order; PrepareSave
// sets the save parameters of the result for the extension (with its dot, lower case) and flattens
// its alpha plane unless they write it: a result in the source's own format keeps what the file was
// when the processor asks (KeepFileOptions), otherwise the option sets decide.
TImageBitmap LoadRecipeSource(const TProcessor& processor, const std::string& source, TIOParams& io,
                              TShrinkOnLoad when = TShrinkOnLoad::FastDecode);
// What the loader records of a JPEG source without decoding it (ReadJpegHeader), read from
// the file's first bytes when its markers all fit there, as in nearly every photo; an
// empty one (FileType None) for any other file. Throws TError when it cannot be read.
TIOParams ReadSourceHeader(const std::string& source);
// The scale n/8 at which LoadRecipeSource decodes a file whose header reads header (its
// FileType, size and metadata as the loader records them): 8 for the full size, and for
// every file that is no JPEG.
int RecipeDecodeScale(const TProcessor& processor, const TIOParams& header, TShrinkOnLoad when);
void ApplyRecipe(const TProcessor& processor, TVectorView& view);
void PrepareSave(const TProcessor& processor, TVectorView& view, std::string_view extension);
// True when ProcessTo transforms source into destination losslessly: only Rotate is on,
// no new name is made, the turn is a right angle or a mirroring and both are JPEG files.
bool TakesLosslessRoad(const TProcessor& processor, const std::string& source,
                       const std::string& destination);

}  // namespace tw
