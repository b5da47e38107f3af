#pragma once
// How much memory one image may take while it is decoded and processed. Decoders check
// what a file's header asks for against it before they allocate, so a small hostile file
// cannot make the program take gigabytes.
#include <cstdint>

namespace tw {

// The smallest of 4 GiB, half the machine's memory (MemTotal), half the memory limit of
// the process's control group and half its address-space limit (RLIMIT_AS), each where
// set. The environment variable TARNWELL_MEMORY_MB, a positive whole number of MiB,
// replaces it. Read afresh on each call (limits can change while a program runs).
std::uint64_t MemoryBudget();

// Throws TError "Image is too large for the memory limit (W x H pixels need N MB, the
// limit is M MB)" when decoding a width x height image would take more than
// bytesPerPixel bytes per pixel beyond the budget. Callers pass what their decoder holds
// at its peak for one pixel (bitmap, alpha, the library's own buffers).
void CheckMemoryBudget(std::int64_t width, std::int64_t height, double bytesPerPixel);

}  // namespace tw
