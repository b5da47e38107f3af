#pragma once
// The notice shown when the panel is hidden to the tray. Where the desktop shows no tray
// icons it says instead that starting Tarnwell again brings the panel back. OK ends it
// with Accepted when "Don't show this window again" is ticked, Rejected otherwise.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tw {

class TfmMinimize : public QDialog {
  Q_OBJECT

 public:
  // trayAvailable: whether the desktop shows tray icons
  // (QSystemTrayIcon::isSystemTrayAvailable()).
  explicit TfmMinimize(bool trayAvailable, QWidget* parent = nullptr);

  static QString NoticeText(bool trayAvailable);

  QLabel* lblText;
  QLabel* imgTray;  // the tray picture; absent without a tray
  QCheckBox* CheckBox1;
  QPushButton* Button1;

 public slots:
  void Button1Click();
};

}  // namespace tw
