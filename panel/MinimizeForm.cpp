/*
 * Builds the notice shown when the panel goes to the tray: a wrapped text, the tray picture when
 * trayAvailable is true, and a bottom row with the tick box and OK. The same flag picks the text
 * and the picture, so the two agree. OK hands the tick box to EndNotice, which turns its state
 * into the dialog's result.
 */
#include "panel/MinimizeForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "panel/Notices.h"
#include "widgets/WindowPlacement.h"

namespace tw {

QString TfmMinimize::NoticeText(bool trayAvailable) {
  if (trayAvailable)
    return QStringLiteral(
        "The Tarnwell window will be minimized on tray. To restore it back, click the "
        "Tarnwell tray icon.");
  return QStringLiteral(
      "The Tarnwell window will be hidden. This desktop shows no tray icons: to restore it "
      "back, start Tarnwell again.");
}

TfmMinimize::TfmMinimize(bool trayAvailable, QWidget* parent)
    : QDialog(parent),
      lblText(new QLabel(NoticeText(trayAvailable), this)),
      imgTray(nullptr),
      CheckBox1(new QCheckBox(QStringLiteral("Don't show this window again"), this)),
      Button1(new QPushButton(QStringLiteral("OK"), this)) {
  setWindowTitle(QStringLiteral("Hint: Minimize on Tray"));
  MakeFixedDialog(*this, {347, 199});
  lblText->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblText);
  if (trayAvailable) {
    imgTray = new QLabel(this);
    imgTray->setPixmap(TrayIconPicture());
    // Size in logical pixels: at ratio 2 the pixmap holds 244 x 68 pixels but the label stays 122
    // x 34.
    imgTray->setFixedSize(imgTray->pixmap().deviceIndependentSize().toSize());
    layout->addWidget(imgTray, 0, Qt::AlignHCenter);
  }
  layout->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(CheckBox1);
  bottom->addStretch();
  bottom->addWidget(Button1);
  layout->addLayout(bottom);

  // Ticked beforehand, so pressing OK at once ends with Accepted.
  CheckBox1->setChecked(true);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TfmMinimize::Button1Click);
  CenterOnScreen(*this);
}

void TfmMinimize::Button1Click() {
  EndNotice(*this, *CheckBox1);
}

}  // namespace tw
