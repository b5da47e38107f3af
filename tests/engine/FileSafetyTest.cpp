// The pipeline never loses or damages a photo: identity instead of spelling, the overwrite
// question on both roads, read-only files, symbolic links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "engine/Processor.h"
#include "imageio/ImageLoader.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

TImageBitmap Load(const fs::path& path) {
  TIOParams io;
  return LoadImageFile(path, io);
}

// Every entry below folder, links included, as relative names in order.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(entry.path().lexically_relative(folder).string());
  std::ranges::sort(names);
  return names;
}

// One photo per road: a JPEG turned by the lossless road, a PNG by the full road.
struct TRoad {
  const char* name;
  const char* file;
};
constexpr TRoad Roads[] = {{"Lossless", "a.jpg"}, {"Full", "a.png"}};

class FileSafety : public testing::TestWithParam<TRoad> {
 protected:
  // A 48 x 32 photo (whole JPEG blocks, so turning it loses nothing) at name.
  fs::path WritePhoto(const std::string& name) {
    fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    TIOParams io;
    SaveImageFile(test::MakeGradient(48, 32), path, io);
    return path;
  }
  static bool Turned(const fs::path& path) {
    TImageBitmap image = Load(path);
    return image.Width() == 32 && image.Height() == 48;
  }
  test::TTempDir dir_;
  TProcessor processor_;
};

// Move with the result under another spelling of the source's own path: the source is
// the result, replaced in place and never deleted.
TEST_P(FileSafety, MoveOntoTheSourceUnderAnotherSpellingKeepsIt) {
  fs::path photo = WritePhoto(std::string("photos/") + GetParam().file);
  fs::create_directory_symlink(dir_ / "photos", dir_ / "link");
  for (std::string outFolder : {(dir_ / "photos" / ".").string(), (dir_ / "link").string(),
                                (dir_ / "photos" / ".." / "photos").string()}) {
    SCOPED_TRACE(outFolder);
    TProcessor processor;
    processor.SetRotate(180);
    processor.OutFolder = outFolder;
    processor.OutputAction = OutputRename;
    processor.DeleteSources = true;  // no trash: a removed source would be gone from here
    processor.ProcessFile(photo.string());
    EXPECT_EQ(processor.Errors, std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(photo));
    EXPECT_EQ(Load(photo).Width(), 48);
  }
  EXPECT_EQ(Entries(dir_ / "photos"), std::vector<std::string>{GetParam().file});
}

TEST_P(FileSafety, ExistingDestinationIsReplacedOnlyWhenTheQuestionSaysSo) {
  fs::path photo = WritePhoto(GetParam().file);
  fs::path result = WritePhoto(std::string("out/") + GetParam().file);
  const std::string before = test::ReadFileBytes(result);
  processor_.SetRotate(90);
  processor_.OutFolder = "<SrcFolder>out";
  processor_.AskOverwrite = true;
  std::vector<std::string> questions;
  TOverwriteAnswer answer = TOverwriteAnswer::No;
  processor_.OverwriteQuestion.Ask = [&](const std::string& q) {
    questions.push_back(q);
    return answer;
  };
  processor_.ProcessFile(photo.string());
  EXPECT_EQ(questions, std::vector<std::string>{"File " + result.string() +
                                                " already exists. Do you want to replace it?"});
  EXPECT_EQ(test::ReadFileBytes(result), before);
  answer = TOverwriteAnswer::Yes;
  processor_.ProcessFile(photo.string());
  EXPECT_TRUE(Turned(result));
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{});
}

TEST_P(FileSafety, ReadOnlyPhotoIsReportedAndNotReplaced) {
  fs::path photo = WritePhoto(GetParam().file);
  ::chmod(photo.c_str(), 0444);
  const std::string before = test::ReadFileBytes(photo);
  processor_.SetRotate(90);
  processor_.ProcessFile(photo.string());
  const std::string name = GetParam().file;
  EXPECT_EQ(processor_.Errors,
            std::vector<std::string>{"Processing " + name + " : " + name + " is read-only"});
  EXPECT_EQ(test::ReadFileBytes(photo), before);
  EXPECT_EQ(fs::status(photo).permissions() & fs::perms::all, fs::perms(0444));
  EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{name});
}

// The link stays a link, the photo it points to is turned in its own folder.
TEST_P(FileSafety, SymlinkedPhotoIsReplacedWhereItReallyIs) {
  fs::path photo = WritePhoto(std::string("real/") + GetParam().file);
  fs::create_directory(dir_ / "links");
  fs::path link = dir_ / "links" / GetParam().file;
  fs::create_symlink(fs::path("..") / "real" / GetParam().file, link);
  processor_.SetRotate(90);
  processor_.ProcessFile(link.string());
  EXPECT_EQ(processor_.Errors, std::vector<std::string>{});
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(Turned(photo));
  const std::string name = GetParam().file;
  EXPECT_EQ(Entries(dir_.Path()),
            (std::vector<std::string>{"links", "links/" + name, "real", "real/" + name}));
}

INSTANTIATE_TEST_SUITE_P(Roads, FileSafety, testing::ValuesIn(Roads),
                         [](const auto& info) { return info.param.name; });

// On Linux IMG.JPG and IMG.jpg are two files: a Move between them removes the source.
TEST(FileSafetyMove, CaseOnlyRenameIsAnotherFile) {
  test::TTempDir dir;
  fs::path photo = dir / "IMG.JPG";
  TIOParams io;
  SaveImageFile(test::MakeGradient(48, 32), photo, io);
  TProcessor processor;
  processor.SetAutoLevel();
  processor.SaveFormat = 1;  // ".jpg"
  processor.OutputAction = OutputRename;
  processor.DeleteSources = true;
  processor.ProcessFile(photo.string());
  EXPECT_EQ(processor.Errors, std::vector<std::string>{});
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"IMG.jpg"});
}

// A 48 x 32 JPEG whose frame header claims 30000 x 30000 pixels: 2.7 GB as a bitmap.
std::string ForgedJpeg(const fs::path& path) {
  TIOParams io;
  SaveImageFile(test::MakeGradient(48, 32), path, io);
  std::string file = test::ReadFileBytes(path);
  std::size_t frame = file.find("\xFF\xC0");
  file[frame + 5] = file[frame + 7] = '\x75';  // 0x7530 = 30000
  file[frame + 6] = file[frame + 8] = '\x30';
  test::WriteFileBytes(path, file);
  return file;
}

// Under a 2 GB address space the budget is 1 GB: the file is refused for it, on both
// roads, before anything big is allocated, and stays as it was.
TEST(FileSafetyMemory, ForgedHeaderIsRefusedForTheMemoryLimit) {
  test::TTempDir dir;
  const fs::path path = dir / "forged.jpg";
  const std::string forged = ForgedJpeg(path);
  for (bool lossless : {true, false}) {
    std::string line = test::RunInChildWithAddressLimit(
        [&] {
          TProcessor processor;
          if (lossless)
            processor.SetRotate(90);
          else
            processor.SetAutoLevel();
          processor.ProcessFile(path.string());
          return processor.Errors.empty() ? std::string("no error") : processor.Errors[0];
        },
        std::uint64_t{2} << 30);
    EXPECT_NE(line.find("Processing forged.jpg : Image is too large for the memory limit (30000 x "
                        "30000 pixels need "),
              std::string::npos)
        << line;
    EXPECT_EQ(test::ReadFileBytes(path), forged);
  }
}

}  // namespace
}  // namespace tw
