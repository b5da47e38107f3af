// Owned batches: the GUI call queue, cancelling and waiting per owner, and the counts the
// panel shows. The test's thread is the GUI thread; it serves the queue only when a case
// says so.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/Batches.h"
#include "engine/GuiCallQueue.h"
#include "engine/Processor.h"
#include "imageio/ImageLoader.h"
#include "platform/Error.h"
#include "tests/support/BatchFakes.h"
#include "tests/support/TestSupport.h"

namespace tw {
namespace {

using namespace std::chrono_literals;

// Repeats one missing path, so every file is expected to fail and the length of a batch's Errors
// shows how far it got.
std::vector<std::string> FailingFiles(int count) {
  return std::vector<std::string>(static_cast<std::size_t>(count), "/nowhere/x.xyz");
}

TEST(GuiCallQueue, RunsCallsInOrderOnTheGuiThreadAndCarriesExceptionsBack) {
  std::atomic<int> wakes = 0;
  TGuiCallQueue gui([&] { ++wakes; });
  std::vector<int> order;
  std::atomic<bool> threw = false;
  std::thread worker([&] {
    gui.RunAndWait([&] { order.push_back(1); });
    gui.Post([&] { order.push_back(2); });
    // Nobody waits for a posted call, so its exception has no caller to return to; the queue must
    // survive it and go on to the next call.
    gui.Post([] { throw std::runtime_error("dropped"); });
    try {
      gui.RunAndWait([] { throw std::runtime_error("back to the worker"); });
    } catch (const TError& e) {
      threw = std::string(e.what()) == "back to the worker";
    }
    gui.RunAndWait([&] { order.push_back(3); });
  });
  // The served calls alone fill order, on this thread, so it needs no lock. The worker must be
  // joined before threw is read.
  ASSERT_TRUE(gui.ServeUntil([&] { return order.size() == 3; }, 20s));
  worker.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(threw);
  // One wake per queued call: three RunAndWait that push or throw, and two Post.
  EXPECT_EQ(wakes, 5);
  // On the GUI thread itself a call runs at once.
  bool ran = false;
  // Queuing this call would hang, since the only thread that serves the queue would be waiting for
  // it.
  gui.RunAndWait([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(gui.ServeUntil([] { return false; }, 10ms));
}

TEST(Batches, CancellingOneOwnerStopsItsBatchesAtTheNextFileAndLeavesTheOthers) {
  TGuiCallQueue gui(nullptr);
  TBatches batches(gui);
  test::TFakeBar barA, barB;
  int boxA = 0, boxB = 0;
  std::vector<TBatchResult> finishedA;
  const auto keepA = [&](const TBatchResult& r) { finishedA.push_back(r); };
  batches.Start(&boxA, "", FailingFiles(50), std::make_unique<TProcessor>(), &barA, nullptr, keepA);
  batches.Start(&boxA, "", FailingFiles(50), std::make_unique<TProcessor>(), &barA, nullptr, keepA);
  batches.Start(&boxB, "", FailingFiles(5), std::make_unique<TProcessor>(), &barB, nullptr);
  EXPECT_EQ(batches.Running(&boxA), 2);
  EXPECT_EQ(batches.Running(), 3);
  // Both batches of boxA share barA, so their totals add up: 50 + 50. The queue has not been
  // served yet, so Start itself sets this.
  EXPECT_EQ(barA.max, 100);
  // Lets some files pass first, so that the cancel hits batches already under way.
  ASSERT_TRUE(gui.ServeUntil([&] { return barA.position >= 2; }, 20s));
  batches.Cancel(&boxA);
  ASSERT_TRUE(batches.Wait(&boxA, 20s));
  EXPECT_EQ(batches.Running(&boxA), 0);
  ASSERT_EQ(finishedA.size(), 2u);
  for (const TBatchResult& r : finishedA) {
    EXPECT_TRUE(r.Cancelled);
    // Each file adds an error, so fewer than 50 proves the batch stopped early.
    EXPECT_LT(r.Errors.size(), 50u);
  }
  EXPECT_EQ(barA.position, 0);
  // A null owner waits for the batches of every owner, here the one of boxB.
  ASSERT_TRUE(batches.Wait(nullptr, 20s));
  EXPECT_EQ(batches.Running(), 0);
}

TEST(Batches, ACancelledBatchAnswersItsPendingQuestionNoAndKeepsTheFile) {
  test::TTempDir dir;
  const auto path = dir / "keep.png";
  TIOParams io;
  SaveImageFile(test::MakeGradient(8, 8), path, io);
  const std::string before = test::ReadFileBytes(path);
  std::atomic<int> queued = 0;
  TGuiCallQueue gui([&] { ++queued; });
  TBatches batches(gui);
  auto processor = std::make_unique<TProcessor>();
  // A real change of brightness, so that a save would alter the bytes compared at the end.
  processor->SetBC(30, 0);
  int asked = 0;
  processor->OverwriteQuestion.Ask = [&](const std::string&) {
    ++asked;
    return TOverwriteAnswer::Yes;
  };
  int box = 0;
  batches.Start(&box, "", {path.string(), path.string()}, std::move(processor), nullptr, nullptr);
  // Without a bar the worker's first GUI call is the question of its first file.
  for (int i = 0; i < 2000 && queued == 0; ++i) std::this_thread::sleep_for(10ms);
  // The worker is now blocked on its question, because this thread has not served the queue. Ask
  // would say Yes, so only the cancel can protect the file.
  ASSERT_EQ(queued, 1);
  batches.Cancel(&box);
  ASSERT_TRUE(batches.Wait(&box, 20s));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(test::ReadFileBytes(path), before);
}

TEST(Batches, DestroyingTheBatchesCancelsAndJoinsEveryWorker) {
  TGuiCallQueue gui(nullptr);
  test::TFakeBar bar;
  int finished = 0;
  {
    // The inner scope ends with workers still busy. The bar, counter and queue are declared
    // outside it because the destructor still reports to them.
    TBatches batches(gui);
    for (int i = 0; i < 3; ++i)
      batches.Start(&bar, "", FailingFiles(1000), std::make_unique<TProcessor>(), &bar, nullptr,
                    [&](const TBatchResult&) { ++finished; });
  }
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(bar.position, 0);
}

}  // namespace
}  // namespace tw
