#pragma once
// Ctrl-C and SIGTERM. The first one asks the run to stop at the next file boundary: the
// files in progress are finished (or left as they were), nothing is cut half-way. A
// second one ends the program at once, after removing its temporary files and folders.
namespace tw::cli {

// Blocks the two signals in the calling thread and in every thread started from it
// later, and starts the thread that waits for them. Call first thing in main.
void WatchInterruptions();

// Whether a first signal came; the signal's number when it did, else 0.
int InterruptionSignal();

}  // namespace tw::cli
