// The batch worker over a GUI call queue served by the test's own thread, which stands in
// for the GUI thread: nothing runs "on the GUI" unless the test serves the queue, so the
// cases can act exactly between two steps of a worker.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/Batches.h"
#include "engine/GuiCallQueue.h"
#include "engine/Processor.h"
#include "engine/ProcessorThread.h"
#include "imageio/ImageLoader.h"
#include "tests/support/BatchFakes.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using namespace std::chrono_literals;

using test::TFakeBar;
using test::TFakeList;

// Files that fail at once with a known line: an extension no saver writes.
std::vector<std::string> FailingFiles(int count, const std::string& prefix) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i)
    files.push_back("/nowhere/" + prefix + std::to_string(i) + ".xyz");
  return files;
}

// Small PNG files: a BC processor writes them in place, so every destination exists.
std::vector<std::string> ExistingPngs(const test::TTempDir& dir, int count) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    auto path = dir / ("p" + std::to_string(i) + ".png");
    TIOParams io;
    SaveImageFile(test::MakeGradient(8, 8), path, io);
    files.push_back(path.string());
  }
  return files;
}

class ProcessorThread : public testing::Test {
 protected:
  // The GUI's own overwrite question, for processors that bring none.
  std::function<TOverwriteAnswer(const std::string&)> guiAsk = [](const std::string&) {
    return TOverwriteAnswer::No;
  };
  TGuiCallQueue gui{nullptr, [this](const std::string& q) { return guiAsk(q); }};
  TBatches batches{gui};
  TFakeBar bar;
  TFakeList list;
  const void* box = &bar;

  void Start(std::vector<std::string> files, std::unique_ptr<TProcessor> processor,
             TProcessorThread::TFinished finished = nullptr) {
    batches.Start(box, "", std::move(files), std::move(processor), &bar, &list,
                  std::move(finished));
  }
  void ServeUntil(const std::function<bool()>& done) { ASSERT_TRUE(gui.ServeUntil(done, 20s)); }
  void WaitAll() { ASSERT_TRUE(batches.Wait(nullptr, 20s)); }
};

// The second drop comes before the first batch's first step: a shown bar is busy even at
// position 0.
TEST_F(ProcessorThread, SecondDropOnBusyBarExtendsMaxAndKeepsErrorList) {
  list.lines = {"old line"};
  Start(FailingFiles(5, "a"), std::make_unique<TProcessor>());
  EXPECT_TRUE(bar.visible);
  EXPECT_EQ(bar.max, 5);
  EXPECT_TRUE(list.lines.empty());
  Start(FailingFiles(3, "b"), std::make_unique<TProcessor>());
  EXPECT_EQ(bar.max, 8);
  EXPECT_EQ(list.clears, 1);
  EXPECT_EQ(batches.Running(box), 2);
  WaitAll();
  EXPECT_EQ(list.lines.size(), 8u);
  EXPECT_FALSE(bar.visible);
  EXPECT_EQ(bar.position, 0);
}

TEST_F(ProcessorThread, ClickOnBarStopsAtTheNextStepAndResetsTheBar) {
  TBatchResult result;
  Start(FailingFiles(5, "c"), std::make_unique<TProcessor>(),
        [&](const TBatchResult& r) { result = r; });
  // The click arrives while the third file is processed, after its step.
  ServeUntil([&] { return bar.position == 3; });
  bar.tag = 1;
  WaitAll();
  ASSERT_EQ(list.lines.size(), 3u);
  EXPECT_EQ(list.lines[0], "Processing c0.xyz: Unknown image format .xyz");
  EXPECT_FALSE(bar.visible);
  EXPECT_EQ(bar.position, 0);
  EXPECT_TRUE(result.Cancelled);
  EXPECT_EQ(result.Files, 5);
  EXPECT_EQ(result.Errors, list.lines);
}

TEST_F(ProcessorThread, WithoutBarOrListRunsToTheEndFromAMissingPreset) {
  TBatchResult result;
  batches.Start(nullptr, "/nowhere/missing.bps", FailingFiles(4, "d"), nullptr, nullptr, nullptr,
                [&](const TBatchResult& r) { result = r; });
  WaitAll();
  EXPECT_EQ(result.Errors.size(), 4u);
  EXPECT_FALSE(result.Cancelled);
}

// A recipe that exists but cannot be read is not run as an empty one.
TEST_F(ProcessorThread, UnreadablePresetFailsTheBatchWithOneLine) {
  test::TTempDir dir;
  std::filesystem::create_directory(dir / "box3.bps");
  TBatchResult result;
  batches.Start(box, (dir / "box3.bps").string(), FailingFiles(3, "f"), nullptr, &bar, &list,
                [&](const TBatchResult& r) { result = r; });
  WaitAll();
  EXPECT_EQ(list.lines, std::vector<std::string>{"Cannot read " + (dir / "box3.bps").string() +
                                                 ": Is a directory"});
  EXPECT_EQ(result.Errors, list.lines);
  EXPECT_FALSE(bar.visible);
  EXPECT_EQ(bar.position, 0);
}

TEST_F(ProcessorThread, OnlyTheOverwriteQuestionRunsOnTheGuiThreadAndNoToAllSkipsTheRest) {
  test::TTempDir dir;
  std::vector<std::string> files = ExistingPngs(dir, 4);
  auto processor = std::make_unique<TProcessor>();
  processor->SetBC(10, 0);
  const std::thread::id guiId = std::this_thread::get_id();
  int asked = 0;
  bool onGui = true;
  processor->OverwriteQuestion.Ask = [&](const std::string& question) {
    ++asked;
    onGui = onGui && std::this_thread::get_id() == guiId;
    EXPECT_NE(question.find("already exists. Do you want to replace it?"), std::string::npos);
    return asked == 2 ? TOverwriteAnswer::NoToAll : TOverwriteAnswer::Yes;
  };
  const std::string before = test::ReadFileBytes(files[1]);
  Start(files, std::move(processor));
  WaitAll();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(onGui);
  EXPECT_NE(test::ReadFileBytes(files[0]), test::ReadFileBytes(dir / "p3.png"));
  EXPECT_EQ(test::ReadFileBytes(files[1]), before);
  EXPECT_TRUE(list.lines.empty());
  EXPECT_EQ(bar.position, 0);  // every file still stepped the bar, which then reset
}

TEST_F(ProcessorThread, TheGuisQuestionServesAPresetProcessorAndYesToAllStopsAsking) {
  test::TTempDir dir;
  auto processor = std::make_unique<TProcessor>();
  processor->SetBC(10, 0);
  int asked = 0;
  guiAsk = [&](const std::string&) {
    ++asked;
    return TOverwriteAnswer::YesToAll;
  };
  Start(ExistingPngs(dir, 3), std::move(processor));
  WaitAll();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(list.lines.empty());
}

}  // namespace
}  // namespace tw
