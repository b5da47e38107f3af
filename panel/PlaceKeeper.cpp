/*
 * Corrects Qt's idea of a window's position on X11. KeepPlaceKnown attaches a keeper to the native
 * window; on an expose it asks the server for the window's corner, converts it to Qt's coordinates
 * and, if Qt holds another, sets it. Without an X11 handle nothing is attached.
 */
#include "panel/PlaceKeeper.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <optional>

#include "panel/X11Window.h"

namespace tw {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, hence free.
template <typename T>
using TReply = std::unique_ptr<T, decltype(&free)>;

// The window's top left corner in root coordinates (device pixels), as the server has it.
std::optional<QPoint> ServerPlace(xcb_connection_t* connection, xcb_window_t window) {
  // Needed for the root window; the reply's own x and y are relative to the parent, which is the
  // frame once the window is reparented.
  const TReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &free);
  if (!geometry) return std::nullopt;
  const TReply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(
          connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr),
      &free);
  if (!origin) return std::nullopt;
  return QPoint(origin->dst_x, origin->dst_y);
}

// Device pixels to Qt's coordinates on the window's screen, whose top left corner has the
// same coordinates in both.
QPoint FromDevicePixels(const QPoint& place, const QWindow& window) {
  const QScreen* screen = window.screen();
  if (!screen) return place;
  const QPoint origin = screen->geometry().topLeft();
  // With the screen at (1920, 0) and ratio 2, (2120, 100) becomes (1920 + 200 / 2, 100 / 2) =
  // (2020, 50).
  return origin + (place - origin) / window.devicePixelRatio();
}

class TPlaceKeeper : public QObject {
 public:
  TPlaceKeeper(QWindow& window, xcb_connection_t* connection)
      : QObject(&window), connection_(connection) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWindow*>(watched);
    // Expose also comes when a window stops being exposed; isExposed leaves that out.
    if (event->type() != QEvent::Expose || !window->isExposed()) return false;
    const std::optional<QPoint> place =
        ServerPlace(connection_, static_cast<xcb_window_t>(window->winId()));
    if (place) {
      const QPoint known = FromDevicePixels(*place, *window);
      if (window->position() != known) window->setPosition(known);
    }
    return false;
  }

 private:
  xcb_connection_t* connection_;
};

}  // namespace

void KeepPlaceKnown(QWidget& window) {
  const TX11Window x11 = X11WindowOf(window);
  if (x11.Handle) new TPlaceKeeper(*x11.Handle, x11.Connection);
}

}  // namespace tw
