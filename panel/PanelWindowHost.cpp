#include "panel/PanelWindowHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>

#include "panel/Settings.h"
#include "widgets/WindowPlacement.h"

namespace tw {

namespace {

TPanelBounds BoundsOf(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

bool AnotherScreenHolds(const QScreen& screen, const QPoint& point) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::any_of(screens.begin(), screens.end(), [&](const QScreen* other) {
    return other != &screen && other->geometry().contains(point);
  });
}

// The program's own windows that stand over the panel while open: dialogs, notices,
// message boxes, menus, the value popup and the error list. (The tray icon's window is
// a plain window and does not count; neither do tool tips.)
bool IsOpenOver(const QWidget& window, const QWidget& panel) {
  if (&window == &panel || !window.isVisible()) return false;
  const Qt::WindowType type = window.windowType();
  return type == Qt::Dialog || type == Qt::Popup || type == Qt::Tool;
}

}  // namespace

TPanelScreen PanelScreenOf(const QScreen& screen, int y) {
  const QRect geometry = screen.geometry();
  const int row = std::clamp(y, geometry.top(), geometry.bottom());
  return {BoundsOf(geometry), BoundsOf(screen.availableGeometry()),
          AnotherScreenHolds(screen, {geometry.left() - 1, row}),
          AnotherScreenHolds(screen, {geometry.right() + 1, row})};
}

bool ForceForegroundWindow(QWidget& window) {
  if (window.isMinimized()) window.showNormal();
  if (window.isActiveWindow()) return true;
  window.raise();
  window.activateWindow();
  return window.isActiveWindow();
}

TPanelWindowHost::TPanelWindowHost(QWidget& panel, std::function<bool()> welcomePending)
    : panel_(panel), welcomePending_(std::move(welcomePending)) {}

TPanelBounds TPanelWindowHost::PanelBounds() const {
  // Qt keeps the geometry the window system last reported, so a position the window
  // manager refused shows here as the position it chose.
  return BoundsOf(panel_.geometry());
}

TPanelScreen TPanelWindowHost::Screen() const {
  return PanelScreenOf(*ScreenOf(panel_), panel_.geometry().center().y());
}

bool TPanelWindowHost::PanelInUse() const {
  if (welcomePending_ && welcomePending_()) return true;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return true;
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(),
                     [this](const QWidget* window) { return IsOpenOver(*window, panel_); });
}

bool TPanelWindowHost::CanPark() const {
  return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

std::chrono::milliseconds TPanelWindowHost::Now() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void TPanelWindowHost::MovePanelLeft(int left) {
  panel_.move(left, panel_.y());
}

void TPanelWindowHost::PauseSlide(std::chrono::milliseconds duration) {
  // Let the window system see the step before the pause; the tick skips meanwhile.
  sliding_ = true;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QThread::msleep(static_cast<unsigned long>(duration.count()));
  sliding_ = false;
}

void TPanelWindowHost::Withdraw() {
  panel_.hide();
}

void TPanelWindowHost::Remap() {
  panel_.setAttribute(Qt::WA_ShowWithoutActivating, true);
  panel_.show();
  panel_.setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void TPanelWindowHost::MakeVisible() {
  panel_.show();
}

void TPanelWindowHost::ForceForeground() {
  ForceForegroundWindow(panel_);
}

void TPanelWindowHost::ReassertTopmost() {
  panel_.raise();
}

void TPanelWindowHost::StoreAutoHide(bool value) {
  Settings().SetAutoHide(value);
}

void TPanelWindowHost::StoreAlwaysOnTop(bool value) {
  Settings().SetAlwaysOnTop(value);
}

}  // namespace tw
