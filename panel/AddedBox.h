#pragma once
// The window of a box the user adds: Resize, Brightness & Contrast, Hue & Saturation,
// Color Balance or Custom. Each holds its quick values (spin edits, toggles and value
// labels whose numbers go into one procedure of the box's settings file), a progress bar,
// a hidden error list, an error icon (shown while the list has lines) and a settings icon.
//
// A box is built like a copy of its type's template: every child is named after the
// template child followed by the box's name ("lblBrightness" + "box3"), so the panel
// finds a box's controls by prefix (FindChildByPrefix). An empty box name builds the
// template itself (named "BoxResize", "BoxBC", "BoxHSL", "BoxRGB", "BoxCustom").
#include <QString>

#include "panel/BoxManager.h"
#include "panel/PicBoxWindow.h"

namespace tw {

class TAddedBox : public TPicBoxWindow {
  Q_OBJECT

 public:
  TAddedBox(TBoxType type, const QString& boxName, QWidget* parent = nullptr);

  const TBoxType BoxType;

  // The prefixes of the type's progress bar and error list ("ProgBC", "lsterrBC", ...).
  static QString BarPrefix(TBoxType type);
  static QString ErrorListPrefix(TBoxType type);

 private:
  void BuildResize();
  void BuildValueLabels(const QStringList& headings, const QStringList& names,
                        const QStringList& hints);
  void BuildCustom();
  void BuildCommon();
  QString ChildName(const QString& templateName) const { return templateName + boxName_; }

  QString boxName_;
};

// The last direct child of box whose name begins with prefix, letter case ignored;
// nullptr when none does.
QWidget* FindChildByPrefix(const QWidget& box, const QString& prefix);

}  // namespace tw
