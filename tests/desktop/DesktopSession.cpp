/*
 * Starts private desktops as child processes, ends them again, and asks questions about the
 * windows on them over XCB. One class owns a single spawned process; the openbox desktop chains
 * server, window manager and optional bar, each step using what the one before set up, while the
 * weston desktop starts one compositor and learns its X display from the log. Readiness is mostly
 * found by polling with a time limit. A desktop that fails to start does not throw: it leaves an
 * error text, which the caller has to check before using the display.
 */
#include "tests/desktop/DesktopSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

extern char** environ;

namespace tw::test {

namespace {

using std::chrono::milliseconds;

// XCB hands out replies allocated with malloc, which the caller must free. The deleter is a plain
// function pointer, so &free has to be passed each time; a null reply is simply not freed.
template <typename T>
using TReply = std::unique_ptr<T, decltype(&free)>;

// The 0 (only_if_exists) makes the server create an atom it does not know yet, so XCB_ATOM_NONE
// comes back only when the request itself fails.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  TReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr),
      &free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string AtomName(xcb_connection_t* connection, xcb_atom_t atom) {
  TReply<xcb_get_atom_name_reply_t> reply(
      xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr), &free);
  if (!reply) return {};
  // The name in the reply has no terminating zero, so its length must be passed along.
  return {xcb_get_atom_name_name(reply.get()),
          static_cast<size_t>(xcb_get_atom_name_name_length(reply.get()))};
}

// Takes the first screen of the setup data without a check, so the connection must already be
// known to work.
xcb_window_t Root(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

std::vector<std::uint32_t> Cardinals(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property, xcb_atom_t type) {
  // The 256 counts 32-bit units, so a longer list is cut there. A missing property comes back with
  // format 0 and gives an empty list.
  TReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr),
      &free);
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: a work area of four values reports 16, and 16 / 4 = 4.
  return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// A file that cannot be opened reads as empty text, so a log that is not there yet looks the same
// as one with nothing in it.
std::string ReadFileText(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  // Folders are tried in PATH order and the first hit wins. Empty entries are skipped, though a
  // shell would take them as the current folder.
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

TChild::TChild(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, int outputFd, int extraFd) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
  for (const std::string& extra : environment) {
    const size_t equals = extra.find('=');
    // For a bare NAME, find gives npos and substr takes the whole string. The added "=" keeps the
    // match exact: "DISPLAY=" removes "DISPLAY=:0" but would leave "DISPLAYS=1" alone.
    const std::string name = extra.substr(0, equals) + "=";
    std::erase_if(entries, [&](const std::string& e) { return e.starts_with(name); });
    // The old entry is already gone, so the name occurs once in the child. "DISPLAY=:5" is put
    // back here with its new value; a bare "DISPLAY" stays removed.
    if (equals != std::string::npos) entries.push_back(extra);
  }
  // These arrays only point into arguments and entries, so neither may change until the spawn is
  // done. Both must end with a null pointer.
  std::vector<char*> argv, envp;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (const std::string& entry : entries) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
  }
  if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
  // On failure pid_ becomes -1, so Running() says false and the destructor has nothing to end.
  if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

TChild::~TChild() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Running() also reaps the child, so no further waitpid is needed when it ends within three
  // seconds. After SIGKILL the blocking waitpid does that instead.
  const bool ended = WaitFor([this] { return !Running(); }, milliseconds(3000));
  if (!ended) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool TChild::Running() {
  if (pid_ <= 0) return false;
  // With WNOHANG, waitpid gives 0 while the child lives. Once reaped, its number may go to another
  // process, so it is forgotten here and no later signal can reach a stranger.
  if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
  return pid_ > 0;
}

bool WaitFor(const std::function<bool()>& condition, milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so it runs at least once even with a zero timeout,
  // and once more after the last sleep. A condition that blocks is not interrupted.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return true;
}

TOpenboxDesktop::TOpenboxDesktop(bool topBar) {
  // The steps run in order and stop at the first failure, which has already set error_. Clearing
  // display_ marks the desktop as failed; what did start keeps running until destruction.
  if (!StartServer() || !WaitForWindowManager() || (topBar && !MapTopBar())) display_.clear();
}

TOpenboxDesktop::~TOpenboxDesktop() {
  // The connection is closed while the server still runs, and the window manager ends before the
  // server it depends on. A connection in error state must be released as well.
  if (connection_) xcb_disconnect(connection_);
  windowManager_.reset();
  server_.reset();
}

bool TOpenboxDesktop::StartServer() {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "no pipe for Xvfb";
    return false;
  }
  // With -displayfd the server picks a free display number itself and writes it, followed by a
  // newline, to descriptor 3, the pipe's write end.
  server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24",
                                           "-nolisten", "tcp"},
                  std::vector<std::string>{}, -1, fds[1]);
  // The parent's copy of the write end must go before reading. Otherwise the read below would
  // never see the end of the pipe if Xvfb died, and would block for good.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // Empty both when the spawn failed and when Xvfb ended without writing. A written "7" and
  // newline becomes ":7" below.
  if (number.empty()) {
    error_ = "Xvfb did not start";
    return false;
  }
  display_ = ":" + number;
  connection_ = xcb_connect(display_.c_str(), nullptr);
  // xcb_connect returns an object even when it fails, so the error has to be asked for; the
  // destructor releases it either way.
  if (xcb_connection_has_error(connection_)) {
    error_ = "cannot connect to Xvfb on " + display_;
    return false;
  }
  return true;
}

bool TOpenboxDesktop::WaitForWindowManager() {
  // Openbox owns the display (_NET_SUPPORTING_WM_CHECK) a moment before it manages
  // windows: one mapped meanwhile is never framed nor shown. Its startup command runs
  // once it is ready.
  const std::filesystem::path ready = folder_ / "openbox-ready";
  windowManager_.emplace(
      std::vector<std::string>{"openbox", "--sm-disable", "--startup", "touch " + ready.string()},
      std::vector<std::string>{"DISPLAY=" + display_});
  if (WaitFor([&] { return std::filesystem::exists(ready); }, milliseconds(10000))) return true;
  error_ = "openbox did not take over the display";
  return false;
}

bool TOpenboxDesktop::MapTopBar() {
  // The width matches the server's screen, so the bar spans it from edge to edge.
  constexpr std::uint16_t kWidth = 1280, kHeight = 24;
  const xcb_window_t bar = xcb_generate_id(connection_);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const std::uint32_t background = screen->black_pixel;
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, bar, screen->root, 0, 0, kWidth, kHeight, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                    &background);
  const xcb_atom_t dock = Atom(connection_, "_NET_WM_WINDOW_TYPE_DOCK");
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, bar,
                      Atom(connection_, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
  // left, right, top, bottom, then the start and end columns or rows of each.
  const std::uint32_t strut[12] = {0, 0, kHeight, 0, 0, 0, 0, 0, 0, kWidth - 1u, 0, 0};
  // The bar is given as 24 rows at the top, from column 0 to column 1279. Type and struts are set
  // before mapping, so the window manager finds them when it takes the window over.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, bar,
                      Atom(connection_, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
  // The older property has just the first four values, left to bottom, so the same array serves.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, bar, Atom(connection_, "_NET_WM_STRUT"),
                      XCB_ATOM_CARDINAL, 32, 4, strut);
  const xcb_atom_t workArea = Atom(connection_, "_NET_WORKAREA");
  const auto reserved = [&] {
    const auto area = Cardinals(connection_, Root(connection_), workArea, XCB_ATOM_CARDINAL);
    // The work area lists x, y, width and height for each desktop; index 1 is the first desktop's
    // top, which becomes 24 once the bar is respected.
    return area.size() >= 4 && area[1] == kHeight;
  };
  xcb_map_window(connection_, bar);
  xcb_flush(connection_);
  if (WaitFor(reserved, milliseconds(5000))) return true;
  const auto area = Cardinals(connection_, Root(connection_), workArea, XCB_ATOM_CARDINAL);
  error_ = "openbox did not reserve the top bar's rows (work area";
  for (std::uint32_t value : area) error_ += " " + std::to_string(value);
  error_ += ")";
  return false;
}

TWestonDesktop::TWestonDesktop(const std::string& folder)
    : folder_(folder), socket_("tarnwell-test-" + std::to_string(getpid())) {
  // The Wayland runtime folder is expected to be open to its owner alone, mode 0700.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  const std::string log = folder_ + "/weston.log";
  // XWayland's own chatter goes beside the log.
  const int output = open((folder_ + "/weston.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The bare names drop the surrounding session's displays from the compositor's environment. The
  // socket name carries the process id, so test programs running side by side do not share one.
  compositor_.emplace(
      std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman",
                               "--xwayland", "--socket=" + socket_, "--width=1280", "--height=800",
                               "--log=" + log},
      std::vector<std::string>{"XDG_RUNTIME_DIR=" + folder_, "WAYLAND_DISPLAY", "DISPLAY"}, output);
  if (output >= 0) close(output);
  // The XWayland module names its display in the log once its sockets listen.
  const std::string marker = "xserver listening on display ";
  const bool listening = WaitFor(
      [&] {
        const std::string text = ReadFileText(log);
        const size_t at = text.find(marker);
        if (at == std::string::npos) return false;
        // The name runs from the marker's end to the end of the line. The marker has 29
        // characters: found at 100 with the newline at 131, it leaves 131 - 100 - 29 = 2
        // characters, such as ":1".
        display_ = text.substr(at + marker.size(), text.find('\n', at) - at - marker.size());
        return std::filesystem::exists(folder_ + "/" + socket_);
      },
      milliseconds(15000));
  // display_ may already be set when the socket never appeared, so Error() is what tells whether
  // the desktop can be used.
  if (!listening) error_ = "weston did not start with XWayland; its log: " + ReadFileText(log);
}

// The folder belongs to the caller and must outlive this object, as the compositor works in it
// until it ends here.
TWestonDesktop::~TWestonDesktop() {
  compositor_.reset();
}

std::vector<std::string> TWestonDesktop::ClientEnvironment() const {
  return {"XDG_RUNTIME_DIR=" + folder_, "WAYLAND_DISPLAY=" + socket_, "DISPLAY=" + display_};
}

namespace {

void CollectWindowsNamed(xcb_connection_t* connection, xcb_window_t parent, const std::string& name,
                         std::vector<xcb_window_t>& found) {
  TReply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr), &free);
  // A window can vanish between being listed and being asked; its branch is then skipped without
  // an error.
  if (!tree) return;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    TReply<xcb_get_property_reply_t> title(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr),
        &free);
    // The whole title must match, and no more than its first 1024 bytes (256 units of four) are
    // fetched. A window without a title compares as an empty name.
    if (title &&
        std::string(static_cast<const char*>(xcb_get_property_value(title.get())),
                    static_cast<size_t>(xcb_get_property_value_length(title.get()))) == name)
      found.push_back(children[i]);
    // Window managers put each client window into a frame of their own.
    CollectWindowsNamed(connection, children[i], name, found);
  }
}

}  // namespace

// Searches at any depth, parents before their children. The root's own name is not compared.
std::vector<xcb_window_t> WindowsNamed(xcb_connection_t* connection, const std::string& name) {
  std::vector<xcb_window_t> found;
  CollectWindowsNamed(connection, Root(connection), name, found);
  return found;
}

// Keeps the property's order. A missing property gives an empty list, and an atom whose name
// cannot be fetched gives an empty string.
std::vector<std::string> AtomNames(xcb_connection_t* connection, xcb_window_t window,
                                   const char* property) {
  std::vector<std::string> names;
  for (std::uint32_t atom :
       Cardinals(connection, window, Atom(connection, property), XCB_ATOM_ATOM))
    names.push_back(AtomName(connection, atom));
  return names;
}

bool IsViewable(xcb_connection_t* connection, xcb_window_t window) {
  TReply<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &free);
  // Viewable means that the window and all its ancestors are mapped, so a mapped window in an
  // unmapped frame does not count. A window that is gone gives no reply and false.
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<std::vector<int>> RootGeometry(xcb_connection_t* connection, xcb_window_t window) {
  TReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &free);
  // The geometry reply places a window relative to its parent, which may be a frame, so its own
  // corner is translated to the root. With a frame at 1100,100 and the window at 1,20 inside it,
  // the result is 1101,120. Width and height are the window's own, without the frame.
  TReply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(
          connection, xcb_translate_coordinates(connection, window, Root(connection), 0, 0),
          nullptr),
      &free);
  if (!geometry || !origin) return std::nullopt;
  return std::vector<int>{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

}  // namespace tw::test
