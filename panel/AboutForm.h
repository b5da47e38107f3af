#pragma once
// The about box: the program's name, version and maker, with a link to the web site.
#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

namespace tw {

class TfmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TfmAbout(QWidget* parent = nullptr);

  QTabWidget* page;
  QLabel* Label6;  // the web site address
  QPushButton* Button1;

 public slots:
  void Label6Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tw
