#include "panel/Taskbar.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "panel/X11Window.h"

namespace tw {

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(strlen(name)), name),
      nullptr);
  xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  free(reply);
  return atom;
}

xcb_window_t RootOf(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

std::vector<xcb_atom_t> AtomsOf(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64),
          nullptr),
      &free);
  if (!reply || reply->format != 32) return {};
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
}

// Sends the skip states of one window: as its property while it is unmapped, as client
// messages to the window manager once it is mapped. Writes its type before each map.
class TSkipTaskbarWatcher : public QObject {
 public:
  static constexpr const char* Name = "SkipTaskbarWatcher";

  TSkipTaskbarWatcher(QWindow& window, xcb_connection_t* connection)
      : QObject(&window),
        window_(window),
        connection_(connection),
        id_(static_cast<xcb_window_t>(window.winId())),
        state_(Atom(connection, "_NET_WM_STATE")),
        type_(Atom(connection, "_NET_WM_WINDOW_TYPE")),
        types_{Atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
               Atom(connection, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"),
               Atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL")},
        skips_{Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
               Atom(connection, "_NET_WM_STATE_SKIP_PAGER")} {
    setObjectName(Name);
    window.installEventFilter(this);
    if (window.isExposed())
      AskWindowManager();
    else
      WriteProperty();
    WriteType();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    if (event->type() == QEvent::Show) {
      WriteProperty();  // sent before the platform window is mapped
      WriteType();
    } else if (event->type() == QEvent::Expose) {
      const bool exposed = window_.isExposed();
      if (exposed && !exposed_) AskWindowManager();
      exposed_ = exposed;
    }
    return false;
  }

 private:
  void WriteProperty() {
    const std::vector<xcb_atom_t> present = AtomsOf(connection_, id_, state_);
    std::vector<xcb_atom_t> missing;
    for (xcb_atom_t skip : skips_)
      if (std::find(present.begin(), present.end(), skip) == present.end()) missing.push_back(skip);
    // Qt keeps atoms it did not set when it writes the state at the map.
    if (!missing.empty())
      xcb_change_property(connection_, XCB_PROP_MODE_APPEND, id_, state_, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(missing.size()), missing.data());
    xcb_flush(connection_);
  }

  // A toolbar, which window managers offer no minimising; Qt makes a tool window a
  // utility window, which they may minimise. Then, as Qt has it, the type of a window
  // without decorations and the type for window managers that know neither.
  void WriteType() {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id_, type_, XCB_ATOM_ATOM, 32,
                        std::size(types_), types_);
    xcb_flush(connection_);
  }

  void AskWindowManager() {
    for (xcb_atom_t skip : skips_) {
      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = id_;
      event.type = state_;
      event.data.data32[0] = 1;  // add
      event.data.data32[1] = skip;
      event.data.data32[3] = 1;  // from a normal application
      xcb_send_event(connection_, 0, RootOf(connection_),
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection_);
  }

  QWindow& window_;
  xcb_connection_t* connection_;
  xcb_window_t id_;
  xcb_atom_t state_;
  xcb_atom_t type_;
  xcb_atom_t types_[3];
  xcb_atom_t skips_[2];
  bool exposed_ = false;
};

}  // namespace

void KeepOutOfTaskbar(QWidget& window) {
  const TX11Window x11 = X11WindowOf(window);
  // By name: the watcher has no meta-object of its own to be found by.
  if (!x11.Handle ||
      x11.Handle->findChild<QObject*>(TSkipTaskbarWatcher::Name, Qt::FindDirectChildrenOnly))
    return;
  new TSkipTaskbarWatcher(*x11.Handle, x11.Connection);
}

}  // namespace tw
