/*
 * Holds error lines as items of a list that hides itself on construction; Append adds below what
 * is there, and Lines reads the texts back in order.
 */
#include "panel/ErrorListBox.h"

namespace tw {

TErrorListBox::TErrorListBox(QWidget* parent) : QListWidget(parent) {
  hide();
}

void TErrorListBox::Append(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) addItem(QString::fromStdString(line));
}

QStringList TErrorListBox::Lines() const {
  QStringList lines;
  for (int i = 0; i < count(); ++i) lines.append(item(i)->text());
  return lines;
}

}  // namespace tw
