/*
 * Filters the application's events and, while hints are off, swallows the tool-tip events of
 * widgets in one window.
 */
#include "panel/HintSwitch.h"

#include <QCoreApplication>
#include <QEvent>

namespace tw {

THintSwitch::THintSwitch(QWidget& window) : QObject(&window), window_(&window) {
  QCoreApplication::instance()->installEventFilter(this);
}

THintSwitch::~THintSwitch() {
  QCoreApplication::instance()->removeEventFilter(this);
}

bool THintSwitch::eventFilter(QObject* watched, QEvent* event) {
  if (enabled_ || event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
  // True stops the event, so no tip appears.
  return static_cast<QWidget*>(watched)->window() == window_;
}

}  // namespace tw
