#include "imageio/HeifAvifCodecs.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "imageio/CodecSupport.h"
#include "platform/Error.h"

namespace tw {

namespace {

// HEVC-coded images and the general HEIF brands. AVIF files carry their own brand and
// are the AVIF codec's.
constexpr std::string_view kHeifBrands[] = {"heic", "heix", "heim", "heis", "hevc",
                                            "hevx", "mif1", "msf1", "mif2"};
constexpr std::string_view kAvifBrands[] = {"avif", "avis"};

struct TLoadedModule {
  const THeifAvifCodecs* Codecs = nullptr;
  std::string Failure;  // why there are none
};

// Where the module lies from the running program (build tree and installed alike). A path
// of its own, not the library search path: no other folder can slip in a module.
std::filesystem::path ModulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return program.parent_path() / TW_MODULE_DIR_FROM_BIN / kHeifAvifModule;
}

TLoadedModule LoadModule() {
  // Never unloaded: the codecs' libraries keep state for the rest of the run.
  void* module = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return {.Codecs = nullptr, .Failure = dlerror()};
  using TEntry = const THeifAvifCodecs* (*)();
  auto entry = reinterpret_cast<TEntry>(dlsym(module, kHeifAvifEntryPoint));
  if (!entry) return {.Codecs = nullptr, .Failure = dlerror()};
  return {.Codecs = entry(), .Failure = {}};
}

const THeifAvifCodecs& Codecs(std::string_view format) {
  static const TLoadedModule loaded = LoadModule();
  if (!loaded.Codecs)
    throw TError(std::string(format) + " support is not installed: " + loaded.Failure);
  return *loaded.Codecs;
}

}  // namespace

bool LooksLikeHeif(std::span<const std::uint8_t> head) {
  return HasIsoBrand(head, kHeifBrands) && !HasIsoBrand(head, kAvifBrands);
}

bool LooksLikeAvif(std::span<const std::uint8_t> head) {
  return HasIsoBrand(head, kAvifBrands);
}

TImageBitmap ReadHeifOnDemand(std::span<const std::uint8_t> file, TIOParams& io,
                              const TDecodeLimits& limits) {
  return Codecs("HEIF").ReadHeif(file, io, limits);
}

TImageBitmap ReadAvifOnDemand(std::span<const std::uint8_t> file, TIOParams& io,
                              const TDecodeLimits& limits) {
  return Codecs("AVIF").ReadAvif(file, io, limits);
}

void WriteAvifOnDemand(const TImageBitmap& image, const TIOParams& io, std::FILE* out) {
  Codecs("AVIF").WriteAvif(image, io, out);
}

}  // namespace tw
