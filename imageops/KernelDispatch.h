#pragma once
// The choice among the instruction sets that the SIMD kernels are compiled for, made once
// per process from the processor's features. A kernel file compiles its kernels once per
// instruction set with Highway's foreach_target.h and the ops of hwy/highway.h (both
// header-only); TW_EXPORT_KERNEL and TW_DISPATCH_KERNEL then stand where HWY_EXPORT and
// HWY_DYNAMIC_DISPATCH would, so that no library is needed to pick the target.
#include <optional>
#include <vector>

namespace tw {

// The instruction sets a kernel table holds, best first. Avx3Dl runs the code of Avx3,
// where a kernel may use the byte instructions of the processors that have them (the 8-bit
// dot products of VNNI and the byte permutes of VBMI). Baseline is what the whole build
// assumes (plain x86-64 unless built with -march), always there and always runnable.
enum class TKernelTarget { Avx3Dl, Avx3, Avx2, Sse4, Ssse3, Baseline };
constexpr int kKernelTargets = 6;

// The index into every kernel table of the target in use: the best one compiled that this
// processor runs, or the one forced for a test.
int KernelTargetIndex();

// The targets compiled into this build that this processor runs, best first.
std::vector<TKernelTarget> RunnableKernelTargets();
const char* KernelTargetName(TKernelTarget target);

// Makes every kernel use target (one of RunnableKernelTargets()), or the best again for
// std::nullopt. For tests, which check each target against the plain arithmetic; not to
// be called while kernels run on other threads.
void ForceKernelTargetForTest(std::optional<TKernelTarget> target);

}  // namespace tw

// In the HWY_ONCE part of a file compiled by foreach_target.h, at the namespace that holds
// the HWY_NAMESPACE of NAME: the table of NAME's versions in TKernelTarget's order, null
// for a target not compiled.
#define TW_EXPORT_KERNEL(NAME)                                                   \
  static decltype(&HWY_STATIC_DISPATCH(NAME)) const NAME##Versions[] = {         \
      HWY_CHOOSE_AVX3(NAME), HWY_CHOOSE_AVX3(NAME),  HWY_CHOOSE_AVX2(NAME),      \
      HWY_CHOOSE_SSE4(NAME), HWY_CHOOSE_SSSE3(NAME), HWY_CHOOSE_FALLBACK(NAME)}; \
  static_assert(sizeof(NAME##Versions) / sizeof(NAME##Versions[0]) == ::tw::kKernelTargets)

// The version of an exported NAME for the target in use.
#define TW_DISPATCH_KERNEL(NAME) (*NAME##Versions[::tw::KernelTargetIndex()])
