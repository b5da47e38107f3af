#include "engine/Pipeline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/FileNames.h"
#include "engine/GeometryEffects.h"
#include "engine/ParamTable.h"
#include "engine/SaveOptions.h"
#include "imageio/ImageFormats.h"
#include "imageio/ImageLoader.h"
#include "imageio/LoadedOptions.h"
#include "imageio/jpeg/JpegCodec.h"
#include "imageio/metadata/Metadata.h"
#include "imageops/Canvas.h"
#include "imageops/ImageView.h"
#include "imageops/LosslessJpeg.h"
#include "imageops/Orientation.h"
#include "imageops/PixelProcessor.h"
#include "imageops/Resample.h"
#include "imageops/ResampleFamilies.h"
#include "platform/AsciiCase.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileIdentity.h"
#include "platform/RegularFile.h"
#include "platform/SourceLock.h"
#include "platform/TempFiles.h"
#include "platform/Trash.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

bool IsJpegExtension(std::string_view ext) {
  const TImageFormat* format = FindFormatByExtension(ext);
  return format && format->Type == TFileType::Jpeg;
}

std::string FileNameOf(const std::string& path) {
  return fs::path(path).filename().string();
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The output folder with a trailing separator; "<SrcFolder>" stands for the source's
// folder and may be followed by a relative path (whose folders ProcessFile makes).
std::string OutputFolder(const std::string& outFolder, const std::string& source) {
  if (outFolder.find(SrcFolderToken) == std::string::npos) {
    if (outFolder.empty() || outFolder.back() == '/') return outFolder;
    return outFolder + '/';
  }
  std::string folder = FolderOf(source);
  for (const std::string& component : SplitFolderPath(outFolder.substr(SrcFolderToken.size())))
    folder += component + '/';
  return folder;
}

// Makes the folders of a planned output below the source's folder, one component at a
// time, and checks that the folder is there.
void MakeOutputFolder(const TPlannedOutput& planned) {
  if (planned.FolderMade)
    for (std::size_t slash = 0;
         (slash = planned.Folder.find('/', slash + 1)) != std::string::npos;) {
      std::error_code ignored;  // a folder that cannot be made is reported as missing below
      fs::create_directory(planned.Folder.substr(0, slash), ignored);
    }
  if (planned.Folder.empty() || !fs::is_directory(planned.Folder))
    throw TError("Folder " + planned.Folder + " doesn't exist");
}

// The line of a source whose output format the saver cannot write, or empty.
std::string UnknownFormatLine(const TProcessor& processor, const std::string& source) {
  const std::string ext = OutputExtension(processor.SaveFormat, source);
  if (IsSupportedExt(ext)) return {};
  return "Processing " + FileNameOf(source) + ": Unknown image format " + ext;
}

// The Rotate procedure as the lossless road reads it: its flags with GetBool, so "true"
// in any letter case counts here while the effect wants "True" exactly.
struct TLosslessTurn {
  bool Rotate, HFlip, VFlip;
  int Angle;
};

TLosslessTurn ReadLosslessTurn(const TEffParams& params) {
  namespace key = RotateKeys;
  return {key::Rotate.ReadBoolBy(TBoolRule::GetBool, params),
          key::HFlip.ReadBoolBy(TBoolRule::GetBool, params),
          key::VFlip.ReadBoolBy(TBoolRule::GetBool, params), key::Angle.ReadInt(params)};
}

// True when the turn is one the lossless transforms cannot make (an angle other than 0,
// 90, 180 and 270): such a file takes the full road instead of being left unturned.
bool NeedsFreeRotation(const TLosslessTurn& turn) {
  return turn.Rotate && turn.Angle != 0 && turn.Angle != 90 && turn.Angle != 180 &&
         turn.Angle != 270;
}

// The turn as one lossless transform: the photo's own orientation first (when it is to
// stand upright), then rotation, horizontal mirror, vertical mirror. None when there is
// nothing to do.
TJpegTransform LosslessTransform(const TLosslessTurn& turn, int orientation) {
  TJpegTransform transform = UprightTransform(orientation);
  if (turn.Rotate) {
    switch (turn.Angle) {
      case 90:
        transform = Compose(transform, TJpegTransform::Rotate90);
        break;
      case 180:
        transform = Compose(transform, TJpegTransform::Rotate180);
        break;
      case 270:
        transform = Compose(transform, TJpegTransform::Rotate270);
        break;
      default:
        break;
    }
  }
  if (turn.HFlip) transform = Compose(transform, TJpegTransform::MirrorLeftRight);
  if (turn.VFlip) transform = Compose(transform, TJpegTransform::MirrorUpsideDown);
  return transform;
}

// The metadata rules of a save applied to a transformed JPEG: Orientation 1 when the
// photo's own was folded in, KeepEXIF, StripGPS, no thumbnail, the new size.
std::vector<std::uint8_t> WithSaveRules(std::span<const std::uint8_t> jpeg, bool upright,
                                        const TProcessor& processor) {
  TIOParams io = ReadJpegHeader(jpeg);
  if (upright) MarkUpright(io.Metadata);
  return EmbedMetadata(jpeg, MetadataToWrite(io.Metadata, KeepsMetadata(processor),
                                             processor.StripGPS, io.Width, io.Height));
}

// Transforms source into a temporary file, applies the metadata rules and writes the
// destination atomically, so a failure leaves the destination (and a source transformed
// in place) as it was.
void TransformLosslessly(const std::string& source, const std::string& destination,
                         TJpegTransform transform, bool upright, const TProcessor& processor) {
  TTempFile turned(FolderOf(destination));
  TransformJpeg(source, turned.Path(), transform, {}, TJpegMarkers::CommentsAndApp, false);
  const std::vector<std::uint8_t> result =
      WithSaveRules(TRegularFile(turned.Path()).ReadAll().View(), upright, processor);
  WriteFileAtomically(destination, {reinterpret_cast<const char*>(result.data()), result.size()});
}

// The EXIF orientation of a JPEG source, 1 for any other file.
int JpegOrientation(const std::string& source) {
  return ReadOrientation(ReadSourceHeader(source).Metadata);
}

// True for a JPEG the full road turns upright: it loads whole, since shrinking or resizing
// on load would work on its sideways pixels.
bool LoadsWhole(const TProcessor& processor, const std::string& source) {
  return processor.AutoOrient && JpegOrientation(source) != 1;
}

// The photo's EXIF orientation as the lossless road reads it: 1 when it is not to be
// turned upright.
int SourceOrientation(const TProcessor& processor, const std::string& source) {
  if (!processor.AutoOrient) return 1;
  return ReadOrientation(ReadJpegHeader(TRegularFile(source).ReadAll().View()).Metadata);
}

// Whether the source may go after a Move: the result is another file than the source, by
// identity, not spelling (a result written over the source under another spelling is
// the source), and the source is still the file that was locked and read.
bool IsAnotherFile(const std::string& result, const std::string& source, TFileId locked) {
  std::optional<TFileId> resultId = FileIdentity(result);
  std::optional<TFileId> sourceId = FileIdentity(source);
  return resultId && sourceId && *resultId != *sourceId && *sourceId == locked;
}

// "/W" and "/H" filled in within the file-name part only; folders are never touched.
std::string WithSizeTokens(const std::string& destination, std::size_t fileNameStart, int width,
                           int height) {
  if (fileNameStart > destination.size()) fileNameStart = FolderOf(destination).size();
  return destination.substr(0, fileNameStart) +
         ReplaceSizeTokens(destination.substr(fileNameStart), width, height);
}

// The Resize that runs first in order when a JPEG of source may shrink on load for it.
const TImageProc* ShrinkingResize(const std::vector<const TImageProc*>& order, TShrinkOnLoad when) {
  const TImageProc* resize =
      !order.empty() && order.front()->Name == "Resize" ? order.front() : nullptr;
  return resize && (when == TShrinkOnLoad::Preview || ResizeAllowsFastDecode(resize->Params))
             ? resize
             : nullptr;
}

TImageBitmap LoadReduced(const TImageProc& resize, const std::string& source, TIOParams& io) {
  return LoadKnownImageFileReduced(source, io, [&](int width, int height) {
    return ResizeDecodeMinimum(resize.Params, width, height);
  });
}

// The first count rows of band into picture's rows first on.
void CopyRows(const TImageBitmap& band, int count, TImageBitmap& picture, int first) {
  for (int y = 0; y < count; ++y)
    std::memcpy(picture.Row(first + y).data(), band.Row(y).data(), band.Stride());
}

// Loads source into view and, for a JPEG, runs the Resize of params on it meanwhile: the
// rows go band by band from the decoder into the resampler's horizontal pass, so the
// full-size picture is never held, and the result is the one of Resize after a whole
// decode. Returns whether the Resize ran (other formats are only loaded).
bool LoadResizingInBands(const TEffParams& params, const std::string& source, TVectorView& view) {
  TResizePlan plan{};
  std::optional<std::pair<int, int>> size;
  std::unique_ptr<resample::TKernelPasses> passes;
  TImageBitmap kept;  // the picture itself when the Resize keeps it as it is
  const TBandSink sink{
      .Begin =
          [&](int width, int height) {
            plan = PlanResize(params, width, height);
            size = ResampleSize(plan.Width, plan.Height, width, height);
            if (size)
              passes = std::make_unique<resample::TKernelPasses>(
                  width, height, TPixelLayout::Rgb24, size->first, size->second, plan.Filter);
            else
              kept =
                  TImageBitmap(width, height, TPixelLayout::Rgb24, TImageBitmap::TUninitialized{});
          },
      .Rows =
          [&](const TImageBitmap& band, int count, int first) {
            if (passes)
              passes->AddRows(band, count);
            else
              CopyRows(band, count, kept, first);
          },
      .Prepare =
          [&](const TImageBitmap& band, int count, int first) {
            if (passes) return passes->HorizontalPass(band, count);
            CopyRows(band, count, kept, first);
            return TImageBitmap();
          },
      .PreparedRows =
          [&](const TImageBitmap& prepared, int count, int) {
            if (passes) passes->AddHorizontalRows(prepared, count);
          }};
  std::optional<TImageBitmap> whole = LoadKnownImageFileOrBands(source, view.IO(), sink);
  if (whole) {
    view.Bitmap() = std::move(*whole);
    return false;
  }
  if (!passes) {
    view.Bitmap() = std::move(kept);
    return true;
  }
  view.Bitmap() = passes->Finish();
  CutAfterResize(view.Proc(), plan);
  return true;
}

// The overwrite question, asked when it is on and target exists, on both roads.
bool MayReplace(TProcessor& processor, const std::string& target) {
  if (!processor.AskOverwrite || !fs::exists(target)) return true;
  TOverwriteAnswer answer =
      processor.OverwriteQuestion.Ask
          ? processor.OverwriteQuestion.Ask("File " + target +
                                            " already exists. Do you want to replace it?")
          : TOverwriteAnswer::No;
  if (answer == TOverwriteAnswer::NoToAll) processor.StopAll = true;
  if (answer == TOverwriteAnswer::YesToAll) processor.AskOverwrite = false;
  return answer == TOverwriteAnswer::Yes || answer == TOverwriteAnswer::YesToAll;
}

// Removes the source of a moved file: to the trash, or deleted when DeleteSources is set
// or its volume has no trash (said once per batch in Errors).
void RemoveSource(TProcessor& processor, const std::string& source) {
  std::error_code ignored;
  if (processor.DeleteSources) {
    fs::remove(source, ignored);
    return;
  }
  try {
    MoveToTrash(source);
  } catch (const TError& e) {
    fs::remove(source, ignored);
    if (!std::exchange(processor.TrashMissingTold, true))
      processor.Errors.push_back("Processing " + FileNameOf(source) + " : " + e.what() +
                                 "; the original was deleted");
  }
}

// The full road up to the save: the source loaded, the procedures run in order and the
// save of the destination's format prepared.
void RenderResult(TVectorView& view, const TProcessor& processor, const std::string& source,
                  const std::string& destination) {
  view.Proc().AutoUndo = false;  // nothing can undo inside the pipeline
  view.AutoOrient = processor.AutoOrient;
  const std::vector<const TImageProc*> order = RunningOrder(processor.Procs);
  std::size_t ran = 0;
  if (LoadsWhole(processor, source))
    view.Bitmap() = LoadKnownImageFile(source, view.IO());
  else
    ran = LoadSourceFor(order, source, view, TShrinkOnLoad::FastDecode);
  if (processor.AutoOrient && ran == 0) TurnUpright(view);
  for (std::size_t i = ran; i < order.size(); ++i) order[i]->Apply(view);
  PrepareSave(processor, view, ToLowerAscii(ExtractExtension(destination)));
}

// The planned output with a new name's size tokens filled in, from the result the
// procedures give in memory when the name holds them.
std::string FinalDestination(const TProcessor& processor, const std::string& source,
                             const TPlannedOutput& planned) {
  const std::string name = planned.Path.substr(planned.Folder.size());
  if (!processor.Rename || ReplaceSizeTokens(name, 0, 0) == ReplaceSizeTokens(name, 1, 1))
    return planned.Path;
  TVectorView view;
  RenderResult(view, processor, source, planned.Path);
  return WithSizeTokens(planned.Path, planned.Folder.size(), view.Bitmap().Width(),
                        view.Bitmap().Height());
}

// The date of the rename tokens and of KeepDateTime: the capture time when asked for and
// the photo has one, else the file's time (now when even that cannot be read).
TFileTime SourceDate(const TProcessor& processor, const std::string& source) {
  if (processor.DateSource == DateSourceCapture)
    if (std::optional<TFileTime> captured = ReadCaptureTime(source)) return *captured;
  return GetCreationTime(source).value_or(std::chrono::system_clock::now());
}

}  // namespace

std::string OutputExtension(int saveFormat, const std::string& source) {
  if (saveFormat > 0 && saveFormat < static_cast<int>(OutFormats.size()))
    return std::string(OutFormats[saveFormat].Ext);
  return ExtractExtension(source);
}

bool TakesLosslessRoad(const TProcessor& processor, const std::string& source,
                       const std::string& destination) {
  const TImageProc& rotate = *processor.Procs.FindByName("Rotate");
  const bool onlyRotate = std::ranges::all_of(processor.Procs.Items, [&](const TImageProc& p) {
    return &p == &rotate ? p.Enabled : !p.Enabled;
  });
  return onlyRotate && !processor.Rename && !NeedsFreeRotation(ReadLosslessTurn(rotate.Params)) &&
         IsJpegExtension(ExtractExtension(source)) &&
         IsJpegExtension(ExtractExtension(destination));
}

std::size_t LoadSourceFor(const std::vector<const TImageProc*>& order, const std::string& source,
                          TVectorView& view, TShrinkOnLoad when) {
  if (const TImageProc* resize = ShrinkingResize(order, when)) {
    view.Bitmap() = LoadReduced(*resize, source, view.IO());
    return 0;
  }
  const TImageProc* first = order.empty() ? nullptr : order.front();
  if (first && first->Name == "Resize" && IsKernelFilter(ResizeFilter(first->Params)))
    return LoadResizingInBands(first->Params, source, view) ? 1 : 0;
  view.Bitmap() = LoadKnownImageFile(source, view.IO());
  return 0;
}

TImageBitmap LoadRecipeSource(const TProcessor& processor, const std::string& source, TIOParams& io,
                              TShrinkOnLoad when) {
  TImageView view;
  view.Proc().AutoUndo = false;
  const TImageProc* resize = LoadsWhole(processor, source)
                                 ? nullptr
                                 : ShrinkingResize(RunningOrder(processor.Procs), when);
  view.Bitmap() =
      resize ? LoadReduced(*resize, source, view.IO()) : LoadKnownImageFile(source, view.IO());
  if (processor.AutoOrient) TurnUpright(view);
  io = std::move(view.IO());
  return std::move(view.Bitmap());
}

TIOParams ReadSourceHeader(const std::string& source) {
  constexpr std::size_t kHead = 256 << 10;
  if (TRegularFile file(source); file.Size() > kHead) {
    TFileBytes head = TFileBytes::Uninitialized(kHead);
    file.ReadExactly(head.Data.get(), kHead);
    if (!LooksLikeJpeg(head.View())) return {};
    try {
      return ReadJpegHeader(head.View());
    } catch (const TError&) {
      // The markers go on past the head.
    }
  }
  const TFileBytes file = TRegularFile(source).ReadAll();
  return LooksLikeJpeg(file.View()) ? ReadJpegHeader(file.View()) : TIOParams{};
}

int RecipeDecodeScale(const TProcessor& processor, const TIOParams& header, TShrinkOnLoad when) {
  const bool loadsWhole = processor.AutoOrient && ReadOrientation(header.Metadata) != 1;
  const TImageProc* resize =
      loadsWhole ? nullptr : ShrinkingResize(RunningOrder(processor.Procs), when);
  if (header.FileType != TFileType::Jpeg || !resize) return 8;
  return ReducedJpegScale(header.Width, header.Height,
                          ResizeDecodeMinimum(resize->Params, header.Width, header.Height));
}

void ApplyRecipe(const TProcessor& processor, TVectorView& view) {
  view.AutoOrient = processor.AutoOrient;
  for (const TImageProc* proc : RunningOrder(processor.Procs)) proc->Apply(view);
}

void PrepareSave(const TProcessor& processor, TVectorView& view, std::string_view extension) {
  TIOParams& io = view.IO();
  const TImageFormat* format = FindFormatByExtension(extension);
  if (processor.KeepFileOptions && format && format->Type == io.FileType) {
    if (!format->WritesAlpha) FlattenAlpha(view);
    KeepLoadedOptions(view.Bitmap(), io);
    ApplyMetadataRules(processor, io);
    return;
  }
  ApplySaveOptions(processor, io, extension);
  if (!io.WriteAlpha) FlattenAlpha(view);
}

TProcessResult ProcessTo(TProcessor& processor, const std::string& source,
                         const std::string& destination, std::size_t fileNameStart) {
  processor.StopAll = false;
  if (TakesLosslessRoad(processor, source, destination)) {
    const int orientation = SourceOrientation(processor, source);
    const TJpegTransform transform = LosslessTransform(
        ReadLosslessTurn(processor.Procs.FindByName("Rotate")->Params), orientation);
    if (transform == TJpegTransform::None && orientation == 1) return {false, false, destination};
    if (!MayReplace(processor, destination)) return {false, true, destination};
    TransformLosslessly(source, destination, transform, orientation != 1, processor);
    return {true, false, destination};
  }

  TVectorView view;
  RenderResult(view, processor, source, destination);
  std::string target = processor.Rename
                           ? WithSizeTokens(destination, fileNameStart, view.Bitmap().Width(),
                                            view.Bitmap().Height())
                           : destination;
  if (!MayReplace(processor, target)) return {false, true, target};
  SaveImageFile(view.Bitmap(), target, view.IO());
  return {true, false, target};
}

TPlannedOutput PlanOutput(const TProcessor& processor, const std::string& source) {
  TPlannedOutput planned;
  planned.Date = SourceDate(processor, source);
  const std::string newName = processor.Rename
                                  ? BuildNewName(processor.RenFilename, source, planned.Date)
                                  : ExtractBaseName(source);
  if (processor.Rename && ReplaceSizeTokens(newName, 0, 0).find('/') != std::string::npos)
    throw TError("The new name " + newName + " holds a folder separator");
  planned.Folder = OutputFolder(processor.OutFolder, source);
  planned.FolderMade = processor.OutFolder.find(SrcFolderToken) != std::string::npos;
  planned.Path = planned.Folder + newName + OutputExtension(processor.SaveFormat, source);
  return planned;
}

TProcessResult ProcessFile(TProcessor& processor, const std::string& source) {
  if (std::string line = UnknownFormatLine(processor, source); !line.empty()) {
    processor.Errors.push_back(line);
    return {};
  }
  try {
    // Held until the file is done, so that a second run over it waits for this one.
    TSourceLock lock(source);
    const TPlannedOutput planned = PlanOutput(processor, source);
    MakeOutputFolder(planned);
    TProcessResult result = ProcessTo(processor, source, planned.Path, planned.Folder.size());
    if (result.Written && processor.OutputAction == OutputRename &&
        IsAnotherFile(result.Destination, source, lock.Identity())) {
      RemoveSource(processor, source);
    }
    if (result.Written && processor.KeepDateTime) SetCreationTime(result.Destination, planned.Date);
    return result;
  } catch (const std::exception& e) {
    processor.Errors.push_back("Processing " + FileNameOf(source) + " : " + e.what());
    return {};
  }
}

TFilePlan PlanFile(const TProcessor& processor, const std::string& source) {
  TFilePlan plan;
  if (plan.Error = UnknownFormatLine(processor, source); !plan.Error.empty()) return plan;
  try {
    TRegularFile{source};  // what the run's source lock opens
    const TPlannedOutput planned = PlanOutput(processor, source);
    plan.NewFolder = planned.FolderMade && !fs::is_directory(planned.Folder);
    if (!plan.NewFolder && !fs::is_directory(planned.Folder))
      throw TError("Folder " + planned.Folder + " doesn't exist");
    plan.Destination = FinalDestination(processor, source, planned);
    plan.Exists = fs::exists(plan.Destination);
    const std::optional<TFileId> sourceId = FileIdentity(source);
    plan.RemovesSource = processor.OutputAction == OutputRename &&
                         (!plan.Exists || FileIdentity(plan.Destination) != sourceId);
  } catch (const std::exception& e) {
    plan = {};
    plan.Error = "Processing " + FileNameOf(source) + " : " + e.what();
  }
  return plan;
}

}  // namespace tw
