#pragma once
// Switches the hints (tool tips) of one window and all its widgets on or off, whatever
// widget shows them: it watches the application's tool-tip requests.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tw {

class THintSwitch : public QObject {
  Q_OBJECT

 public:
  // window: the top-level window whose hints this switch governs.
  explicit THintSwitch(QWidget& window);
  ~THintSwitch() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  bool enabled_ = true;
};

}  // namespace tw
