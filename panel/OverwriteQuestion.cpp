/*
 * Asks a modal Yes/No question with the two to-all choices and maps the button pressed to a
 * TOverwriteAnswer. exec runs its own event loop until the box closes, so the caller waits for the
 * answer.
 */
#include "panel/OverwriteQuestion.h"

#include <QMessageBox>
#include <QTimer>

#include "widgets/WindowPlacement.h"

namespace tw {

TOverwriteAnswer AskOverwriteQuestion(const QString& question, QWidget* parent) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll,
                  parent);
  box.setObjectName("OverwriteQuestion");
  // The panel stays on top of everything, so the question must too.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  // Queued so that it runs inside exec, once the box has been shown and has its size.
  QTimer::singleShot(0, &box, [&box] { CenterOnScreen(box); });
  switch (box.exec()) {
    case QMessageBox::Yes:
      return TOverwriteAnswer::Yes;
    case QMessageBox::YesToAll:
      return TOverwriteAnswer::YesToAll;
    case QMessageBox::NoToAll:
      return TOverwriteAnswer::NoToAll;
    default:
      return TOverwriteAnswer::No;
  }
}

}  // namespace tw
