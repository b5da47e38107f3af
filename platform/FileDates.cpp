/*
 * Reads and sets a file's modification time, converting between the system clock's time points and
 * the seconds and nanoseconds of stat and utimensat.
 */
#include "platform/FileDates.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tw {

using namespace std::chrono;

std::optional<TFileTime> GetCreationTime(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return TFileTime(duration_cast<system_clock::duration>(seconds(st.st_mtim.tv_sec) +
                                                         nanoseconds(st.st_mtim.tv_nsec)));
}

bool SetCreationTime(const std::filesystem::path& path, TFileTime time) {
  auto ns = duration_cast<nanoseconds>(time.time_since_epoch()).count();
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  times[1].tv_nsec = static_cast<long>(ns % 1'000'000'000);
  // Division truncates towards zero, but tv_nsec must not be negative: for 0.25 s before 1970, 0
  // and -250,000,000 become -1 and 750,000,000.
  if (times[1].tv_nsec < 0) {
    times[1].tv_nsec += 1'000'000'000;
    times[1].tv_sec -= 1;
  }
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace tw
