/*
 * Makes temporaries whose names tell which process made them, and removes those left behind.
 * Creating a TTempFile first sweeps its folder, once per folder and process, then makes the file
 * and lists it among the live ones, where RemoveLiveTemporaries finds it. The destructor deletes
 * the file unless Release was called, and both take it off the list. TempNamePrefix writes the
 * name format that ParseTempName reads, so the two must change together.
 */
#include "platform/TempFiles.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/LegacyTempFiles.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Marker = ".tarnwell-tmp.";
constexpr auto StaleAge = std::chrono::hours(24);

// Host names hold letters, digits, hyphens and dots; anything else would make the name
// ambiguous, so it becomes a hyphen.
std::string ReadHostName() {
  char buffer[256] = {};
  // The last byte stays zero because gethostname may leave out the terminator when it cuts a long
  // name.
  if (::gethostname(buffer, sizeof buffer - 1) != 0 || !buffer[0]) return "localhost";
  std::string host(buffer);
  if (host.size() > 64) host.resize(64);
  for (char& c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '-';
  return host;
}

// The kernel's random id of this boot, without its hyphens.
std::string ReadBootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id, text;
  std::getline(in, text);
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) id += c;
  return id.empty() ? std::string("0") : id;
}

const std::string& HostName() {
  static const std::string host = ReadHostName();
  return host;
}
const std::string& BootId() {
  static const std::string id = ReadBootId();
  return id;
}

// The live temporaries of this process, so that an interrupted run can remove them.
struct TLiveTemporaries {
  std::mutex Mutex;
  std::set<std::string> Files;
};
TLiveTemporaries& Live() {
  static TLiveTemporaries live;
  return live;
}

void Forget(const fs::path& path) {
  TLiveTemporaries& live = Live();
  std::lock_guard lock(live.Mutex);
  live.Files.erase(path.string());
}

struct TTempName {
  std::string_view Host, Boot;
  long Pid = 0;
};

// Splits "<marker><host>.<boot>.<pid>.<random>"; the host may hold dots itself.
std::optional<TTempName> ParseTempName(std::string_view name) {
  if (!name.starts_with(Marker)) return std::nullopt;
  std::string_view rest = name.substr(Marker.size());
  // Splitting from the right keeps such a host whole: ".tarnwell-tmp.my.host.ab12.4711.Xy9Zq1"
  // gives host "my.host", boot "ab12" and process 4711.
  std::size_t randomDot = rest.rfind('.');
  if (randomDot == std::string_view::npos || randomDot == 0) return std::nullopt;
  std::size_t pidDot = rest.rfind('.', randomDot - 1);
  if (pidDot == std::string_view::npos || pidDot == 0) return std::nullopt;
  std::size_t bootDot = rest.rfind('.', pidDot - 1);
  if (bootDot == std::string_view::npos) return std::nullopt;
  TTempName parsed{rest.substr(0, bootDot), rest.substr(bootDot + 1, pidDot - bootDot - 1)};
  std::string_view pid = rest.substr(pidDot + 1, randomDot - pidDot - 1);
  auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), parsed.Pid);
  // A number of 0 or below would make kill ask about a group of processes instead of one.
  if (error != std::errc() || end != pid.data() + pid.size() || parsed.Pid <= 0)
    return std::nullopt;
  return parsed;
}

// Signal 0 sends nothing and only tests for the process; EPERM means it exists but belongs to
// another user.
bool ProcessRuns(long pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string TempPattern(const fs::path& folder) {
  fs::path base = folder.empty() ? fs::path(".") : folder;
  // mkstemp replaces the six X in place, so they must end the name.
  return (base / (TempNamePrefix() + "XXXXXX")).string();
}

}  // namespace

std::string TempNamePrefix(long pid) {
  return std::string(Marker) + HostName() + "." + BootId() + "." + std::to_string(pid) + ".";
}

std::string TempNamePrefix() {
  return TempNamePrefix(::getpid());
}

bool IsStaleTemporary(std::string_view name, std::chrono::system_clock::duration age) {
  std::optional<TTempName> parsed = ParseTempName(name);
  if (!parsed) return false;
  // Past 24 hours the maker no longer counts, so even a running process's file is stale. Before
  // that a file from another host or boot is kept, since its process number says nothing here.
  if (age > StaleAge) return true;
  return parsed->Host == HostName() && parsed->Boot == BootId() && !ProcessRuns(parsed->Pid);
}

void SweepStaleTemporaries(const fs::path& folder) {
  std::error_code error;
  const auto now = std::chrono::system_clock::now();
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Both kinds of temporary looked for here begin with a dot.
    if (!name.starts_with('.')) continue;
    struct stat st {};
    // lstat judges a symbolic link itself, not the file it points to.
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    const auto age = now - std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    const bool stale = name.starts_with(Marker) ? IsStaleTemporary(name, age)
                                                : IsStaleLegacyTemporary(folder, name, st, age);
    if (stale) ::unlink(it->path().c_str());
  }
}

void SweepStaleTemporariesOnce(const fs::path& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  std::error_code error;
  fs::path key = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, error);
  {
    std::lock_guard lock(mutex);
    // The folder is recorded before its sweep, which runs outside the lock, so a second thread
    // using the same folder goes on without waiting for the first.
    if (!swept.insert(key.string()).second) return;
  }
  SweepStaleTemporaries(folder);
}

void RemoveLiveTemporaries() {
  // The lock stays taken: the program ends right after, and a thread that would make
  // another temporary meanwhile waits for that end instead.
  TLiveTemporaries& live = Live();
  // From here on this thread must not make, release or destroy a TTempFile, since each of these
  // takes the same lock.
  live.Mutex.lock();
  for (const std::string& file : live.Files) ::unlink(file.c_str());
}

TTempFile::TTempFile(const fs::path& folder) {
  SweepStaleTemporariesOnce(folder);
  std::string pattern = TempPattern(folder);
  {
    // Made and recorded under one lock, so that RemoveLiveTemporaries misses none.
    TLiveTemporaries& live = Live();
    std::lock_guard lock(live.Mutex);
    fd_ = ::mkstemp(pattern.data());
    if (fd_ >= 0) live.Files.insert(pattern);
  }
  if (fd_ < 0) throw TError(SystemErrorMessage("Cannot create a file in " + folder.string()));
  path_ = pattern;
}

TTempFile::~TTempFile() {
  if (fd_ >= 0) ::close(fd_);
  // Deleted before it is forgotten, so an interruption in between still finds it listed.
  if (!released_) ::unlink(path_.c_str());
  Forget(path_);
}

// The caller must close the descriptor it gets; the destructor still deletes the file unless
// Release is called.
int TTempFile::TakeFd() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void TTempFile::Release() {
  released_ = true;
  Forget(path_);
}

}  // namespace tw
