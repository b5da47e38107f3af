#pragma once
// The hidden list box of an added box: the error lines of its batches (cleared when a
// batch starts on an idle bar, appended to at the end of each batch). Its lines fill the
// error list window when the box's error icon is clicked. GUI thread only.
#include <QListWidget>

#include "engine/ProcessorThread.h"

namespace tw {

class TErrorListBox : public QListWidget, public IErrorList {
  Q_OBJECT

 public:
  explicit TErrorListBox(QWidget* parent = nullptr);

  void Clear() override { clear(); }
  void Append(const std::vector<std::string>& lines) override;
  QStringList Lines() const;
};

}  // namespace tw
