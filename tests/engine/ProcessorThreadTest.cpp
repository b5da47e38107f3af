#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "engine/Processor.h"
#include "engine/ProcessorThread.h"
#include "imageio/ImageLoader.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

// A GUI thread of its own that runs posted work in order, like an event loop. A hook
// runs on it after every call, so a test can act "between two steps" of a worker.
class TFakeGui : public IGuiThread {
 public:
  TFakeGui() : thread_([this] { Loop(); }) {}
  ~TFakeGui() override {
    Post([this] { stopping_ = true; });
    thread_.join();
  }
  void RunAndWait(const std::function<void()>& work) override {
    std::promise<void> done;
    Post([&] {
      work();
      if (afterCall_) afterCall_();
      done.set_value();
    });
    done.get_future().wait();
  }
  // Runs f on the GUI thread (for touching the bar and the list from the test).
  void Sync(const std::function<void()>& f) { RunAndWait(f); }
  void SetAfterCall(std::function<void()> hook) {
    Sync([&] { afterCall_ = std::move(hook); });
  }
  std::thread::id Id() const { return thread_.get_id(); }

 private:
  void Post(std::function<void()> f) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(f));
    }
    ready_.notify_one();
  }
  void Loop() {
    while (!stopping_) {
      std::function<void()> f;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty(); });
        f = std::move(queue_.front());
        queue_.pop_front();
      }
      f();
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::function<void()> afterCall_;
  bool stopping_ = false;
  std::thread thread_;
};

struct TFakeBar : IProgressBar {
  int position = 0, max = 0, tag = 0;
  bool visible = false;
  int Position() const override { return position; }
  void SetPosition(int p) override { position = p; }
  int Max() const override { return max; }
  void SetMax(int m) override { max = m; }
  void SetVisible(bool v) override { visible = v; }
  int Tag() const override { return tag; }
};

struct TFakeList : IErrorList {
  std::vector<std::string> lines;
  int clears = 0;
  void Clear() override {
    lines.clear();
    ++clears;
  }
  void Append(const std::vector<std::string>& more) override {
    lines.insert(lines.end(), more.begin(), more.end());
  }
};

// Files that fail at once with a known line: an extension no saver writes.
std::vector<std::string> FailingFiles(int count, const std::string& prefix) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i)
    files.push_back("/nowhere/" + prefix + std::to_string(i) + ".xyz");
  return files;
}

class TFinished {
 public:
  std::function<void()> Callback() {
    return [this] { done_.set_value(); };
  }
  void Wait() { ASSERT_EQ(future_.wait_for(std::chrono::seconds(20)), std::future_status::ready); }

 private:
  std::promise<void> done_;
  std::future<void> future_ = done_.get_future();
};

TEST(ProcessorThread, SecondDropOnBusyBarExtendsMaxAndKeepsErrorList) {
  TFakeGui gui;
  TFakeBar bar;
  TFakeList list;
  list.lines = {"old line"};
  std::promise<void> reached, release;
  std::shared_future<void> released = release.get_future().share();
  bool held = false;
  // Hold the GUI thread after the first worker's first step, so the bar is busy when
  // the second drop comes.
  gui.SetAfterCall([&] {
    if (bar.position == 1 && !held) {
      held = true;
      reached.set_value();
      released.wait();
    }
  });
  TFinished first, second;
  gui.Sync([&] {
    TProcessorThread::Start("", FailingFiles(5, "a"), std::make_unique<TProcessor>(), &bar, &list,
                            gui, first.Callback());
    EXPECT_TRUE(bar.visible);
    EXPECT_EQ(bar.max, 5);
    EXPECT_TRUE(list.lines.empty());
  });
  reached.get_future().wait();
  // The GUI thread is held in the hook; the test stands in for it for the second drop.
  TProcessorThread::Start("", FailingFiles(3, "b"), std::make_unique<TProcessor>(), &bar, &list,
                          gui, second.Callback());
  EXPECT_EQ(bar.max, 8);
  EXPECT_EQ(list.clears, 1);
  release.set_value();
  first.Wait();
  second.Wait();
  gui.Sync([&] {
    EXPECT_EQ(list.lines.size(), 8u);
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(bar.position, 0);
  });
}

TEST(ProcessorThread, ClickOnBarStopsAtTheNextStepAndResetsTheBar) {
  TFakeGui gui;
  TFakeBar bar;
  TFakeList list;
  // The click arrives while the third file is processed, after its step.
  gui.SetAfterCall([&] {
    if (bar.position == 3) bar.tag = 1;
  });
  TFinished finished;
  gui.Sync([&] {
    TProcessorThread::Start("", FailingFiles(5, "c"), std::make_unique<TProcessor>(), &bar, &list,
                            gui, finished.Callback());
  });
  finished.Wait();
  gui.Sync([&] {
    EXPECT_EQ(list.lines.size(), 3u);
    EXPECT_EQ(list.lines[0], "Processing c0.xyz: Unknown image format .xyz");
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(bar.position, 0);
  });
}

TEST(ProcessorThread, WithoutBarOrListRunsToTheEndFromAMissingPreset) {
  TFakeGui gui;
  TFinished finished;
  gui.Sync([&] {
    TProcessorThread::Start("/nowhere/missing.bps", FailingFiles(4, "d"), nullptr, nullptr, nullptr,
                            gui, finished.Callback());
  });
  finished.Wait();
}

TEST(ProcessorThread, OverwriteQuestionRunsOnGuiThreadAndNoToAllSkipsTheRest) {
  test::TTempDir dir;
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) {
    auto path = dir / ("p" + std::to_string(i) + ".png");
    TIOParams io;
    SaveImageFile(test::MakeGradient(8, 8), path, io);
    files.push_back(path.string());
  }
  TFakeGui gui;
  TFakeBar bar;
  TFakeList list;
  auto processor = std::make_unique<TProcessor>();
  processor->SetBC(10, 0);  // full road, writes in place: every destination exists
  int asked = 0;
  bool onGui = true;
  processor->OverwriteQuestion.Ask = [&](const std::string& question) {
    ++asked;
    onGui = onGui && std::this_thread::get_id() == gui.Id();
    EXPECT_NE(question.find("already exists. Do you want to replace it?"), std::string::npos);
    return asked == 2 ? TOverwriteAnswer::NoToAll : TOverwriteAnswer::Yes;
  };
  std::string before = test::ReadFileBytes(files[1]);
  TFinished finished;
  gui.Sync([&] {
    TProcessorThread::Start("", files, std::move(processor), &bar, &list, gui, finished.Callback());
  });
  finished.Wait();
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(onGui);
  EXPECT_EQ(test::ReadFileBytes(files[1]), before);
  gui.Sync([&] {
    EXPECT_TRUE(list.lines.empty());
    EXPECT_EQ(bar.position, 0);  // every file still stepped the bar, which then reset
  });
}

}  // namespace
}  // namespace tw
