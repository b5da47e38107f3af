#pragma once
// The quick box "BoxQuickProcessor": the first box of the column, with nine drop targets
// in two rows (24 x 24 pictures, the custom target 50 x 24) and a hidden progress bar
// 4 pixels high under each target that runs a batch. Client area 130 x 60.
#include <QLabel>
#include <array>
#include <optional>

#include "panel/PicBoxWindow.h"
#include "widgets/ProgressBar.h"

namespace tw {

enum class TQuickTarget {
  RotateLeft,
  RotateRight,
  Rotate180,
  HFlip,
  VFlip,
  AutoLevel,
  AutoContrast,
  RedEye,
  CustomBox,
};
inline constexpr int QuickTargetCount = 9;

class TQuickBox : public TPicBoxWindow {
  Q_OBJECT

 public:
  static constexpr int ClientHeight = 60;

  explicit TQuickBox(QWidget* parent = nullptr);

  QLabel& Target(TQuickTarget target) const;
  // The red-eye target has no bar: it opens a window instead of running a batch.
  TProgressBar* ProgressBar(TQuickTarget target) const;

  // The target under a point in client coordinates, tested in table order with both
  // edge lines inside; none between targets.
  std::optional<TQuickTarget> TargetAt(const QPoint& clientPos) const;

  // A target whose window is not part of the program yet is drawn greyed, takes no drops
  // and says so in its hint.
  void SetTargetAvailable(TQuickTarget target, bool available, const QString& missingHint = {});
  bool IsTargetAvailable(TQuickTarget target) const;
  // The target a drag is over, marked by a frame; none while no drag is over a target.
  std::optional<TQuickTarget> HighlightedTarget() const { return highlighted_; }

 protected:
  bool AcceptsDropAt(const QPoint& clientPos) const override;
  void ShowDropSpot(const std::optional<QPoint>& clientPos) override;

 private:
  void DrawTarget(TQuickTarget target);

  std::array<QLabel*, QuickTargetCount> targets_{};
  std::array<TProgressBar*, QuickTargetCount> bars_{};
  std::array<bool, QuickTargetCount> available_{};
  QFrame* dropFrame_;
  std::optional<TQuickTarget> highlighted_;
};

}  // namespace tw
