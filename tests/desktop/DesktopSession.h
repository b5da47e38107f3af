#pragma once
// Real desktops for the end-to-end panel tests: a private X server (Xvfb) with a window
// manager and an optional top bar, or a headless Wayland compositor with XWayland. Each
// runs on a display of its own, so tests never meet another session; everything started
// is ended on destruction.
#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace tw::test {

// The exit status CTest reads as "skipped".
inline constexpr int kSkipped = 77;

// The full path of a program on PATH, if it is there.
std::optional<std::string> FindProgram(const std::string& name);

// A child process, killed (SIGTERM, then SIGKILL) and reaped on destruction.
class TChild {
 public:
  // environment: NAME=VALUE entries set over the current environment, and NAME entries
  // (without "=") removed from it. outputFd: where
  // the child's standard output and error go (-1: inherited). extraFd: kept open in the
  // child as file descriptor 3 (-1: none).
  TChild(const std::vector<std::string>& arguments,
         const std::vector<std::string>& environment = {}, int outputFd = -1, int extraFd = -1);
  ~TChild();
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  bool Running();
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Polls until the condition holds or the time is up; true when it held.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Xvfb (1280 x 800) with openbox and, when asked, a 24-pixel bar along the top that
// reserves its rows (_NET_WM_STRUT_PARTIAL), as top panels do.
class TOpenboxDesktop {
 public:
  explicit TOpenboxDesktop(bool topBar);
  ~TOpenboxDesktop();
  // ":N"; empty when the desktop did not come up (Error() says why).
  const std::string& Display() const { return display_; }
  const std::string& Error() const { return error_; }

 private:
  bool StartServer();
  bool WaitForWindowManager();
  bool MapTopBar();

  TTempDir folder_;
  std::optional<TChild> server_;
  std::optional<TChild> windowManager_;
  xcb_connection_t* connection_ = nullptr;
  std::string display_;
  std::string error_;
};

// Weston's headless backend with its XWayland module, on a Wayland socket and an X display
// of its own, in a private runtime folder.
class TWestonDesktop {
 public:
  explicit TWestonDesktop(const std::string& folder);
  ~TWestonDesktop();
  const std::string& Error() const { return error_; }
  bool Running() { return compositor_ && compositor_->Running(); }
  // The environment of a client: XDG_RUNTIME_DIR, WAYLAND_DISPLAY and DISPLAY.
  std::vector<std::string> ClientEnvironment() const;
  const std::string& X11Display() const { return display_; }

 private:
  std::string folder_;
  std::string socket_;
  std::string display_;
  std::string error_;
  std::optional<TChild> compositor_;
};

// The top-level windows of an X display whose name (WM_NAME) is the given one.
std::vector<xcb_window_t> WindowsNamed(xcb_connection_t* connection, const std::string& name);

// The atoms of a window's property holding a list of atoms (_NET_WM_STATE,
// _NET_WM_ALLOWED_ACTIONS), by name.
std::vector<std::string> AtomNames(xcb_connection_t* connection, xcb_window_t window,
                                   const char* property);
// Whether the window is mapped and viewable.
bool IsViewable(xcb_connection_t* connection, xcb_window_t window);
// The window's outer rectangle in root coordinates: left, top, width, height.
std::optional<std::vector<int>> RootGeometry(xcb_connection_t* connection, xcb_window_t window);

}  // namespace tw::test
