#pragma once
// Every action of the panel, created once and shared by the menu bar, the toolbar, the
// tray menu and the keyboard. The panel connects the handlers; this class only builds
// the items, their captions, shortcuts, check states and radio groups.
#include <QAction>
#include <QActionGroup>
#include <QList>
#include <QObject>

class QMenu;
class QMenuBar;
class QToolBar;

namespace tw {

class TMainActions : public QObject {
  Q_OBJECT

 public:
  explicit TMainActions(QObject* parent);

  // The five box actions ("New Vessa" submenu and toolbar).
  QAction* actCustomBox;
  QAction* actResizeBox;
  QAction* actBCBox;
  QAction* actRGBBox;
  QAction* actHSLBox;
  // "Tarnwell" menu.
  QAction* mnuClearVessas;
  QAction* mnuRunOnStartup;
  QAction* actClose;  // "Exit", also in the tray menu
  // "View" menu.
  QActionGroup* SkinGroup;
  QActionGroup* OpacityGroup;  // each item's data is its tag, 10 (100%) down to 2 (20%)
  QAction* actHint;
  QAction* mnuAlwaysonTop;  // never visible; shared with the tray menu
  QAction* actAutoSize;
  QAction* mnuAutoHide;  // shared with the tray menu
  // "Help" menu.
  QAction* mnuHelp;
  QAction* mnuWebsite;
  QAction* mnuAbout;
  // Tray menu.
  QAction* actShow;

  QList<QAction*> BoxActions() const;
  QAction* SkinItem(const QString& caption) const;  // letter case ignored; nullptr if none
  QAction* OpacityItem(int tag) const;              // nullptr if none

  // menuParent owns the menus, so they take its style sheet.
  void BuildMenuBar(QMenuBar& bar, QWidget* menuParent) const;
  void BuildToolBar(QToolBar& bar) const;
  void BuildTrayMenu(QMenu& menu) const;

 private:
  QAction* NewAction(const char* name, const QString& caption);
  QAction* NewCheckAction(const char* name, const QString& caption);
};

}  // namespace tw
