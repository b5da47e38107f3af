#pragma once
// The error list: the last errors of a box, one line per failed file, with their count.
// Created hidden at start and reused; closing hides it.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace tw {

class TfmShowError : public QDialog {
  Q_OBJECT

 public:
  explicit TfmShowError(QWidget* parent = nullptr);

  // Replaces the lines with a copy of lines and shows the window without waiting.
  void ShowLines(const QStringList& lines);

  QListWidget* lst;
  QLabel* lblTotalError;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FormShow();
};

}  // namespace tw
