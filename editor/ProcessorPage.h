#pragma once
// The "Image Processor" page of the processor editor: the ten procedures as a checked
// list in running order (a tick switches a procedure on, the arrow buttons move it), and
// beside it the parameter page of the selected procedure. Rows and pages are matched by
// the procedures' captions.
#include <QWidget>
#include <array>

#include "engine/Processor.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QToolButton;

namespace tw {

class TParamPage;

class TProcessorPage : public QWidget {
  Q_OBJECT

 public:
  explicit TProcessorPage(QWidget* parent = nullptr);

  // Fills the list in running order: by ascending Priority, table order among equal
  // priorities, so every procedure has exactly one row whatever a preset holds.
  void BuildProcedureList(const TProcessor& processor);
  // name: a procedure's Name or Caption. Switches its page, use box and list row.
  void SetProcedureEnabled(const QString& name, bool enabled);
  // The page with this caption (the last one), or null.
  TParamPage* FindProcedurePage(const QString& caption) const;

  // The page share of the editor's LoadControls and StoreControls (which also stores the
  // running order from the list).
  void LoadControls(const TImageProcs& procs);
  void StoreControls(TImageProcs& procs) const;

  // Keeps the arrow buttons and the crop fields current (the editor's 100 ms timer).
  void UpdateControlStatus();

  QListWidget* lstProcs;
  QToolButton* btnPriorityUp;
  QToolButton* btnPriorityDown;
  QStackedWidget* PageProcessor;
  QLabel* lblPageCaption;
  QLabel* Image18;      // the icon of the drop hint
  QLabel* lblDropHint;  // "Drop image files in this window to preview the result"
  std::array<TParamPage*, EffectCount> Pages{};  // in table order

 public slots:
  void btnPriorityUpClick();
  void btnPriorityDownClick();

 private:
  void lstProcsChange(QListWidgetItem* item);
  void MoveSelectedRow(int step);
  void ShowRowPage(QListWidgetItem* item);
};

}  // namespace tw
