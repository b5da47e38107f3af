/*
 * Chooses which kernel variant runs, as an index into the kernel tables. Targets are tried from
 * most to least demanding, and the first that is both compiled in and supported by the processor
 * wins. That choice is made once and kept, while a forced target is looked up on each call and
 * takes precedence.
 */
#include "imageops/KernelDispatch.h"

#include <hwy/detect_targets.h>
#if HWY_ARCH_X86
#include <cpuid.h>
#endif

#include <atomic>
#include <iterator>

namespace tw {

namespace {

// The Highway target of each entry of a kernel table but the baseline.
constexpr long long kHighwayTargets[] = {HWY_AVX3, HWY_AVX3, HWY_AVX2, HWY_SSE4, HWY_SSSE3};
static_assert(std::size(kHighwayTargets) == kKernelTargets - 1);

// The last target has no entry in kHighwayTargets, so its index must be tested before the lookup.
// The first two share HWY_AVX3, so only Runs tells them apart.
bool Compiled(TKernelTarget target) {
  const int i = static_cast<int>(target);
  return i == kKernelTargets - 1 || (HWY_TARGETS & kHighwayTargets[i]) != 0;
}

#if HWY_ARCH_X86
// Not every compiler's __builtin_cpu_supports knows this one.
bool HasF16c() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // A return of 0 means the processor lacks this leaf, which counts as no F16C.
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_F16C) != 0;
}
#endif

// Every feature that the compiler may use for the target, as its target attributes list
// them; the processor's check includes the operating system's saving of the wide registers.
bool Runs(TKernelTarget target) {
#if HWY_ARCH_X86
  __builtin_cpu_init();
  // Each level includes the one before it, so a missing feature also rules out all higher levels.
  const bool ssse3 = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("ssse3");
  const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("sse4.2") &&
                    __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("aes");
  const bool avx2 = sse4 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
                    __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                    __builtin_cpu_supports("fma") && HasF16c();
  const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") &&
                    __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                    __builtin_cpu_supports("avx512bw");
  // Indexed by the target's number, so the order must match kHighwayTargets and kNames.
  const bool runs[] = {
      avx3 && __builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("avx512vbmi"),
      avx3,
      avx2,
      sse4,
      ssse3,
      true};
  static_assert(std::size(runs) == kKernelTargets);
  return runs[static_cast<int>(target)];
#else
  return target == TKernelTarget::Baseline;
#endif
}

int BestTarget() {
  // front() needs a non-empty list; the baseline passes both tests on every processor.
  return static_cast<int>(RunnableKernelTargets().front());
}

// -1 means nothing is forced.
std::atomic<int> forced{-1};

}  // namespace

int KernelTargetIndex() {
  static const int best = BestTarget();
  // Relaxed order is enough, since the number stands alone and publishes no other data.
  const int force = forced.load(std::memory_order_relaxed);
  return force >= 0 ? force : best;
}

std::vector<TKernelTarget> RunnableKernelTargets() {
  std::vector<TKernelTarget> targets;
  for (int i = 0; i < kKernelTargets; ++i) {
    const auto target = static_cast<TKernelTarget>(i);
    if (Compiled(target) && Runs(target)) targets.push_back(target);
  }
  return targets;
}

const char* KernelTargetName(TKernelTarget target) {
  static constexpr const char* kNames[] = {
      "AVX3 with VNNI and VBMI", "AVX3", "AVX2", "SSE4", "SSSE3", "baseline"};
  static_assert(std::size(kNames) == kKernelTargets);
  return kNames[static_cast<int>(target)];
}

void ForceKernelTargetForTest(std::optional<TKernelTarget> target) {
  forced.store(target ? static_cast<int>(*target) : -1, std::memory_order_relaxed);
}

}  // namespace tw
