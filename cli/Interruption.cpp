#include "cli/Interruption.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/TempFiles.h"

namespace tw::cli {

namespace {

std::atomic<int> firstSignal{0};

// The signals arrive here only, as every other thread has them blocked, so the work
// done for them need not be async-signal-safe.
void WaitForSignals(sigset_t signals) {
  for (;;) {
    int signal = 0;
    if (::sigwait(&signals, &signal) != 0) continue;
    if (firstSignal.exchange(signal) == 0) {
      std::fputs(
          "\ntarnwell-cli: stopping after the files in progress (once more to stop at once)\n",
          stderr);
      continue;
    }
    RemoveLiveTemporaries();
    ::_exit(128 + signal);
  }
}

}  // namespace

void WatchInterruptions() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(WaitForSignals, signals).detach();
}

int InterruptionSignal() {
  return firstSignal.load();
}

}  // namespace tw::cli
