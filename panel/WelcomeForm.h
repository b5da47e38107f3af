#pragma once
// The welcome notice of the first start: how auto hide works and how to use the boxes.
// OK ends it with Accepted when "Don't show this window again" is ticked (the panel then
// stops showing it), with Rejected otherwise; the close box also rejects.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tw {

class TfmWelcome : public QDialog {
  Q_OBJECT

 public:
  // Without a tray the notice tells how to bring the panel back and switch auto hide off
  // without one.
  explicit TfmWelcome(bool trayAvailable, QWidget* parent = nullptr);

  QScrollArea* scrollBox;
  QLabel* Label9;  // "Click here to know more about Tarnwell": help on getting started
  QCheckBox* CheckBox1;
  QPushButton* Button1;

 public slots:
  void Button1Click();
  void Label9Click();

 signals:
  // The link asks for the help page on getting started; the panel opens it.
  void HelpRequested(int context);

 public:
  static constexpr int kHelpContext = 20;
};

}  // namespace tw
