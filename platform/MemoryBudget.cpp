/*
 * Turns the limits the system reports into one byte count and refuses images whose estimated need
 * exceeds it. Each reader yields nullopt when its source is missing or sets no limit, so
 * MemoryBudget takes the minimum over whatever is known. CheckMemoryBudget throws, so it belongs
 * before the allocation it guards.
 */
#include "platform/MemoryBudget.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace tw {

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t Ceiling = 4096 * MiB;
// Control groups write "no limit" as "max" (version 2) or as a number near 2^63 (version 1).
constexpr std::uint64_t NoLimit = std::uint64_t{1} << 60;

// Reads the digits at the front; "max", a minus sign or a value beyond 64 bits gives nullopt.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> ReadNumberFile(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text)) return std::nullopt;
  std::optional<std::uint64_t> value = ParseNumber(text);
  if (!value || *value >= NoLimit) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> MemTotal() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  while (in >> key >> kib) {
    if (key == "MemTotal:") return kib * 1024;
    // Drops the unit, which would otherwise be read as the next key.
    in.ignore(256, '\n');
  }
  return std::nullopt;
}

// The limit of this process's control group, version 2 or version 1.
std::optional<std::uint64_t> CgroupLimit() {
  std::ifstream in("/proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::string controllers = line.substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    // A version 2 line names no controllers: "0::/user.slice" leads to
    // /sys/fs/cgroup/user.slice/memory.max.
    if (controllers.empty()) {
      if (auto limit = ReadNumberFile("/sys/fs/cgroup" + path + "/memory.max")) return limit;
    } else if (controllers.find("memory") != std::string::npos) {
      if (auto limit = ReadNumberFile("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes"))
        return limit;
      // The group's path may not exist under this mount, as inside a container, so the top of the
      // hierarchy is tried next.
      if (auto limit = ReadNumberFile("/sys/fs/cgroup/memory/memory.limit_in_bytes")) return limit;
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> AddressSpaceLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

std::uint64_t MemoryBudget() {
  if (const char* text = std::getenv("TARNWELL_MEMORY_MB")) {
    std::optional<std::uint64_t> mb = ParseNumber(text);
    // The upper bound keeps the product below 2^60, so it cannot overflow; an unusable value falls
    // through to the measured limits.
    if (mb && *mb > 0 && *mb < NoLimit / MiB) return *mb * MiB;
  }
  std::uint64_t budget = Ceiling;
  // With 6 GiB of memory and a 2 GiB group limit the halves are 3 GiB and 1 GiB, so the budget is
  // 1 GiB.
  for (std::optional<std::uint64_t> limit : {MemTotal(), CgroupLimit(), AddressSpaceLimit()})
    if (limit) budget = std::min(budget, *limit / 2);
  return budget;
}

void CheckMemoryBudget(std::int64_t width, std::int64_t height, double bytesPerPixel) {
  // Computed in double, as an integer product could overflow. 40000 x 30000 at 4 bytes is 4.8e9
  // bytes, reported as 4577 MB and refused under the 4096 MB ceiling.
  const double need = static_cast<double>(width) * static_cast<double>(height) * bytesPerPixel;
  const std::uint64_t budget = MemoryBudget();
  if (need <= static_cast<double>(budget)) return;
  auto mb = [](double bytes) { return std::to_string(static_cast<std::uint64_t>(bytes / MiB)); };
  throw TError("Image is too large for the memory limit (" + std::to_string(width) + " x " +
               std::to_string(height) + " pixels need " + mb(need) + " MB, the limit is " +
               mb(static_cast<double>(budget)) + " MB)");
}

}  // namespace tw
