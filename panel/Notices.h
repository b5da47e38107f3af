#pragma once
// What the welcome and minimise notices (and the about box) share: their pictures, drawn in code
// (the panel sliding away at the screen edge, the tray with the program's icon, photos dragged from
// a file manager onto a box), and the way they end.
#include <QPixmap>
#include <QSize>

class QCheckBox;
class QDialog;

namespace tw {

// Sizes in device-independent pixels; drawn at the screens' highest pixel ratio, so they
// stay crisp on HiDPI screens.
QPixmap AutoHidePicture();    // 150 x 113
QPixmap TrayIconPicture();    // 122 x 34
QPixmap HowItWorksPicture();  // 300 x 226
// The program's icon (the resource ":/images/tarnwell.svg") at a size.
QPixmap ProgramIconPicture(QSize size);

// A notice or box of a fixed size: a dialog whose frame offers no maximise or minimise
// button (window managers show them for any plain window, whatever its size limits).
void MakeFixedDialog(QDialog& dialog, QSize size);

// OK of either notice: Accepted when "Don't show this window again" is ticked (the panel
// then turns the notice off), Rejected otherwise. The close box rejects as well.
void EndNotice(QDialog& notice, const QCheckBox& dontShowAgain);

}  // namespace tw
