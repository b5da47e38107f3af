/*
 * Answers a Yes/No question from the store when the user has asked for that, and otherwise shows
 * the box and stores the answer if its check box is ticked.
 */
#include "widgets/DontAskAgain.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "widgets/WindowPlacement.h"

namespace tw {

TDontAskAgain::TDontAskAgain(std::filesystem::path file) : store_(std::move(file)) {}

bool TDontAskAgain::IsDontAskSet(TDsaDialog dialog) const {
  return store_.IsDontAskSet(dialog);
}

TDsaResult TDontAskAgain::ConfirmDontAsk(TDsaDialog dialog, const QString& caption,
                                         const QString& message, QWidget* parent) {
  if (store_.IsDontAskSet(dialog)) return store_.LastResult(dialog);
  QMessageBox box(QMessageBox::Question, caption, message, QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.setCheckBox(new QCheckBox(QStringLiteral("Do not ask me again."), &box));
  // Centred on the screen rather than over the narrow panel, once the box has its size.
  QTimer::singleShot(0, &box, [&box] { CenterOnScreen(box); });
  // Runs the event loop in which the timer above fires, while box is still alive.
  box.exec();
  // Escape counts as a click on No, so everything but Yes gives No. A ticked No is stored too and
  // answers later calls.
  TDsaResult answer = box.clickedButton() == yes ? TDsaResult::Yes : TDsaResult::No;
  if (box.checkBox()->isChecked()) store_.Store(dialog, answer);
  return answer;
}

}  // namespace tw
