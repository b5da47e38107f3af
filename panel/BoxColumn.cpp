#include "panel/BoxColumn.h"

#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "widgets/WindowPlacement.h"

namespace tw {

TBoxColumn::TBoxColumn(QWidget& panel, TPanelHooks hooks)
    : QScrollArea(&panel), panel_(panel), hooks_(std::move(hooks)) {
  setObjectName("pgScroller");
  setFrameShape(QFrame::NoFrame);
  setFixedWidth(Width);
  // The panel may be shorter than any box: the column then scrolls.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  // The column scrolls with the wheel; a scroll bar would cover the boxes.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pnlBoxes = new QWidget;
  pnlBoxes->setObjectName("pnlBoxes");
  pnlBoxes->setFixedWidth(Width);
  BoxDock = new QWidget(pnlBoxes);
  BoxDock->setObjectName("BoxDock");
  BoxDock->setGeometry(0, 0, Width, 0);
  BoxQuickProcessor = new TQuickBox(BoxDock);
  BoxQuickProcessor->OnBoxMoved = [this](TPicBoxWindow*) { RestackBoxes(); };
  setWidget(pnlBoxes);

  tmrResize.setInterval(RelayoutDelayMs);
  tmrResize.setSingleShot(true);
  connect(&tmrResize, &QTimer::timeout, this, &TBoxColumn::ResizeTimer);
}

QList<TPicBoxWindow*> TBoxColumn::VisibleBoxes() const {
  QList<TPicBoxWindow*> boxes;
  for (TPicBoxWindow* box : BoxDock->findChildren<TPicBoxWindow*>(Qt::FindDirectChildrenOnly))
    if (!box->isHidden()) boxes.append(box);
  // By their middles: in a gapless column that is the order of their tops, and a box the
  // user drags up to the top passes the box it lands on.
  const auto middle = [](const TPicBoxWindow* box) { return 2 * box->y() + box->height(); };
  std::stable_sort(boxes.begin(), boxes.end(), [&](const TPicBoxWindow* a, const TPicBoxWindow* b) {
    return middle(a) < middle(b);
  });
  return boxes;
}

void TBoxColumn::RestackBoxes() {
  int position = 0;
  for (TPicBoxWindow* box : VisibleBoxes()) {
    box->move(0, position);
    position += box->height();
  }
  FitHeightToBoxes();
  SetColumnHeight(std::max(position, height()));
}

int TBoxColumn::LastBoxBottom() const {
  const QList<TPicBoxWindow*> boxes = VisibleBoxes();
  return boxes.isEmpty() ? 0 : boxes.last()->y() + boxes.last()->height();
}

int TBoxColumn::NextDockPos() const {
  int next = 0;
  for (const TPicBoxWindow* box : VisibleBoxes()) next = std::max(next, box->y() + box->height());
  return next;
}

void TBoxColumn::FitHeightToBoxes() {
  if (!hooks_.AutoSize()) return;
  SetPanelGeometry(panel_, FitPanelHeight(panel_.geometry(), LastBoxBottom() + hooks_.ChromeHeight,
                                          ScreenOf(panel_)->availableGeometry()));
}

void TBoxColumn::ResizeTimer() {
  tmrResize.stop();
  if (LastBoxBottom() < height())
    SetColumnHeight(height());
  else
    RestackBoxes();
  verticalScrollBar()->setValue(0);
  pnlBoxes->move(0, 0);
  FitHeightToBoxes();
}

void TBoxColumn::SetColumnHeight(int height) {
  pnlBoxes->setFixedHeight(height);
  BoxDock->resize(Width, height);
}

}  // namespace tw
