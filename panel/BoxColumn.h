#pragma once
// The panel's column of boxes: the scroller "pgScroller" holding "pnlBoxes", which holds
// the dock "BoxDock" where the quick box and every added box stand one under the other.
// The dock's visible boxes are ordered by their vertical positions, so a box the user
// drags up or down takes its new place at the next restack. With Auto Resize on, the
// panel's height follows the column; a column taller than the panel scrolls with the
// wheel. GUI thread only.
#include <QScrollArea>
#include <QTimer>
#include <functional>

#include "panel/QuickBox.h"

namespace tw {

class TBoxColumn : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int Width = TPicBoxWindow::OuterWidth;
  static constexpr int RelayoutDelayMs = 100;

  // What the column needs of its panel: whether Auto Resize is checked, and the height
  // the panel adds to the column's (its rows above and below).
  struct TPanelHooks {
    std::function<bool()> AutoSize;
    int ChromeHeight = 0;
  };
  TBoxColumn(QWidget& panel, TPanelHooks hooks);

  QWidget& Dock() const { return *BoxDock; }
  TQuickBox& QuickBox() const { return *BoxQuickProcessor; }
  // The visible boxes, top first.
  QList<TPicBoxWindow*> VisibleBoxes() const;

  // Stacks the visible boxes gaplessly in their current order, fits the panel's height
  // to them and makes the dock at least as high as the scroller.
  void RestackBoxes();
  // The bottom of the last visible box (0 when none is).
  int LastBoxBottom() const;
  // Where a new box goes: under the lowest visible box.
  int NextDockPos() const;
  // Only with Auto Resize: the panel as high as the column and its rows, at most as high
  // as the work area; a panel standing on the work area's bottom keeps its bottom there.
  void FitHeightToBoxes();
  // The panel was resized or let go: lays the column out again a moment later.
  void ScheduleRelayout() { tmrResize.start(); }

 private:
  void ResizeTimer();
  void SetColumnHeight(int height);

  QWidget& panel_;
  TPanelHooks hooks_;
  QWidget* pnlBoxes;
  QWidget* BoxDock;
  TQuickBox* BoxQuickProcessor;
  QTimer tmrResize;
};

}  // namespace tw
