/*
 * Runs whole recipes on real image files in a temporary folder and judges them by what is on disk
 * afterwards. A test writes a source, sets up steps and output options on a TProcessor, calls
 * ProcessFile, then looks at the Errors list, the folder's contents and the reloaded picture.
 * Covered are the lossless JPEG route, the full decode and encode route, output naming, overwrite
 * answers, trashing, dates and failures that must leave the source untouched. The last groups call
 * LoadSourceFor directly to check reduced decoding and resizing while a JPEG is being decoded.
 * Settings and errors stay on the processor between calls, so the order of runs within a test
 * matters.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ParamTable.h"
#include "engine/Pipeline.h"
#include "engine/Processor.h"
#include "imageio/ImageLoader.h"
#include "imageops/ImageView.h"
#include "platform/FileDates.h"
#include "platform/Parallel.h"
#include "tests/support/HeifFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and a processor with default settings, so no file or option
// carries over from one test to the next.
class Pipeline : public testing::Test {
 protected:
  // Creates missing parent folders first, so a name such as "P/x.jpg" works. With io left at its
  // default, the name is all that tells one format from another.
  std::string Write(const std::string& name, const TImageBitmap& image, TIOParams io = {}) {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    SaveImageFile(image, path, io);
    return path.string();
  }
  std::string WriteGradient(const std::string& name, int w = 32, int h = 16) {
    return Write(name, test::MakeGradient(w, h));
  }
  // Fills the caller's io with what the loader found out about the file, or a throwaway one when
  // the caller only wants the pixels.
  static TImageBitmap Load(const std::string& path, TIOParams* io = nullptr) {
    TIOParams local;
    return LoadImageFile(path, io ? *io : local);
  }
  // Lists everything below the folder, subfolders included, as relative paths. Sorting is needed
  // because directory iteration has no fixed order. Comparing the whole list also reveals leftover
  // temporary files.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (auto& entry : fs::recursive_directory_iterator(dir_.Path()))
      names.push_back(fs::relative(entry.path(), dir_.Path()).string());
    std::ranges::sort(names);
    return names;
  }
  test::TTempDir dir_;
  TProcessor processor_;
};

TEST_F(Pipeline, QuickRotationOfAJpegIsLosslessInPlaceWithoutQuestion) {
  // 32 x 16 divides into whole JPEG blocks, even blocks of 16 x 16, so a lossless turn meets no
  // partial blocks at the edges.
  std::string path = WriteGradient("a.JPG", 32, 16);
  processor_.SetRotate(90);
  // The result replaces its own source, which must not count as overwriting another file. The
  // callback fails the test if it is reached, and returns No only because it has to return
  // something.
  processor_.OverwriteQuestion.Ask = [](const std::string&) -> TOverwriteAnswer {
    ADD_FAILURE() << "asked";
    return TOverwriteAnswer::No;
  };
  processor_.ProcessFile(path);
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{});
  TImageBitmap rotated = Load(path);
  EXPECT_EQ(rotated.Width(), 16);
  EXPECT_EQ(rotated.Height(), 32);
  EXPECT_EQ(Files(), std::vector<std::string>{"a.JPG"});
}

TEST_F(Pipeline, JpegTurnedByAnAngleLosslessTransformsCannotMakeTakesTheFullRoad) {
  std::string path = WriteGradient("t.jpg", 32, 16);
  // Lossless JPEG transforms handle quarter turns and mirrors only. At 30 degrees the box around a
  // 32 x 16 picture is about 32 x 0.5 + 16 x 0.87, or 30 rows high.
  processor_.SetRotate(30);
  processor_.ProcessFile(path);
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{});
  EXPECT_GT(Load(path).Height(), 16);  // turned, so taller than before
}

TEST_F(Pipeline, QuickRotationOfAPngTakesTheFullRoadInPlace) {
  // Both sides differ and are odd, so swapped or shifted rows and columns show up. PNG keeps
  // pixels exactly, which allows the byte comparison of one three-byte pixel below.
  TImageBitmap source = test::MakePattern(5, 3, TPixelLayout::Rgb24);
  std::string path = Write("a.png", source);
  processor_.SetRotate(90);
  processor_.ProcessFile(path);
  EXPECT_TRUE(processor_.Errors.empty());
  TImageBitmap rotated = Load(path);
  ASSERT_EQ(rotated.Width(), 3);
  ASSERT_EQ(rotated.Height(), 5);
  // A clockwise quarter turn: the source's bottom-left pixel becomes the top-left one.
  EXPECT_TRUE(
      std::equal(rotated.Row(0).begin(), rotated.Row(0).begin() + 3, source.Row(2).begin()));
}

TEST_F(Pipeline, OnlyRotateWithAnotherFormatWritesARealFileOfThatFormat) {
  std::string path = WriteGradient("photo.jpg");
  processor_.SetRotate(180);
  // The new format rules out the lossless shortcut, which would leave JPEG data under a .bmp name.
  // The type reported on loading is therefore checked as well as the name.
  processor_.SaveFormat = 3;
  processor_.ProcessFile(path);
  EXPECT_TRUE(processor_.Errors.empty());
  TIOParams io;
  Load((dir_ / "photo.bmp").string(), &io);
  EXPECT_EQ(io.FileType, TFileType::Bmp);
  EXPECT_TRUE(fs::exists(path));  // copy: the source stays
}

TEST_F(Pipeline, APhonesHeicBecomesAJpegBesideIt) {
  const std::vector<std::uint8_t> heic = test::HeicFile({{48, 32}});
  const std::string path = (dir_ / "IMG_1234.HEIC").string();
  test::WriteFileBytes(path, std::string(heic.begin(), heic.end()));
  processor_.SetAutoContrast();
  // A HEIC source needs an output format named: with format 0 the ReadOnlyFormatInPlace case below
  // ends in an error.
  processor_.SaveFormat = 1;
  processor_.ProcessFile(path);
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{});
  TIOParams io;
  EXPECT_EQ(Load((dir_ / "IMG_1234.jpg").string(), &io).Width(), 48);
  EXPECT_EQ(io.FileType, TFileType::Jpeg);
}

// One output format with a single option set, and a predicate on the parameters read back from the
// written file.
struct TOutputCase {
  const char* Name;
  int SaveFormat;
  const char* Section;
  const char* Key;
  const char* Value;
  const char* Extension;
  std::function<bool(const TIOParams&)> Written;
};

// Pipeline supplies the fixture and WithParamInterface only adds GetParam, so the helpers above
// are shared with the parameterised tests.
class PipelineOutputs : public Pipeline, public testing::WithParamInterface<TOutputCase> {};

// The recipe's option set reaches the file: what the loader reads back from it.
TEST_P(PipelineOutputs, RecipesWriteTheFormatWithItsOptions) {
  const TOutputCase& c = GetParam();
  const std::string path = WriteGradient("photo.png", 40, 24);
  processor_.SetAutoLevel();
  processor_.SaveFormat = c.SaveFormat;
  // Sets the option by section, key and text, the same three parts a preset holds, so the path
  // from preset text to encoder is covered.
  processor_.SetPresetValue(c.Section, c.Key, c.Value);
  processor_.ProcessFile(path);
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{});
  TIOParams io;
  EXPECT_EQ(Load((dir_ / ("photo" + std::string(c.Extension))).string(), &io).Width(), 40);
  EXPECT_TRUE(c.Written(io));
}

// Two cases also pin defaults: WebpLossy sets only Quality and still expects a lossy file, and
// AvifHalfChroma sets only Speed and expects 420.
INSTANTIATE_TEST_SUITE_P(
    Formats, PipelineOutputs,
    testing::Values(TOutputCase{"WebpLossless", 7, "WEBPSettings", "Lossless", "True", ".webp",
                                [](const TIOParams& io) { return io.WebpLossless; }},
                    TOutputCase{"WebpLossy", 7, "WEBPSettings", "Quality", "30", ".webp",
                                [](const TIOParams& io) { return !io.WebpLossless; }},
                    TOutputCase{"AvifFullChroma", 8, "AVIFSettings", "Subsampling", "444", ".avif",
                                [](const TIOParams& io) { return io.AvifSubsampling == 444; }},
                    TOutputCase{"AvifHalfChroma", 8, "AVIFSettings", "Speed", "10", ".avif",
                                [](const TIOParams& io) { return io.AvifSubsampling == 420; }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Pipeline, SubFoldersOfTheSourceFolderAreCreatedWithEitherSeparator) {
  std::string path = WriteGradient("P/x.jpg");
  processor_.SetAutoLevel();
  // The subfolder follows the <SrcFolder> mark directly. With a separator between them the
  // BadSubFolder case below is refused.
  processor_.OutFolder = "<SrcFolder>Small\\Thumbs/Web";
  processor_.ProcessFile(path);
  EXPECT_TRUE(processor_.Errors.empty());
  EXPECT_TRUE(fs::is_regular_file(dir_ / "P/Small/Thumbs/Web/x.jpg"));
}

TEST_F(Pipeline, RenamePatternFillsInTheResultSize) {
  std::string path = WriteGradient("photo.jpg", 40, 30);
  processor_.SetResize(20, 0, false, false);
  // Must come after SetResize, since it replaces the height of 0 given there. With -1 the height
  // is derived from the width: 40 x 30 at width 20 gives 15.
  processor_.Procs.SetParamStr("Resize", "Height", "-1");
  processor_.Rename = true;
  // /F, /W and /H are replaced by the source's base name and the result's width and height, so
  // "/F(/Wx/H)" becomes "photo(20x15)". The name depends on the size after the resize, not on the
  // source's 40 x 30.
  processor_.RenFilename = "/F(/Wx/H)";
  processor_.ProcessFile(path);
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(dir_ / "photo(20x15).jpg"));
}

TEST_F(Pipeline, SourceWithoutDotKeepsItsNameAndGainsTheExtension) {
  std::string path = WriteGradient("noext.png");
  // Without an extension, only the content can tell the loader that this is a PNG.
  fs::rename(path, dir_ / "noext");
  processor_.SetAutoContrast();
  // Supplies the extension the source lacks. With format 0 there would be none to go by, as in the
  // NoExtension case below.
  processor_.SaveFormat = 1;
  processor_.ProcessFile((dir_ / "noext").string());
  EXPECT_TRUE(processor_.Errors.empty());
  EXPECT_TRUE(fs::exists(dir_ / "noext.jpg"));
}

TEST_F(Pipeline, TransparentPixelsShowTheButtonFaceColourInAJpeg) {
  // Our saver writes no alpha; libpng writes the fully transparent fixture.
  std::string path = (dir_ / "t.png").string();
  png_image png{};
  // libpng's simplified API wants the structure zeroed and the version set before use. The row
  // stride of 0 in the write call lets it work out the stride from the width.
  png.version = PNG_IMAGE_VERSION;
  png.width = png.height = 16;
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(16 * 16 * 4, 0);
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr));
  // Zero for both values keeps the step from altering colours, so what is measured at the end
  // comes from filling in the transparency.
  processor_.SetBC(0, 0);
  processor_.Procs.FindByName("BC")->Enabled = true;
  processor_.SaveFormat = 1;
  processor_.ProcessFile(path);
  ASSERT_TRUE(processor_.Errors.empty());
  TImageBitmap result = Load((dir_ / "t.jpg").string());
  // Reads the first channel of the pixel at column 8, row 8, away from the edges. The fixture's
  // hidden colour is black, so ignoring alpha would give about 0, not 240. The tolerance of 2
  // allows for JPEG loss.
  EXPECT_NEAR(result.Row(8)[8 * 3], 240, 2);
}

TEST_F(Pipeline, MoveTrashesTheSourceOnlyWhenTheResultIsElsewhere) {
  // Points the trash into the test's folder, so the run does not touch the user's own. It has to
  // be in place before the first ProcessFile.
  test::TScopedEnv data("XDG_DATA_HOME", (dir_ / "data").string());
  std::string path = WriteGradient("m.png");
  processor_.SetAutoLevel();
  // Here the result has the source's own path, so trashing the source afterwards would throw away
  // the result.
  processor_.OutputAction = OutputRename;
  processor_.ProcessFile(path);  // in place: same path
  EXPECT_TRUE(fs::exists(path));
  // Now the result is m.bmp, a different path, and the source may go. The trash keeps two entries
  // for it: the file itself and a .trashinfo record.
  processor_.SaveFormat = 3;
  processor_.ProcessFile(path);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(dir_ / "m.bmp"));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "Trash" / "files" / "m.png"));
  EXPECT_TRUE(fs::exists(dir_ / "data" / "Trash" / "info" / "m.png.trashinfo"));

  processor_.DeleteSources = true;  // deleted for good: nothing more in the trash
  path = WriteGradient("n.png");
  processor_.ProcessFile(path);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(dir_ / "data" / "Trash" / "files" / "n.png"));
  EXPECT_TRUE(processor_.Errors.empty());
}

TEST_F(Pipeline, KeepDateTimeDatesOnlyFilesThisRunWrote) {
  std::string path = WriteGradient("d.png");
  // A date far in the past, so that a match on the output can't come from the time of writing. No
  // date option is set in this test; the default settings are what carry the date over.
  TFileTime old = std::chrono::system_clock::from_time_t(1'000'000'000);
  ASSERT_TRUE(SetCreationTime(path, old));
  processor_.SetAutoLevel();
  processor_.SaveFormat = 3;
  processor_.ProcessFile(path);
  EXPECT_EQ(GetCreationTime((dir_ / "d.bmp").string()), old);

  // A destination the user keeps is left alone, date included.
  TFileTime kept = std::chrono::system_clock::from_time_t(1'100'000'000);
  // Differs from both the source's date and the present, so either a fresh write or a copied date
  // would be noticed after the refusal.
  ASSERT_TRUE(SetCreationTime((dir_ / "d.bmp").string(), kept));
  processor_.AskOverwrite = true;
  processor_.OverwriteQuestion.Ask = [](const std::string&) { return TOverwriteAnswer::No; };
  processor_.ProcessFile(path);
  EXPECT_EQ(GetCreationTime((dir_ / "d.bmp").string()), kept);
}

TEST_F(Pipeline, OverwriteAnswers) {
  std::string path = WriteGradient("o.png");
  processor_.SetBC(30, 0);
  processor_.SaveFormat = 3;
  // No o.bmp exists yet, so this run creates the file that the later ones ask about.
  processor_.ProcessFile(path);
  std::string first = test::ReadFileBytes(dir_ / "o.bmp");
  std::vector<std::string> questions;
  TOverwriteAnswer answer = TOverwriteAnswer::No;
  // Captures by reference, so changing answer between runs changes the reply without installing a
  // new callback.
  processor_.OverwriteQuestion.Ask = [&](const std::string& q) {
    questions.push_back(q);
    return answer;
  };
  // Turns the brightness from 30 to -30. Otherwise a replaced file could have the same bytes as
  // the first, and the comparisons below would prove nothing.
  processor_.Procs.SetParamStr("BC", "Brightness", "-30");
  processor_.ProcessFile(path);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "File " + (dir_ / "o.bmp").string() + " already exists. Do you want to replace it?");
  EXPECT_EQ(test::ReadFileBytes(dir_ / "o.bmp"), first);

  answer = TOverwriteAnswer::NoToAll;
  processor_.ProcessFile(path);
  EXPECT_TRUE(processor_.StopAll);

  // The same processor goes on after NoToAll: the StopAll left by that run does not keep this call
  // from processing and replacing the file.
  answer = TOverwriteAnswer::YesToAll;
  processor_.ProcessFile(path);
  // YesToAll is remembered by clearing AskOverwrite, so later files on this processor are replaced
  // without a question.
  EXPECT_FALSE(processor_.AskOverwrite);
  EXPECT_NE(test::ReadFileBytes(dir_ / "o.bmp"), first);
  EXPECT_TRUE(processor_.Errors.empty());
}

struct TErrorCase {
  const char* name;
  const char* file;  // created with that content ("" = a PNG, "-" = not created)
  const char* content;
  const char* outFolder;
  const char* renFilename;
  // With 0 the output format comes from the source's own extension, which is why unknown or
  // missing extensions turn into errors.
  int saveFormat;
  const char* expected;  // {dir} stands for the temp folder
};

class PipelineErrors : public Pipeline, public testing::WithParamInterface<TErrorCase> {};

// Expects exactly one error and an unchanged source. At most one file may remain, not exactly one,
// because the MissingSource case creates none.
TEST_P(PipelineErrors, GiveOneLineAndLeaveTheSourceAlone) {
  const TErrorCase& c = GetParam();
  std::string path = (dir_ / c.file).string();
  if (std::string(c.content) == "")
    path = WriteGradient(c.file);
  else if (std::string(c.content) != "-")
    test::WriteFileBytes(path, c.content);
  // The guard is for the case without a source, where there is nothing to read.
  std::string before = fs::exists(path) ? test::ReadFileBytes(path) : "";
  processor_.SetAutoLevel();
  processor_.OutFolder = c.outFolder;
  processor_.SaveFormat = c.saveFormat;
  if (*c.renFilename) {
    processor_.Rename = true;
    processor_.RenFilename = c.renFilename;
  }
  processor_.ProcessFile(path);
  std::string expected = c.expected;
  // The temporary path is known only at run time. The 5 is the length of "{dir}", and only its
  // first occurrence is replaced.
  if (auto at = expected.find("{dir}"); at != std::string::npos)
    expected.replace(at, 5, dir_.Path().string());
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{expected});
  if (fs::exists(path)) {
    EXPECT_EQ(test::ReadFileBytes(path), before);
  }
  // Nothing half-written and no temporary file is left behind.
  EXPECT_LE(Files().size(), 1u);
}

// Messages are compared whole, including the spacing around the colon, which is not the same for
// format errors as for the rest. EmptyFolder has two blanks in a row because the folder name
// between them is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineErrors,
    testing::Values(TErrorCase{"UnknownFormat", "a.xyz", "bytes", "<SrcFolder>", "", 0,
                               "Processing a.xyz: Unknown image format .xyz"},
                    TErrorCase{"ReadOnlyFormatInPlace", "IMG_1.HEIC", "bytes", "<SrcFolder>", "", 0,
                               "Processing IMG_1.HEIC: Unknown image format .HEIC"},
                    TErrorCase{"NoExtension", "plain", "data", "<SrcFolder>", "", 0,
                               "Processing plain: Unknown image format "},
                    TErrorCase{"BadSubFolder", "a.png", "", "<SrcFolder>\\Small", "", 0,
                               "Processing a.png : Folder name is not valid!"},
                    TErrorCase{"MissingFolder", "a.png", "", "/nowhere/at/all", "", 0,
                               "Processing a.png : Folder /nowhere/at/all/ doesn't exist"},
                    TErrorCase{"EmptyFolder", "a.png", "", "", "", 0,
                               "Processing a.png : Folder  doesn't exist"},
                    TErrorCase{"NotAnImage", "a.png", "plain text, not a picture", "<SrcFolder>",
                               "", 0, "Processing a.png : Unknown Image File!"},
                    TErrorCase{"MissingSource", "gone.png", "-", "<SrcFolder>", "", 0,
                               "Processing gone.png : Cannot read {dir}/gone.png: No such file or "
                               "directory"},
                    TErrorCase{"SeparatorInNewName", "a.png", "", "<SrcFolder>", "x/b", 0,
                               "Processing a.png : The new name x/b holds a folder separator"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Pipeline, CorruptJpegInPlaceStaysByteForByte) {
  std::string path = WriteGradient("c.jpg", 64, 64);
  std::string bytes = test::ReadFileBytes(path);
  // Keeps the first third of a valid file, so decoding starts on real JPEG data and then runs out.
  test::WriteFileBytes(path, bytes.substr(0, bytes.size() / 3));
  std::string truncated = test::ReadFileBytes(path);
  processor_.SetAutoLevel();
  processor_.ProcessFile(path);
  ASSERT_EQ(processor_.Errors.size(), 1u);
  // rfind with position 0 tests for a prefix. The rest of the message is left open because its
  // wording depends on where reading fails.
  EXPECT_EQ(processor_.Errors[0].rfind("Processing c.jpg : ", 0), 0u) << processor_.Errors[0];
  EXPECT_EQ(test::ReadFileBytes(path), truncated);
  EXPECT_EQ(Files(), std::vector<std::string>{"c.jpg"});
}

// A write that fails part-way (here: the file size limit, as on a full disk) in place.
TEST_F(Pipeline, InPlaceWriteFailureKeepsTheOriginalByteForByte) {
  // The pixels alone take 64 x 64 x 3 = 12288 bytes, well above the 4096 byte limit set below, so
  // the write is cut off midway.
  std::string path = Write("big.bmp", test::MakePattern(64, 64, TPixelLayout::Rgb24));
  std::string before = test::ReadFileBytes(path);
  processor_.SetBC(10, 0);
  processor_.AskOverwrite = false;
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write return an error
  // that the processor can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Lowers only the soft limit. The hard limit stays as it was, so the process may raise the soft
  // one again afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The old limit is restored straight after this call and before the assertions, since an early
  // return would leave the remaining tests under the small limit.
  processor_.ProcessFile(path);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_EQ(processor_.Errors.size(), 1u);
  EXPECT_EQ(processor_.Errors[0].rfind("Processing big.bmp : ", 0), 0u) << processor_.Errors[0];
  EXPECT_EQ(test::ReadFileBytes(path), before);
  EXPECT_EQ(Files(), std::vector<std::string>{"big.bmp"});
}

TEST_F(Pipeline, FailedLosslessStepReportsAndKeepsTheFile) {
  std::string path = (dir_ / "fake.jpg").string();
  test::WriteFileBytes(path, "not a jpeg at all");
  processor_.SetRotate(90);
  // Adds mirrors to the rotation, yet a source that is no JPEG must give one error, not one for
  // each step.
  processor_.SetFlip(true, true);
  processor_.ProcessFile(path);
  ASSERT_EQ(processor_.Errors.size(), 1u);
  EXPECT_EQ(processor_.Errors[0].rfind("Processing fake.jpg : ", 0), 0u);
  EXPECT_EQ(test::ReadFileBytes(path), "not a jpeg at all");
  EXPECT_EQ(Files(), std::vector<std::string>{"fake.jpg"});
}

TEST_F(Pipeline, LosslessStepsChainRotationAndMirrors) {
  // 90 clockwise, then both mirrors, is the same picture as 270 clockwise.
  std::string a = WriteGradient("a.jpg", 32, 16);
  // Both runs start from identical bytes, so any difference in the end comes from the transforms.
  // The second recipe needs its own processor because the first keeps its mirrors. Exact equality
  // can be asked for since neither route encodes the pixels again.
  fs::copy_file(a, dir_ / "b.jpg");
  processor_.SetRotate(90);
  processor_.SetFlip(true, true);
  processor_.ProcessFile(a);
  TProcessor other;
  other.SetRotate(270);
  other.ProcessFile((dir_ / "b.jpg").string());
  EXPECT_TRUE(processor_.Errors.empty());
  EXPECT_TRUE(Load(a).SameContent(Load((dir_ / "b.jpg").string())));
}

// The arguments of one SetResize call, shared by the reduced decode tests and the band tests.
struct TFastDecodeCase {
  int Width, Height;
  bool KeepRatio, AutoCrop;
};

class PipelineFastDecode : public Pipeline, public testing::WithParamInterface<TFastDecodeCase> {};

// A reduced decode changes pixels a little, never the result's size.
TEST_P(PipelineFastDecode, ReducedJpegDecodeGivesTheExactSizeAndClosePixels) {
  const TFastDecodeCase& c = GetParam();
  const std::string source = WriteGradient("big.jpg", 1200, 800);
  processor_.SetResize(c.Width, c.Height, c.KeepRatio, c.AutoCrop);
  processor_.SaveFormat = 5;  // PNG: the pixels as made
  processor_.AskOverwrite = false;
  processor_.ProcessFile(source);
  // Loaded into memory now because the next run writes to the same big.png. That is also why
  // AskOverwrite is off.
  const TImageBitmap exact = Load((dir_ / "big.png").string());
  // Changes the parameters of the step already in the recipe, so the second run differs from the
  // first in this flag alone.
  ResizeKeys::FastDecode.WriteBool(processor_.Procs.FindByName("Resize")->Params, true);
  processor_.ProcessFile(source);
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{});
  const TImageBitmap fast = Load((dir_ / "big.png").string());
  // Sizes must agree before the pixels are compared. A PSNR above 30 dB allows small differences
  // but not a shifted or wrongly scaled picture.
  ASSERT_EQ(fast.Width(), exact.Width());
  ASSERT_EQ(fast.Height(), exact.Height());
  EXPECT_GT(test::CompareImages(fast, exact).Psnr, 30);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PipelineFastDecode,
                         testing::Values(TFastDecodeCase{150, 150, true, false},
                                         TFastDecodeCase{150, 150, true, true},
                                         TFastDecodeCase{130, 70, false, false},
                                         TFastDecodeCase{0, 90, false, false}));

// When says what the loading is for, and FastDecode is the step's own flag. The two together
// decide whether the decoder may reduce.
struct TShrinkCase {
  bool BlurFirst, FastDecode;
  TShrinkOnLoad When;
  std::size_t Ran;  // procedures run while loading
  int Width;        // of the loaded (or loaded and resized) picture
};

class PipelineShrinkOnLoad : public Pipeline, public testing::WithParamInterface<TShrinkCase> {};

// Only a Resize that runs first shrinks on load (never below twice its result of
// 150 x 100), and for a batch only with FastDecode; without it the Resize runs on the
// bands of the decode.
TEST_P(PipelineShrinkOnLoad, OnlyAResizeThatRunsFirstShrinksOrRunsOnLoad) {
  const TShrinkCase& c = GetParam();
  const std::string source = WriteGradient("big.jpg", 1200, 800);
  processor_.SetResize(150, 150, true, false);
  // A reference to the recipe's own step, so the flag written next is seen through the pointer in
  // order.
  TImageProc& resize = *processor_.Procs.FindByName("Resize");
  ResizeKeys::FastDecode.WriteBool(resize.Params, c.FastDecode);
  std::vector<const TImageProc*> order = {&resize};
  // Only the position counts here: with another step in front, the Resize no longer receives the
  // picture as decoded.
  if (c.BlurFirst) order.insert(order.begin(), processor_.Procs.FindByName("Filter"));
  TVectorView view;
  // The return value is the number of leading steps already done, so a caller carries on from that
  // index in order.
  EXPECT_EQ(LoadSourceFor(order, source, view, c.When), c.Ran);
  // 300 is the one reduced width: a quarter of 1200 is exactly twice the 150 wanted, while an
  // eighth would give 150 and fall below that limit.
  EXPECT_EQ(view.IO().ReducedOnLoad, c.Width == 300);
  // Keeps the width of the file itself even when the bitmap was decoded smaller.
  EXPECT_EQ(view.IO().Width, 1200);
  EXPECT_EQ(view.Bitmap().Width(), c.Width);
  // The source is 3 to 2, so widths of 1200, 300 and 150 go with heights of 800, 200 and 100.
  EXPECT_EQ(view.Bitmap().Height(), c.Width * 2 / 3);
}

// A width of 300 goes with 0 steps run, because the reduced picture still needs its Resize. A
// width of 150 goes with 1, the Resize having been done during decoding. With the filter first,
// the full 1200 comes back in both modes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineShrinkOnLoad,
    testing::Values(TShrinkCase{false, false, TShrinkOnLoad::Preview, 0, 300},
                    TShrinkCase{true, false, TShrinkOnLoad::Preview, 0, 1200},
                    TShrinkCase{false, false, TShrinkOnLoad::FastDecode, 1, 150},
                    TShrinkCase{false, true, TShrinkOnLoad::FastDecode, 0, 300},
                    TShrinkCase{true, true, TShrinkOnLoad::FastDecode, 0, 1200}));

class PipelineBandResize : public Pipeline, public testing::WithParamInterface<TFastDecodeCase> {};

// A Resize run on the bands of a JPEG's decode gives the pixels of Resize after a whole
// decode, for every way of sizing and for a picture of fewer rows than a band, on one
// thread and with bands resampled on a worker while the next is decoded (and, for the
// largest picture, with several decoders whose bands come out of order).
TEST_P(PipelineBandResize, GivesThePixelsOfAWholeDecode) {
  const TFastDecodeCase& c = GetParam();
  for (auto [width, height] : {std::pair{1500, 1100}, std::pair{1200, 800}, std::pair{90, 7}}) {
    // Each size overwrites the same big.jpg, so the reference must be made anew inside the loop.
    const std::string source = WriteGradient("big.jpg", width, height);
    processor_.SetResize(c.Width, c.Height, c.KeepRatio, c.AutoCrop);
    const TImageProc& resize = *processor_.Procs.FindByName("Resize");
    TVectorView whole;
    // Fills the view's IO along with its bitmap, so that Resize is applied to a view holding the
    // file's details as well as its pixels.
    whole.Bitmap() = Load(source, &whole.IO());
    resize.Apply(whole);
    for (int threads : {1, 4}) {
      SetPoolThreadCount(threads);
      TVectorView banded;
      // The count of 1 shows that the Resize really ran during the load. With 0 the comparison
      // below would be looking at a picture not yet resized.
      ASSERT_EQ(LoadSourceFor({&resize}, source, banded, TShrinkOnLoad::FastDecode), 1u);
      EXPECT_TRUE(banded.Bitmap().SameContent(whole.Bitmap()))
          << width << " x " << height << ", " << threads << " threads";
    }
    // Drops the fixed count, so that the 4 of the last round does not stay in force for whatever
    // runs next.
    SetPoolThreadCount(0);
  }
}

// The same four sizes as for the reduced decode, plus -1 for both sides, where neither is given as
// a pixel count.
INSTANTIATE_TEST_SUITE_P(Sizes, PipelineBandResize,
                         testing::Values(TFastDecodeCase{150, 150, true, false},
                                         TFastDecodeCase{150, 150, true, true},
                                         TFastDecodeCase{130, 70, false, false},
                                         TFastDecodeCase{0, 90, false, false},
                                         TFastDecodeCase{-1, -1, false, false}));

}  // namespace
}  // namespace tw
