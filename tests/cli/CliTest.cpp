#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>
#include <tuple>

#include "engine/Processor.h"
#include "imageio/ImageLoader.h"
#include "imageio/metadata/Metadata.h"
#include "imageops/SelectionMask.h"
#include "platform/FileDates.h"
#include "platform/FileIdentity.h"
#include "platform/TempFiles.h"
#include "tests/support/MetadataFixtures.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

struct TRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs the program (by default the one built) with a shell command line (arguments quoted
// by the caller), no input, under a time limit so that a hang fails the test instead of
// stalling it.
TRun RunCli(const std::string& arguments, const std::string& program = TW_CLI_PATH) {
  std::string command = "timeout -k 5 60 '" + program + "' " + arguments + " 2>&1 </dev/null";
  TRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.output.append(buffer, n);
  int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The same on a pseudo-terminal (standard input, output and error), as a user's shell
// runs it; nullopt where no pseudo-terminal can be had.
std::optional<TRun> RunCliOnTerminal(const std::string& arguments) {
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const std::string command =
        std::string("exec timeout -k 5 60 '") + TW_CLI_PATH + "' " + arguments;
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  TRun run;
  char buffer[4096];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The program started in the background, its output discarded.
pid_t SpawnCli(const std::vector<std::string>& arguments) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  std::vector<char*> argv = {const_cast<char*>(TW_CLI_PATH)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execve(TW_CLI_PATH, argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// Waits until the run has replaced the photo, so it is well past its start.
void WaitUntilReplaced(const fs::path& photo) {
  const auto before = FileIdentity(photo);
  for (int i = 0; i < 2000 && FileIdentity(photo) == before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Names of the temporary files our runs make, found in folder.
std::vector<std::string> Debris(const fs::path& folder) {
  std::vector<std::string> found;
  for (auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".tarnwell-tmp."))
      found.push_back(entry.path().filename().string());
  return found;
}

std::string Quote(const fs::path& path) {
  return "'" + path.string() + "'";
}

class Cli : public testing::Test {
 protected:
  fs::path WriteJpeg(const std::string& name, int w, int h) {
    fs::path path = dir_ / name;
    TIOParams io;
    SaveImageFile(test::MakeGradient(w, h), path, io);
    return path;
  }
  // A recipe that asks before replacing, writing name.bmp beside each photo.
  fs::path BrighterAsBmpPreset() {
    TProcessor recipe;
    recipe.SetBC(40, 0);
    recipe.SaveFormat = 3;
    fs::path preset = dir_ / "bc.bps";
    recipe.SavePreset(preset);
    return preset;
  }
  static TImageBitmap Load(const fs::path& path, TIOParams* io = nullptr) {
    TIOParams local;
    return LoadImageFile(path, io ? *io : local);
  }
  test::TTempDir dir_;
};

TEST_F(Cli, HelpVersionAndUsageErrors) {
  TRun help = RunCli("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--preset FILE.bps"), std::string::npos);
  EXPECT_EQ(RunCli("--version").status, 0);
  for (const char* bad :
       {"", "--bogus x.jpg", "rotate-left", "--preset /nowhere/x.bps a.jpg",
        "--jobs 0 rotate-left a.jpg", "--set nodot rotate-left a.jpg",
        "--overwrite maybe rotate-left a.jpg", "--date-source=exif rotate-left a.jpg"}) {
    TRun run = RunCli(bad);
    EXPECT_EQ(run.status, 2) << bad << ": " << run.output;
    EXPECT_NE(run.output.find("tarnwell-cli: "), std::string::npos) << bad;
  }
}

// The HEIF and AVIF codecs are a module loaded on first use: a copy of the program with the
// module missing or broken fails those files with the reason and still does the others.
TEST_F(Cli, AvifNeedsItsCodecModuleAndOtherFilesDoNot) {
  struct TCase {
    const char* Name;
    const char* Module;  // the module file's content; null: none
  };
  for (const TCase& c : {TCase{"missing", nullptr}, TCase{"broken", "not a library"}}) {
    SCOPED_TRACE(c.Name);
    const fs::path root = dir_ / c.Name;
    fs::create_directories(root / "bin");
    fs::copy_file(TW_CLI_PATH, root / "bin" / "tarnwell-cli");
    if (c.Module) {
      const fs::path folder = root / "bin" / TW_MODULE_DIR_FROM_BIN;
      fs::create_directories(folder);
      test::WriteFileBytes(folder / "tarnwell-heif-avif.so", c.Module);
    }
    const fs::path avif = root / "a.avif";
    SaveImageFile(test::MakeGradient(32, 16), avif, {});
    const fs::path photo = WriteJpeg(std::string(c.Name) + ".jpg", 32, 16);
    TRun run = RunCli("rotate-right " + Quote(avif) + " " + Quote(photo),
                      (root / "bin" / "tarnwell-cli").string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("AVIF support is not installed: "), std::string::npos) << run.output;
    EXPECT_EQ(Load(photo).Width(), 16);
    EXPECT_EQ(Load(avif).Width(), 32);
  }
  const fs::path avif = dir_ / "a.avif";
  SaveImageFile(test::MakeGradient(32, 16), avif, {});
  EXPECT_EQ(RunCli("rotate-right " + Quote(avif)).status, 0);
  EXPECT_EQ(Load(avif).Width(), 16);
}

TEST_F(Cli, QuickOperationRotatesInPlace) {
  fs::path photo = WriteJpeg("a.jpg", 32, 16);
  TRun run = RunCli("rotate-right " + Quote(photo));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Load(photo).Width(), 16);
}

// Rewritten in place, a photo keeps what the file was (the engine's tests go through
// every kept option): here an LZW TIFF with transparency.
TEST_F(Cli, QuickOperationKeepsTheFilesOptions) {
  const fs::path photo = dir_ / "a.tif";
  TImageBitmap image = test::MakeGradient(32, 16);
  image.Alpha().Row(0)[0] = 0;
  TIOParams io;
  io.TiffCompression = TTiffCompression::Lzw;
  io.WriteAlpha = true;
  SaveImageFile(image, photo, io);
  TRun run = RunCli("auto-contrast " + Quote(photo));
  EXPECT_EQ(run.status, 0) << run.output;
  TIOParams after;
  EXPECT_TRUE(LoadImageFile(photo, after).HasAlpha());
  EXPECT_EQ(after.TiffCompression, TTiffCompression::Lzw);
}

TEST_F(Cli, RealPhotoRotatesLosslesslyAndKeepsItsMetadata) {
  auto photos = test::SharedPhotosFolder();
  if (!photos) GTEST_SKIP() << "no shared photos";
  fs::path photo = dir_ / "Wood.jpg";
  fs::copy_file(*photos / "Wood.jpg", photo);
  fs::permissions(photo, fs::perms::owner_write,
                  fs::perm_options::add);  // the shared copy is read-only
  TImageBitmap original = Load(photo);
  TRun run = RunCli("rotate-left " + Quote(photo));
  ASSERT_EQ(run.status, 0) << run.output;
  TImageBitmap rotated = Load(photo);
  EXPECT_EQ(rotated.Width(), original.Height());
  EXPECT_EQ(rotated.Height(), original.Width());
  // Every entry travels but the thumbnail, whose pixels were not turned.
  auto keys = [](const fs::path& file) {
    std::vector<std::string> names;
    for (const auto& [key, value] : test::ReadBackMetadata(file))
      if (!key.starts_with("Exif.Thumbnail.")) names.push_back(key);
    return names;
  };
  EXPECT_EQ(keys(photo), keys(*photos / "Wood.jpg"));
}

TEST_F(Cli, StripGpsAndCaptureDateOptions) {
  TIOParams io;
  io.Metadata = test::CameraMetadata();
  const fs::path photo = dir_ / "camera.jpg";
  SaveImageFile(test::MakeGradient(16, 16), photo, io);
  TRun run = RunCli("--strip-gps --date-source=capture auto-level " + Quote(photo));
  ASSERT_EQ(run.status, 0) << run.output;
  const auto found = test::ReadBackMetadata(photo);
  EXPECT_EQ(found.count("Exif.Image.Make"), 1u);
  EXPECT_EQ(found.count("Exif.GPSInfo.GPSLatitude"), 0u);
  std::tm local{};
  const std::time_t written = std::chrono::system_clock::to_time_t(*GetCreationTime(photo));
  localtime_r(&written, &local);
  EXPECT_EQ(local.tm_year + 1900, 2024);  // the capture time, kept as the file's date
}

TEST_F(Cli, PresetWithOverridesAndErrorLinesInFileOrder) {
  TProcessor recipe;
  recipe.SetResize(20, 0, false, false);
  recipe.SaveFormat = 5;
  fs::path preset = dir_ / "small.bps";
  recipe.SavePreset(preset);
  std::string files;
  for (int i = 0; i < 6; ++i)
    files += " " + Quote(WriteJpeg("p" + std::to_string(i) + ".jpg", 40, 30));
  files += " " + Quote(dir_ / "missing1.jpg") + " " + Quote(dir_ / "missing2.jpg");
  TRun run = RunCli("--preset " + Quote(preset) + " --set PRM_Resize.Height=-1 --jobs 4" + files);
  EXPECT_EQ(run.status, 1);
  std::size_t first = run.output.find("Processing missing1.jpg : ");
  std::size_t second = run.output.find("Processing missing2.jpg : ");
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_LT(first, second);
  TIOParams io;
  TImageBitmap result = Load(dir_ / "p5.png", &io);
  EXPECT_EQ(io.FileType, TFileType::Png);
  EXPECT_EQ(result.Width(), 20);
  EXPECT_EQ(result.Height(), 15);
}

// A --set that names no declared key or gives a value the key does not take is a usage
// error naming what is valid; nothing is processed.
TEST_F(Cli, SetIsCheckedAgainstTheParameterTable) {
  fs::path photo = WriteJpeg("s.jpg", 32, 16);
  const std::string before = test::ReadFileBytes(photo);
  const std::string usage = "\nTry 'tarnwell-cli --help' for more information.\n";
  const std::vector<std::pair<std::string, std::string>> cases{
      {"PRM_Resize.Widht=10",
       "unknown key Widht in PRM_Resize (keys: Width, Height, KeepRatio, AutoCrop, Filter, "
       "FastDecode)"},
      {"PRM_Rsize.Width=10",
       "unknown section PRM_Rsize (sections: General, ImageProc, PRM_Rotate, PRM_BC, "
       "PRM_Color, PRM_Text, PRM_WaterMark, PRM_Resize, PRM_Canvas, PRM_Crop, PRM_Shadow, "
       "PRM_Filter, JPEGSettings, TIFSettings, BMPSettings, PNGSettings, PCXSettings, "
       "GIFSettings, WEBPSettings, AVIFSettings)"},
      {"PRM_Resize.Width=abc",
       "invalid value abc for PRM_Resize.Width (a whole number of at least -1)"},
      {"JPEGSettings.Quality=0",
       "invalid value 0 for JPEGSettings.Quality (a whole number from 1 to 100)"},
      {"PNGSettings.Filter=3",
       "invalid value 3 for PNGSettings.Filter (one of 0 = None, 1 = Sub, 2 = Paeth)"},
      {"General.Rename=true", "invalid value true for General.Rename (1 or 0)"},
      {"PRM_Rotate.HFlip=yes", "invalid value yes for PRM_Rotate.HFlip (True or False)"},
  };
  for (const auto& [setting, message] : cases) {
    TRun run = RunCli("rotate-right --set '" + setting + "' " + Quote(photo));
    EXPECT_EQ(run.status, 2) << setting;
    EXPECT_EQ(run.output, "tarnwell-cli: " + message + usage) << setting;
  }
  EXPECT_EQ(test::ReadFileBytes(photo), before);
}

TEST_F(Cli, SetChangesTheRecipeOfAQuickOperation) {
  fs::path photo = WriteJpeg("q.jpg", 32, 16);
  TRun run =
      RunCli("rotate-right --set general.saveformat=5 --set PRM_Rotate.HFlip=TRUE " + Quote(photo));
  ASSERT_EQ(run.status, 0) << run.output;
  TIOParams io;
  TImageBitmap result = Load(dir_ / "q.png", &io);
  EXPECT_EQ(io.FileType, TFileType::Png);
  EXPECT_EQ(result.Width(), 16);
  EXPECT_EQ(Load(photo).Width(), 32);  // the source stays as it was
}

// Without a terminal nobody can answer the question: a kept file is a failure unless
// --overwrite no asked for it; either way its line says so.
TEST_F(Cli, ExistingOutputIsSkippedWithALineAndReplacedOnlyWhenAsked) {
  const fs::path preset = BrighterAsBmpPreset();
  fs::path photo = WriteJpeg("o.jpg", 16, 16);
  test::WriteFileBytes(dir_ / "o.bmp", "keep me");
  const std::string skipped = "Processing o.jpg : skipped, " + (dir_ / "o.bmp").string() +
                              " exists (use --overwrite yes)\n";
  for (const auto& [overwrite, status] :
       std::vector<std::pair<std::string, int>>{{"", 1}, {"--overwrite no ", 0}}) {
    TRun run = RunCli(overwrite + "--preset " + Quote(preset) + " " + Quote(photo));
    EXPECT_EQ(run.status, status) << overwrite;
    EXPECT_EQ(run.output, skipped) << overwrite;
    EXPECT_EQ(test::ReadFileBytes(dir_ / "o.bmp"), "keep me") << overwrite;
  }
  TRun replace = RunCli("--overwrite yes --preset " + Quote(preset) + " " + Quote(photo));
  EXPECT_EQ(replace.status, 0);
  EXPECT_EQ(replace.output, "");
  TIOParams io;
  Load(dir_ / "o.bmp", &io);
  EXPECT_EQ(io.FileType, TFileType::Bmp);
}

// On a terminal a run ends with what it did, unless --quiet.
TEST_F(Cli, TerminalRunEndsWithASummaryUnlessQuiet) {
  const fs::path preset = BrighterAsBmpPreset();
  const std::string files = Quote(WriteJpeg("kept.jpg", 16, 16)) + " " +
                            Quote(WriteJpeg("new.jpg", 16, 16)) + " " + Quote(dir_ / "missing.jpg");
  test::WriteFileBytes(dir_ / "kept.bmp", "keep me");
  const std::string arguments = "--overwrite no --preset " + Quote(preset) + " " + files;
  std::optional<TRun> run = RunCliOnTerminal(arguments);
  if (!run) GTEST_SKIP() << "no pseudo-terminal to run on";
  EXPECT_EQ(run->status, 1);
  EXPECT_TRUE(run->output.find("1 written, 1 failed, 1 skipped in ") != std::string::npos)
      << run->output;
  fs::remove(dir_ / "new.bmp");
  TRun quiet = *RunCliOnTerminal("-q " + arguments);
  EXPECT_EQ(quiet.output.find(" written, "), std::string::npos) << quiet.output;
}

// Every file below the folder with its bytes: what a run that touches nothing keeps.
std::vector<std::pair<std::string, std::string>> Tree(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> tree;
  for (auto& entry : fs::recursive_directory_iterator(folder))
    tree.emplace_back(entry.path().string(),
                      entry.is_regular_file() ? test::ReadFileBytes(entry.path()) : "folder");
  std::ranges::sort(tree);
  return tree;
}

// -n says what each file would give, with the lines and exit status of the real run, and
// leaves every file and folder as it was.
TEST_F(Cli, DryRunSaysWhatWouldHappenAndTouchesNothing) {
  TProcessor recipe;
  recipe.SetResize(20, -1, false, false);
  recipe.SaveFormat = 5;
  recipe.OutFolder = "<SrcFolder>small";
  recipe.Rename = true;
  recipe.RenFilename = "/F_/W";
  recipe.OutputAction = OutputRename;
  fs::path preset = dir_ / "move.bps";
  recipe.SavePreset(preset);
  const std::string a = WriteJpeg("a.jpg", 40, 30).string();
  const std::string out = (dir_ / "small" / "a_20.png").string();
  const std::string options = "-n --preset " + Quote(preset) + " ";
  const auto before = Tree(dir_.Path());

  TRun fresh = RunCli(options + Quote(a) + " " + Quote(dir_ / "gone.jpg"));
  EXPECT_EQ(fresh.status, 1);
  EXPECT_EQ(fresh.output, a + ": would write " + out + " in a new folder and move " + a +
                              " to the trash\nProcessing gone.jpg : Cannot read " +
                              (dir_ / "gone.jpg").string() + ": No such file or directory\n");
  EXPECT_EQ(Tree(dir_.Path()), before);

  fs::create_directory(dir_ / "small");
  test::WriteFileBytes(out, "keep me");
  const auto existing = Tree(dir_.Path());
  const std::string kept = "Processing a.jpg : skipped, " + out + " exists (use --overwrite yes)\n";
  const std::vector<std::tuple<std::string, int, std::string>> cases{
      {"", 1, kept},
      {"--overwrite no ", 0, kept},
      {"--overwrite yes ", 0, a + ": would replace " + out + " and move " + a + " to the trash\n"},
  };
  for (const auto& [overwrite, status, output] : cases) {
    TRun run = RunCli(overwrite + options + Quote(a));
    EXPECT_EQ(run.status, status) << overwrite;
    EXPECT_EQ(run.output, output) << overwrite;
  }
  EXPECT_EQ(Tree(dir_.Path()), existing);
}

// Without --jobs, files run in parallel when no question can come up; files landing on
// one destination still run one after another in list order, the later one last.
TEST_F(Cli, FilesWithTheSameDestinationRunInListOrderByDefault) {
  TProcessor recipe;
  recipe.SetBC(10, 0);
  recipe.SaveFormat = 1;
  recipe.AskOverwrite = false;
  fs::create_directory(dir_ / "out");
  recipe.OutFolder = (dir_ / "out").string() + "/";
  fs::path preset = dir_ / "jpeg.bps";
  recipe.SavePreset(preset);
  fs::create_directory(dir_ / "second");
  std::string files;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "s" + std::to_string(i) + ".jpg";
    files += " " + Quote(WriteJpeg(name, 48, 8));
    fs::path later = dir_ / "second" / name;
    TIOParams io;
    SaveImageFile(test::MakeGradient(8 + i, 8), later, io);
    files += " " + Quote(later);
  }
  TRun run = RunCli("--preset " + Quote(preset) + files);
  ASSERT_EQ(run.status, 0) << run.output;
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Load(dir_ / "out" / ("s" + std::to_string(i) + ".jpg")).Width(), 8 + i);
}

TEST_F(Cli, RedEyeInsideTheSelectionOnly) {
  TImageBitmap image(20, 20, TPixelLayout::Rgb24);
  image.Fill(30, 30, 220);        // red everywhere
  image.Alpha().Row(19)[19] = 0;  // and one transparent corner
  fs::path path = dir_ / "eye.png";
  TIOParams io;
  io.WriteAlpha = true;
  SaveImageFile(image, path, io);
  TRun run = RunCli("redeye --select 5,5,9,9 " + Quote(path));
  EXPECT_EQ(run.status, 0) << run.output;
  TImageBitmap fixed = Load(path);
  EXPECT_LT(fixed.Row(7)[7 * 3 + 2], 220);  // inside the ellipse: less red
  EXPECT_EQ(fixed.Row(0)[0 + 2], 220);      // outside: unchanged
  ASSERT_TRUE(fixed.HasAlpha());            // the file's transparency is kept
  EXPECT_EQ(fixed.AlphaPlane()->Row(19)[19], 0);
  TRun bad = RunCli("redeye " + Quote(dir_ / "missing.png"));
  EXPECT_EQ(bad.status, 1);

  const std::string bytes = test::ReadFileBytes(path);
  TRun dry = RunCli("-n redeye " + Quote(path));
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.output, path.string() + ": would replace " + path.string() + "\n");
  EXPECT_EQ(test::ReadFileBytes(path), bytes);
}

// A camera's sideways photo (Orientation 6, red all over): --select names pixels of the
// photo as it stands upright, which is written upright with Orientation 1 and its own
// pixel size; with AutoOrient off the stored pixels are meant and keep their orientation.
TEST_F(Cli, RedEyeSelectsInTheUprightPhoto) {
  TImageBitmap upright(30, 20, TPixelLayout::Rgb24);
  upright.Fill(30, 30, 220);
  struct TCase {
    const char* Options;
    int Orientation, Width, Height;
  };
  for (const TCase& c : {TCase{"", 1, 30, 20}, TCase{"--set General.AutoOrient=0 ", 6, 20, 30}}) {
    SCOPED_TRACE(c.Options);
    const fs::path path = dir_ / "side.png";
    TIOParams io;
    io.Metadata = test::CameraMetadata(6);
    SaveImageFile(test::StoredAs(upright, 6), path, io);
    TRun run =
        RunCli(std::string(c.Options) + "--strip-gps redeye --select 2,2,8,8 " + Quote(path));
    ASSERT_EQ(run.status, 0) << run.output;

    TIOParams loaded;
    const TImageBitmap fixed = LoadImageFile(path, loaded);
    ASSERT_EQ(fixed.Width(), c.Width);
    ASSERT_EQ(fixed.Height(), c.Height);
    EXPECT_EQ(ReadOrientation(loaded.Metadata), c.Orientation);
    const TSelectionMask selected = TSelectionMask::Ellipse(2, 2, 8, 8);
    for (int y = 0; y < fixed.Height(); ++y)
      for (int x = 0; x < fixed.Width(); ++x)
        if (!selected.IsSelected(x, y)) {
          ASSERT_EQ(fixed.Row(y)[x * 3 + 2], 220) << x << "," << y;
        }
    EXPECT_LT(fixed.Row(5)[5 * 3 + 2], 220);
    const auto found = test::ReadBackMetadata(path);
    EXPECT_EQ(found.at("Exif.Photo.PixelXDimension"), std::to_string(c.Width));
    EXPECT_EQ(found.at("Exif.Image.Make"), "Tarnwell Test Camera");
    EXPECT_EQ(found.count("Exif.GPSInfo.GPSLatitude"), 0u);  // --strip-gps holds here too
  }
}

// A FIFO named like a photo is refused at once on both roads, instead of blocking the
// run forever while it waits for a writer.
TEST_F(Cli, FifoIsRefusedWithoutBlocking) {
  fs::path fifo = dir_ / "x.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const char* operation : {"rotate-right", "auto-level"}) {
    TRun run = RunCli(std::string(operation) + " " + Quote(fifo));
    EXPECT_EQ(run.status, 1) << operation;
    EXPECT_EQ(run.output,
              "Processing x.jpg : Cannot read " + fifo.string() + ": not a regular file\n")
        << operation;
  }
}

TEST_F(Cli, PresetThatCannotBeReadFailsWithItsReason) {
  fs::create_directory(dir_ / "folder.bps");
  fs::path photo = WriteJpeg("a.jpg", 16, 16);
  const std::string before = test::ReadFileBytes(photo);
  TRun run = RunCli("--preset " + Quote(dir_ / "folder.bps") + " " + Quote(photo));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "tarnwell-cli: Cannot read " + (dir_ / "folder.bps").string() + ": Is a directory\n");
  EXPECT_EQ(test::ReadFileBytes(photo), before);
}

class CliBatch : public Cli {
 protected:
  // count PNG photos big enough that a batch over them takes a while.
  std::vector<std::string> WritePhotos(int count, const std::string& ext, int w, int h) {
    std::vector<std::string> files;
    TImageBitmap image = test::MakeGradient(w, h);
    for (int i = 0; i < count; ++i) {
      fs::path path = dir_ / ("p" + std::to_string(i) + ext);
      TIOParams io;
      SaveImageFile(image, path, io);
      files.push_back(path.string());
    }
    return files;
  }
  void ExpectEveryPhotoLoads(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
      TIOParams io;
      EXPECT_NO_THROW(Load(file, &io)) << file;
    }
  }
};

// SIGTERM once stops at the next file boundary, twice at once; either way the run's
// temporary files are gone and every photo is whole. Two jobs: files run in parallel,
// and the batch lasts long enough to be interrupted on a fast machine.
TEST_F(CliBatch, InterruptionStopsCleanly) {
  std::vector<std::string> files = WritePhotos(80, ".png", 400, 300);
  std::vector<std::string> arguments = {"--jobs", "2", "auto-level"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  for (int signals : {1, 2}) {
    SCOPED_TRACE(signals);
    pid_t child = SpawnCli(arguments);
    WaitUntilReplaced(files[0]);
    for (int i = 0; i < signals; ++i) {
      ::kill(child, SIGTERM);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(Debris(dir_.Path()), std::vector<std::string>{});
    ExpectEveryPhotoLoads(files);
  }
}

// kill -9 leaves temporaries behind; the next run that writes there removes them.
TEST_F(CliBatch, RunAfterAKilledOneLeavesNoDebris) {
  std::vector<std::string> files = WritePhotos(80, ".png", 400, 300);
  std::vector<std::string> arguments = {"--jobs", "4", "auto-level"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  pid_t child = SpawnCli(arguments);
  WaitUntilReplaced(files[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // What a kill in the middle of a write leaves, whatever this one happened to leave.
  test::WriteFileBytes(dir_ / (TempNamePrefix(child) + "Xy12Zw"), "half a photo");
  ExpectEveryPhotoLoads(files);

  TRun again = RunCli("rotate-right " + Quote(files[0]));
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(Debris(dir_.Path()), std::vector<std::string>{});
  ExpectEveryPhotoLoads(files);
}

// Two runs turning the same photos at once: each photo is turned twice, none lost a turn.
TEST_F(CliBatch, ConcurrentRunsBothApplyTheirOperation) {
  std::vector<std::string> files = WritePhotos(30, ".jpg", 48, 32);
  fs::path reference = dir_ / "reference.jpg";
  fs::copy_file(files[0], reference);
  ASSERT_EQ(RunCli("rotate-180 " + Quote(reference)).status, 0);
  std::string list;
  for (const std::string& file : files) list += " " + Quote(file);
  TRun first, second;
  std::thread other([&] { first = RunCli("--jobs 3 rotate-right" + list); });
  second = RunCli("--jobs 3 rotate-right" + list);
  other.join();
  EXPECT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(second.status, 0) << second.output;
  const TImageBitmap expected = Load(reference);
  for (const std::string& file : files) EXPECT_TRUE(Load(file).SameContent(expected)) << file;
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Each spelling of the same run: option values attached or apart, bundled short options,
// options after the files, "--" before a file whose name starts with a dash.
TEST_F(Cli, OptionFormsFollowGetoptConventions) {
  TProcessor recipe;
  recipe.SetResize(8, 0, false, false);
  recipe.SaveFormat = 5;
  recipe.AskOverwrite = false;
  fs::path preset = dir_ / "p.bps";
  recipe.SavePreset(preset);
  const fs::path photo = WriteJpeg("-dash.jpg", 16, 16);
  const std::string folder = Quote(dir_.Path());
  for (const std::string& options :
       {"--jobs=2 --preset=" + Quote(preset), "-j2 --preset " + Quote(preset),
        "-qj 2 --preset " + Quote(preset), "--preset " + Quote(preset) + " -q"}) {
    fs::remove(dir_ / "-dash.png");
    TRun run = RunCli(options + " -- " + Quote(photo));
    EXPECT_EQ(run.status, 0) << options << ": " << run.output;
    EXPECT_EQ(Load(dir_ / "-dash.png").Width(), 8) << options;
  }
  EXPECT_EQ(RunCli("-x rotate-left " + folder).output,
            "tarnwell-cli: unknown option -x\nTry 'tarnwell-cli --help' for more information.\n");
  EXPECT_NE(RunCli("rotate-left --jobs").output.find("--jobs needs a value"), std::string::npos);
}

TEST_F(Cli, FoldersNeedRecursiveAndGiveTheirPhotosInPathOrder) {
  fs::create_directories(dir_ / "in" / "b");
  fs::create_directories(dir_ / "elsewhere");
  WriteJpeg("in/b/2.jpg", 8, 4);
  WriteJpeg("in/a.jpg", 8, 4);
  WriteJpeg("elsewhere/linked.jpg", 8, 4);
  test::WriteFileBytes(dir_ / "in" / "notes.txt", "not a photo");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "in/link");

  TRun flat = RunCli("rotate-right " + Quote(dir_ / "in"));
  EXPECT_EQ(flat.status, 1);
  EXPECT_NE(flat.output.find("is a folder (use -r to process the photos in it)"), std::string::npos)
      << flat.output;

  TRun deep = RunCli("-r rotate-right " + Quote(dir_ / "in"));
  EXPECT_EQ(deep.status, 0) << deep.output;
  EXPECT_EQ(Load(dir_ / "in" / "a.jpg").Width(), 4);
  EXPECT_EQ(Load(dir_ / "in" / "b" / "2.jpg").Width(), 4);
  EXPECT_EQ(Load(dir_ / "elsewhere" / "linked.jpg").Width(), 8) << "a linked folder was entered";
  EXPECT_EQ(test::ReadFileBytes(dir_ / "in" / "notes.txt"), "not a photo");

  fs::create_directory(dir_ / "empty");
  EXPECT_NE(RunCli("-r rotate-right " + Quote(dir_ / "empty")).output.find("no photos in it"),
            std::string::npos);
}

// The walk meets a folder's photos where the folder's name sorts among its siblings, and
// picks every format the loader reads (a read-only one too); the error lines of these
// undecodable files show the order.
TEST_F(Cli, RecursiveWalkIsDepthFirstByNameOverEveryReadFormat) {
  fs::create_directories(dir_ / "in" / "b");
  for (const char* name : {"b0.jpg", "b.jpg", "b/2.jpg", "c.jp2", "A.PNG", "skip.txt"})
    test::WriteFileBytes(dir_ / "in" / name, "not decodable");
  TRun run = RunCli("-r auto-level " + Quote(dir_ / "in"));
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> names;
  for (std::size_t at = 0; (at = run.output.find("Processing ", at)) != std::string::npos;) {
    at += std::string("Processing ").size();
    names.push_back(run.output.substr(at, run.output.find_first_of(" :", at) - at));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.PNG", "2.jpg", "b.jpg", "b0.jpg", "c.jp2"}))
      << run.output;
}

// The reference in the docs is the one the program prints, so it cannot drift from the
// parameter table.
TEST(CliDocs, PresetReferenceInTheDocsMatchesTheTable) {
  const fs::path docs = fs::path(TW_SOURCE_DIR) / "docs";
  const std::string markdown = test::ReadFileBytes(docs / "presets.md");
  const std::string marker = "Do not edit it by hand. -->\n\n";
  ASSERT_NE(markdown.find(marker), std::string::npos);
  EXPECT_EQ(markdown.substr(markdown.find(marker) + marker.size()), RunCli("--keys").output)
      << "run: tarnwell-cli --keys, and put its output at the end of docs/presets.md";

  const std::string man = test::ReadFileBytes(docs / "tarnwell-cli.1");
  const std::string begin = ".\\\" keys begin\n", end = ".\\\" keys end\n";
  const std::size_t from = man.find(begin) + begin.size();
  ASSERT_NE(man.find(begin), std::string::npos);
  EXPECT_EQ(man.substr(from, man.find(end) - from), RunCli("--keys=man").output)
      << "put the output of tarnwell-cli --keys=man between the keys markers of the man page";
}

}  // namespace
}  // namespace tw
