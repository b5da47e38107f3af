#pragma once
// Answers the message boxes a dialog shows while a test drives it: records the text and
// icon of each and presses its default button.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

namespace tw::test {

class TMessageBoxCatcher {
 public:
  TMessageBoxCatcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      Texts << box->text();
      Icons << box->icon();
      box->accept();
    });
    timer_.start();
  }

  QStringList Texts;
  QList<QMessageBox::Icon> Icons;

 private:
  QTimer timer_;
};

}  // namespace tw::test
