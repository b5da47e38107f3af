/*
 * Creates the panel's actions once, in the constructor, then hands the same objects to each menu
 * or toolbar that shows them. Shortcut, check mark and enabled state live in the action, so a
 * change made there appears wherever the action is shown. Two groups hold the skins and the
 * opacity steps as one-of-many choices, and the lookups find an item in them by caption or by tag.
 * The build methods arrange what the constructor made and connect no handlers.
 */
#include "panel/MainActions.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <array>
#include <tuple>

#include "panel/Settings.h"
#include "panel/Skins.h"
#include "widgets/Pictures.h"

namespace tw {
namespace {

// The submenu belongs to the menu it is added to, but the items keep their own parent, so they can
// be shown elsewhere too.
void AddSubMenu(QMenu& menu, const QString& title, const char* name, const QList<QAction*>& items) {
  QMenu* sub = menu.addMenu(title);
  sub->setObjectName(name);
  sub->addActions(items);
}

}  // namespace

TMainActions::TMainActions(QObject* parent) : QObject(parent) {
  // In captions "&" marks the mnemonic letter and "&&" shows one ampersand, so actBCBox reads
  // "Brightness & Contrast Vessa".
  actCustomBox = NewAction("actCustomBox", "Custom &Vessa");
  actResizeBox = NewAction("actResizeBox", "&Resize Vessa");
  actBCBox = NewAction("actBCBox", "&Brightness && Contrast Vessa");
  actRGBBox = NewAction("actRGBBox", "&Color Balance Vessa");
  actHSLBox = NewAction("actHSLBox", "&Hue && Saturation Vessa");
  const std::array<std::tuple<QAction*, QKeyCombination, const char*>, 5> boxes{{
      {actCustomBox, Qt::CTRL | Qt::Key_1, "box-custom"},
      {actResizeBox, Qt::CTRL | Qt::Key_R, "box-resize"},
      {actBCBox, Qt::CTRL | Qt::Key_B, "box-bc"},
      {actRGBBox, Qt::CTRL | Qt::Key_C, "box-rgb"},
      {actHSLBox, Qt::CTRL | Qt::Key_H, "box-hsl"},
  }};
  for (const auto& [action, key, picture] : boxes) {
    action->setShortcut(key);
    action->setIcon(SvgIcon(picture));
  }
  mnuClearVessas = NewAction("mnuClearVessas", "Clear Vessas");
  mnuRunOnStartup = NewCheckAction("mnuRunOnStartup", "Run on Startup");
  actClose = NewAction("actClose", "Exit");

  // A QActionGroup is exclusive by default, so checking one item unchecks the previous one.
  // BuildMenuBar lists the items in the order they are added here.
  SkinGroup = new QActionGroup(this);
  for (const QString& caption : SkinCaptions())
    SkinGroup->addAction(NewCheckAction(qPrintable("mnuSkin" + caption), caption));
  OpacityGroup = new QActionGroup(this);
  for (int tag : kOpacityTags) {
    // Tag 10 gives the name mnuOpacity100 and the caption 100%; the last percent sign has no digit
    // after it, so arg() leaves it as text.
    QAction* item = NewCheckAction(qPrintable(QString("mnuOpacity%1").arg(tag * 10)),
                                   QString("%1%").arg(tag * 10));
    // The tag, not the caption, identifies the item: OpacityItem searches for it and the panel
    // computes the opacity from it.
    item->setData(tag);
    OpacityGroup->addAction(item);
  }
  actHint = NewCheckAction("actHint", "Show Hint");
  actHint->setToolTip("Activate/Deactivate Hint");
  mnuAlwaysonTop = NewCheckAction("mnuAlwaysonTop", "Always on Top");
  // Hiding the action hides it in both menus that hold it, while its check state can still be set.
  mnuAlwaysonTop->setVisible(false);
  actAutoSize = NewCheckAction("actAutoSize", "Auto Resize");
  actAutoSize->setToolTip("Auto resize window to accomodate new Vessa");
  mnuAutoHide = NewCheckAction("mnuAutoHide", "Auto Hide");

  mnuHelp = NewAction("mnuHelp", "Tarnwell Help");
  mnuHelp->setShortcut(Qt::Key_F1);
  mnuWebsite = NewAction("mnuWebsite", "Visit Our Website...");
  mnuAbout = NewAction("mnuAbout", "About");
  actShow = NewAction("actShow", "Show");
}

QAction* TMainActions::NewAction(const char* name, const QString& caption) {
  // The parent is this object and not a menu, so deleting a menu leaves the shared actions alive.
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  // The panel is a tool window: its shortcuts work while it is the active window.
  action->setShortcutContext(Qt::WindowShortcut);
  return action;
}

QAction* TMainActions::NewCheckAction(const char* name, const QString& caption) {
  QAction* action = NewAction(name, caption);
  action->setCheckable(true);
  return action;
}

QList<QAction*> TMainActions::BoxActions() const {
  return {actCustomBox, actResizeBox, actBCBox, actRGBBox, actHSLBox};
}

QAction* TMainActions::SkinItem(const QString& caption) const {
  for (QAction* item : SkinGroup->actions())
    if (item->text().compare(caption, Qt::CaseInsensitive) == 0) return item;
  return nullptr;
}

QAction* TMainActions::OpacityItem(int tag) const {
  for (QAction* item : OpacityGroup->actions())
    if (item->data().toInt() == tag) return item;
  return nullptr;
}

void TMainActions::BuildMenuBar(QMenuBar& bar, QWidget* menuParent) const {
  // QMenuBar::addMenu does not take ownership of a menu passed to it, so each of the three needs a
  // parent here.
  auto* program = new QMenu("&Tarnwell", menuParent);
  program->setObjectName("mnuTarnwell");
  QMenu* newBox = program->addMenu("&New Vessa");
  newBox->setObjectName("mnuNewVessa");
  newBox->addAction(actCustomBox);
  newBox->addSeparator();
  newBox->addActions({actResizeBox, actBCBox, actRGBBox, actHSLBox});
  program->addAction(mnuClearVessas);
  program->addSeparator();
  program->addAction(mnuRunOnStartup);
  program->addSeparator();
  program->addAction(actClose);

  auto* view = new QMenu("&View", menuParent);
  view->setObjectName("mnuView");
  AddSubMenu(*view, "Skin", "mnuSkin", SkinGroup->actions());
  AddSubMenu(*view, "Opacity", "mnuOpacity", OpacityGroup->actions());
  view->addSeparator();
  view->addAction(actHint);
  view->addSeparator();
  view->addActions({mnuAlwaysonTop, actAutoSize, mnuAutoHide});

  auto* help = new QMenu("&Help", menuParent);
  help->setObjectName("mnuHelpMenu");
  help->addActions({mnuHelp, mnuWebsite});
  help->addSeparator();
  help->addAction(mnuAbout);

  for (QMenu* menu : {program, view, help}) {
    menu->setToolTipsVisible(false);
    bar.addMenu(menu);
  }
}

void TMainActions::BuildToolBar(QToolBar& bar) const {
  bar.addAction(actCustomBox);
  bar.addSeparator();
  bar.addActions({actResizeBox, actBCBox, actRGBBox, actHSLBox});
}

void TMainActions::BuildTrayMenu(QMenu& menu) const {
  menu.addAction(actShow);
  menu.addSeparator();
  // These are the same objects as in the View menu, so there is no second check mark to keep in
  // step.
  menu.addActions({mnuAlwaysonTop, mnuAutoHide});
  menu.addSeparator();
  menu.addAction(actClose);
}

}  // namespace tw
