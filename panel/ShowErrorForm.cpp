/*
 * Builds the error list window and keeps its total in step with the rows. FormShow counts the rows
 * of lst itself, and it runs when the window is shown, when it becomes active and after ShowLines
 * has refilled the list.
 */
#include "panel/ShowErrorForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/WindowPlacement.h"

namespace tw {

TfmShowError::TfmShowError(QWidget* parent)
    : QDialog(parent, Qt::Tool),
      lst(new QListWidget(this)),
      lblTotalError(new QLabel(QStringLiteral("Total Error:"), this)),
      Button1(new QPushButton(QStringLiteral("Close"), this)) {
  setWindowTitle(QStringLiteral("Error"));
  resize(435, 417);
  setSizeGripEnabled(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lblTotalError);
  bottom->addStretch();
  bottom->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lst);
  layout->addLayout(bottom);
  connect(Button1, &QPushButton::clicked, this, &QDialog::close);
  CenterOnScreen(*this);
}

void TfmShowError::ShowLines(const QStringList& lines) {
  lst->clear();
  lst->addItems(lines);
  show();
  FormShow();  // also when it was shown already: the count follows the new lines
  // show() does nothing for a window already visible, so raising and activating bring it forward.
  raise();
  activateWindow();
}

void TfmShowError::FormShow() {
  lblTotalError->setText(QStringLiteral("Total Error: ") + QString::number(lst->count()));
}

void TfmShowError::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TfmShowError::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // ActivationChange comes on losing activation as well; isActiveWindow() keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormShow();
}

}  // namespace tw
