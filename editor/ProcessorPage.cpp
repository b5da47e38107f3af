/*
 * Keeps a checked, sortable list of image procedures in step with one parameter page per procedure
 * and carries both to and from the engine's settings. Captions are the link: BuildProcedureList
 * gives each page the caption of its row, and later lookups depend on that. LoadControls sets
 * ticks and parameters but does not reorder rows, so BuildProcedureList has to run first when a
 * processor with other priorities is shown. StoreControls turns the row positions back into
 * priorities. Methods that change the list block its signals, because its handlers would otherwise
 * run on half-finished changes.
 */
#include "editor/ProcessorPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

#include "editor/ParamPages.h"

namespace tw {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString QStr(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The order in which LoadControls and StoreControls go through the pages.
constexpr std::string_view PageOrder[] = {"Rotate", "Resize", "BC",        "Color",  "Filter",
                                          "Crop",   "Canvas", "WaterMark", "Shadow", "Text"};

// The tip names the shortcut in the platform's own spelling, for example "Run earlier (Alt+Up)" on
// Windows.
QToolButton* ArrowButton(QWidget* parent, const char* name, Qt::ArrowType arrow, const QString& tip,
                         QKeyCombination key) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setArrowType(arrow);
  button->setShortcut(key);
  button->setToolTip(
      QStringLiteral("%1 (%2)").arg(tip, QKeySequence(key).toString(QKeySequence::NativeText)));
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

}  // namespace

TProcessorPage::TProcessorPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tabProcessor"));
  lstProcs = new QListWidget(this);
  lstProcs->setObjectName(QStringLiteral("lstProcs"));
  lstProcs->setSelectionMode(QAbstractItemView::SingleSelection);
  lstProcs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstProcs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The horizontal scroll bar is switched off, so the list must be wide enough for its longest
  // caption or the text would be cut.
  int widest = 0;
  for (const TEffect& effect : Effects)
    widest = std::max(widest, lstProcs->fontMetrics().horizontalAdvance(QStr(effect.Caption)));
  // Room for the check box, the frame and a scroll bar, should one be needed.
  lstProcs->setMinimumWidth(widest + style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                            style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24);
  auto* listLabel = new QLabel(QStringLiteral("Processing P&riority"), this);
  listLabel->setBuddy(lstProcs);
  btnPriorityUp = ArrowButton(this, "btnPriorityUp", Qt::UpArrow, QStringLiteral("Run earlier"),
                              Qt::ALT | Qt::Key_Up);
  btnPriorityDown = ArrowButton(this, "btnPriorityDown", Qt::DownArrow, QStringLiteral("Run later"),
                                Qt::ALT | Qt::Key_Down);
  connect(btnPriorityUp, &QToolButton::clicked, this, &TProcessorPage::btnPriorityUpClick);
  connect(btnPriorityDown, &QToolButton::clicked, this, &TProcessorPage::btnPriorityDownClick);

  PageProcessor = new QStackedWidget(this);
  PageProcessor->setObjectName(QStringLiteral("PageProcessor"));
  // The order must match the engine's table: BuildProcedureList pairs Pages[i] with
  // Procs.Items[i], and UpdateControlStatus expects the crop page at index 7.
  Pages = {BuildRotatePage(PageProcessor),    BuildBCPage(PageProcessor),
           BuildColorPage(PageProcessor),     BuildTextPage(PageProcessor),
           BuildWaterMarkPage(PageProcessor), BuildResizePage(PageProcessor),
           BuildCanvasPage(PageProcessor),    BuildCropPage(PageProcessor),
           BuildShadowPage(PageProcessor),    BuildFilterPage(PageProcessor)};
  for (TParamPage* page : Pages) PageProcessor->addWidget(page);
  lblPageCaption = new QLabel(this);
  lblPageCaption->setObjectName(QStringLiteral("lblPageCaption"));
  QFont heading = lblPageCaption->font();
  heading.setBold(true);
  lblPageCaption->setFont(heading);

  lblDropHint =
      new QLabel(QStringLiteral("Drop image files in this window to preview the result"), this);
  lblDropHint->setObjectName(QStringLiteral("lblDropHint"));
  Image18 = new QLabel(this);
  Image18->setObjectName(QStringLiteral("Image18"));
  Image18->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));

  auto* arrows = new QHBoxLayout;
  arrows->addStretch(1);
  arrows->addWidget(btnPriorityUp);
  arrows->addWidget(btnPriorityDown);
  auto* left = new QVBoxLayout;
  left->addWidget(listLabel);
  left->addWidget(lstProcs, 1);
  left->addLayout(arrows);
  auto* right = new QVBoxLayout;
  right->addWidget(lblPageCaption);
  right->addWidget(PageProcessor, 1);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right, 1);
  auto* hint = new QHBoxLayout;
  hint->addWidget(Image18);
  hint->addWidget(lblDropHint, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(hint);

  connect(lstProcs, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item) { lstProcsChange(item); });
  connect(lstProcs, &QListWidget::itemChanged, this, &TProcessorPage::lstProcsChange);
  // Comes last because it needs the list, the pages and the caption label. A default processor
  // gives the page valid rows and captions before any real one is loaded.
  BuildProcedureList(TProcessor());
}

// Sorts table indexes, not the procedures, so the processor stays unchanged. Priorities 2, 0, 2, 1
// give the order 1, 3, 0, 2: the stable sort leaves index 0 ahead of index 2.
void TProcessorPage::BuildProcedureList(const TProcessor& processor) {
  std::array<int, EffectCount> order{};
  std::iota(order.begin(), order.end(), 0);
  const TArrImageProc& items = processor.Procs.Items;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return items[std::size_t(a)].Priority < items[std::size_t(b)].Priority;
  });
  // Clearing the list and setting ticks would otherwise call lstProcsChange for rows still being
  // built. As the selection below is silent too, the first page is shown by a direct call.
  const QSignalBlocker block(lstProcs);
  lstProcs->clear();
  for (int index : order) {
    const TImageProc& proc = items[std::size_t(index)];
    // Page and row get the same text from the same procedure, which is what lets FindProcedurePage
    // lead from one to the other.
    Pages[std::size_t(index)]->SetCaption(QString::fromStdString(proc.Caption));
    auto* row = new QListWidgetItem(QString::fromStdString(proc.Caption), lstProcs);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(proc.Enabled ? Qt::Checked : Qt::Unchecked);
  }
  lstProcs->setCurrentRow(0);
  ShowRowPage(lstProcs->item(0));
}

TParamPage* TProcessorPage::FindProcedurePage(const QString& caption) const {
  TParamPage* found = nullptr;
  for (TParamPage* page : Pages)
    if (page->Caption() == caption) found = page;
  return found;
}

// A Name found in the effects table is translated to its caption; other text is taken as a caption
// already. Without a matching page or row, that half of the change is skipped.
void TProcessorPage::SetProcedureEnabled(const QString& name, bool enabled) {
  if (name.isEmpty()) return;
  QString caption = name;
  for (const TEffect& effect : Effects)
    if (QStr(effect.Name) == name) caption = QStr(effect.Caption);
  if (TParamPage* page = FindProcedurePage(caption)) page->SetProcEnabled(enabled);
  // A changed tick emits itemChanged, which leads through lstProcsChange back into this method.
  const QSignalBlocker block(lstProcs);
  for (QListWidgetItem* row :
       lstProcs->findItems(caption, Qt::MatchExactly | Qt::MatchCaseSensitive))
    row->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
}

void TProcessorPage::ShowRowPage(QListWidgetItem* item) {
  if (!item) return;
  if (TParamPage* page = FindProcedurePage(item->text())) PageProcessor->setCurrentWidget(page);
  lblPageCaption->setText(item->text());
}

// Serves both a new selection and a changed tick, so ticking a row that is not selected also
// brings up its page. The item is null when the list has no current row.
void TProcessorPage::lstProcsChange(QListWidgetItem* item) {
  if (!item) return;
  ShowRowPage(item);
  SetProcedureEnabled(item->text(), item->checkState() == Qt::Checked);
}

// Moves the row by taking its item out and putting the same item back, which keeps its tick. With
// ten rows, moving row 9 down gives target 10 and is refused.
void TProcessorPage::MoveSelectedRow(int step) {
  const int row = lstProcs->currentRow();
  const int target = row + step;
  if (row < 0 || target < 0 || target >= lstProcs->count()) return;
  {
    // Taking the current row out makes a neighbour current for a moment; unblocked, that would
    // switch to the neighbour's page.
    const QSignalBlocker block(lstProcs);
    QListWidgetItem* item = lstProcs->takeItem(row);
    // takeItem gave up the list's ownership, so the item has to go back in. The target needs no
    // correction when moving down: row 3 taken out and inserted at 4 ends up at 4.
    lstProcs->insertItem(target, item);
    lstProcs->setCurrentRow(target);
  }
  lstProcsChange(lstProcs->item(target));
}

void TProcessorPage::btnPriorityUpClick() {
  MoveSelectedRow(-1);
}

void TProcessorPage::btnPriorityDownClick() {
  MoveSelectedRow(1);
}

// Each name in PageOrder must exist in procs, and its caption must belong to a page, as both
// lookups are used unchecked. A page receives the whole set of procedures, not just its own.
void TProcessorPage::LoadControls(const TImageProcs& procs) {
  for (std::string_view name : PageOrder) {
    const TImageProc* proc = procs.FindByName(name);
    SetProcedureEnabled(QStr(name), proc->Enabled);
    FindProcedurePage(QString::fromStdString(proc->Caption))->LoadParams(procs);
  }
}

// Row positions become the priorities, so ten rows store 0 to 9 from top to bottom, whatever gaps
// or equal values were loaded. A row whose caption is not in procs is passed over.
void TProcessorPage::StoreControls(TImageProcs& procs) const {
  for (int row = 0; row < lstProcs->count(); ++row)
    if (TImageProc* proc = procs.FindByCaption(lstProcs->item(row)->text().toStdString()))
      proc->Priority = row;
  for (std::string_view name : PageOrder) {
    TImageProc* proc = procs.FindByName(name);
    const TParamPage* page = FindProcedurePage(QString::fromStdString(proc->Caption));
    // The page's use box decides, not the tick in the list; SetProcedureEnabled sets the two
    // together.
    proc->Enabled = page->UseBox()->isChecked();
    page->StoreParams(procs);
  }
}

void TProcessorPage::UpdateControlStatus() {
  const int row = lstProcs->currentRow();
  // Without a current row the index is -1 and both buttons are disabled; the first row cannot move
  // up and the last cannot move down.
  btnPriorityUp->setEnabled(row > 0);
  btnPriorityDown->setEnabled(row >= 0 && row < lstProcs->count() - 1);
  UpdateCropPageStatus(*Pages[7]);
}

}  // namespace tw
