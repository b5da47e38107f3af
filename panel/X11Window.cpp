/*
 * Finds the xcb connection and native window behind a widget. The result is empty unless Qt runs
 * on xcb, and winId() must come before windowHandle(), which may be null until then.
 */
#include "panel/X11Window.h"

#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>
#include <QWidget>

namespace tw {

TX11Window X11WindowOf(QWidget& window) {
  if (QGuiApplication::platformName() != "xcb") return {};
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return {};
  window.winId();  // creates the native window
  if (!window.windowHandle()) return {};
  return {x11->connection(), window.windowHandle()};
}

}  // namespace tw
