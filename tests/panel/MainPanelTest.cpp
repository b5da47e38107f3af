// The main panel: its menus and actions, skins, opacity, hints, where it stands when
// shown, the box column's layout and what closing stores. Runs with its
// data folder in a temporary folder; each case writes the "Tarnwell.ini" it starts from.
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "panel/MainForm.h"
#include "panel/Settings.h"
#include "panel/Skins.h"
#include "platform/IniFile.h"
#include "widgets/WindowPlacement.h"

namespace tw {
namespace {

// The panel's fixed rows: top grip, caption, menu and toolbar dock, bottom panel, grip.
constexpr int ChromeHeight = 2 + 25 + 49 + 19 + 3;

// Separators become "-", so one list comparison checks the grouping and order of the items as well
// as their names. Ampersands stay in the text, and hidden actions are listed too.
QStringList ItemTexts(const QList<QAction*>& actions) {
  QStringList texts;
  for (const QAction* action : actions) texts.append(action->isSeparator() ? "-" : action->text());
  return texts;
}

// The title has to match exactly, ampersand included: "&View" finds its menu, "View" gives null.
QMenu* MenuOf(const QMenuBar& bar, const QString& title) {
  for (QAction* action : bar.actions())
    if (action->text() == title) return action->menu();
  return nullptr;
}

}  // namespace

// Each case builds its own panel from an ini file in the shared temporary folder, drives it
// through its actions or mouse events, and then checks the widgets or the stored settings. The
// expected positions are worked out from the real screen, so they hold for differing screen sizes.
class TMainPanelTest : public QObject {
  Q_OBJECT

 private:
  // Declared before panel_ so that it is destroyed after it: the folder is still there if a panel
  // writes its state while going away.
  QTemporaryDir home_;
  std::unique_ptr<TfmMain> panel_;

  std::filesystem::path IniPath() const { return (home_.path() + "/Tarnwell.ini").toStdString(); }
  // The screen without the space that task bars and docks reserve, which can make it smaller than
  // the geometry() used for the parked panel below.
  QRect WorkArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

  // Starts a panel from a fresh "Tarnwell.ini" holding the given Window keys. The welcome
  // notice and auto hide are off unless the keys say otherwise.
  TfmMain& StartPanel(const QList<std::pair<const char*, QString>>& keys = {}) {
    // Without this, a value left by an earlier case, such as an Opacity, could still be found by a
    // case that doesn't write that key.
    std::filesystem::remove(IniPath());
    TIniFile ini(IniPath());
    ini.WriteBool("Window", "FirstTime", false);
    ini.WriteBool("Window", "AutoHide", false);
    // Written after the defaults above, so a case can override them: passing AutoHide "1" replaces
    // the false written just before. All of this has to be done before the panel is built.
    for (const auto& [key, value] : keys) ini.WriteString("Window", key, value.toStdString());
    panel_ = std::make_unique<TfmMain>();
    panel_->show();
    return *panel_;
  }

  // Adds a visible box at the given height in the column without restacking, so the caller decides
  // when RestackBoxes runs. The dock owns the box, and the pointer is good until cleanup()
  // destroys the panel. The outer height is 4 more than clientHeight: 100 gives 104.
  TPicBoxWindow* AddBox(int clientHeight, int y) {
    auto* box = new TPicBoxWindow(panel_->findChild<QWidget*>("BoxDock"));
    box->SetClientHeight(clientHeight);
    box->move(0, y);
    // A child added to a parent that is already on screen stays hidden until it is shown, and the
    // column passes over hidden boxes.
    box->show();
    return box;
  }

 private slots:
  void initTestCase() {
    // When this fails Qt Test runs none of the cases, so no panel is started without a valid
    // folder.
    QVERIFY(home_.isValid());
    // Both variables have to be set before the first panel is built, so that its data and the
    // desktop's per-user configuration folder both lie inside the temporary folder.
    qputenv("TARNWELL_HOME", home_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
  }
  // Qt Test calls this after every case and every data row. Destroying the panel also deletes the
  // boxes that AddBox gave to its dock.
  void cleanup() { panel_.reset(); }

  void window() {
    TfmMain& panel = StartPanel();
    QVERIFY(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // windowType() masks out the hint flags tested above, which leaves the bare window type to
    // compare.
    QCOMPARE(panel.windowType(), Qt::Tool);
    QCOMPARE(panel.windowTitle(), QString("Edit pictures in one drag"));
    QCOMPARE(panel.width(), 140);
    // Equal minimum and maximum sizes keep the user and the window manager from resizing the
    // window.
    QCOMPARE(panel.minimumWidth(), panel.maximumWidth());
    QCOMPARE(panel.minimumHeight(), panel.maximumHeight());  // sized by the panel alone
    QCOMPARE(panel.findChild<QWidget*>("BoxDock")->width(), 134);
    for (const char* name :
         {"Image11", "imgWinCaption", "btnMin", "btnClose", "Panel4", "Panel5", "TBXToolbar1",
          "TBXToolbar2", "pgScroller", "pnlBottom", "Label1", "Image12", "BoxQuickProcessor"})
      QVERIFY2(panel.findChild<QWidget*>(name), name);
    // The button covers x 100 to 117, so the close image at 118 follows it without a gap.
    QCOMPARE(panel.findChild<QWidget*>("btnMin")->geometry(), QRect(100, 5, 18, 14));
    QCOMPARE(panel.findChild<QWidget*>("btnClose2")->geometry(), QRect(118, 5, 19, 14));
    QVERIFY(panel.findChild<QWidget*>("btnClose2")->isHidden());
  }

  // In the texts a single "&" marks the access key and "&&" stands for one visible ampersand. An
  // empty QKeySequence means the action must have no shortcut.
  void actionsAndShortcuts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("custom box") << "actCustomBox"
                                << "Custom &Vessa" << QKeySequence("Ctrl+1") << true;
    QTest::newRow("resize box") << "actResizeBox"
                                << "&Resize Vessa" << QKeySequence("Ctrl+R") << true;
    QTest::newRow("hsl box") << "actHSLBox"
                             << "&Hue && Saturation Vessa" << QKeySequence("Ctrl+H") << true;
    QTest::newRow("rgb box") << "actRGBBox"
                             << "&Color Balance Vessa" << QKeySequence("Ctrl+C") << true;
    QTest::newRow("bc box") << "actBCBox"
                            << "&Brightness && Contrast Vessa" << QKeySequence("Ctrl+B") << true;
    QTest::newRow("clear boxes") << "mnuClearVessas"
                                 << "Clear Vessas" << QKeySequence() << true;
    QTest::newRow("help") << "mnuHelp"
                          << "Tarnwell Help" << QKeySequence(Qt::Key_F1) << true;
    QTest::newRow("web site") << "mnuWebsite"
                              << "Visit Our Website..." << QKeySequence() << true;
    QTest::newRow("about") << "mnuAbout"
                           << "About" << QKeySequence() << true;
    QTest::newRow("hint") << "actHint"
                          << "Show Hint" << QKeySequence() << true;
    QTest::newRow("auto size") << "actAutoSize"
                               << "Auto Resize" << QKeySequence() << true;
    QTest::newRow("show") << "actShow"
                          << "Show" << QKeySequence() << true;
    QTest::newRow("exit") << "actClose"
                          << "Exit" << QKeySequence() << true;
  }
  void actionsAndShortcuts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, enabled);
    const QAction* action = StartPanel().Actions().findChild<QAction*>(name);
    // Leaves the case when the lookup by object name finds nothing, before the pointer is used.
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    QCOMPARE(action->isEnabled(), enabled);
  }

  void menusToolbarAndTrayMenu() {
    TfmMain& panel = StartPanel();
    const auto* bar = panel.findChild<QMenuBar*>("TBXToolbar1");
    QCOMPARE(ItemTexts(bar->actions()), (QStringList{"&Tarnwell", "&View", "&Help"}));
    QCOMPARE(ItemTexts(MenuOf(*bar, "&Tarnwell")->actions()),
             (QStringList{"&New Vessa", "Clear Vessas", "-", "Run on Startup", "-", "Exit"}));
    QCOMPARE(ItemTexts(MenuOf(*bar, "&View")->actions()),
             (QStringList{"Skin", "Opacity", "-", "Show Hint", "-", "Always on Top", "Auto Resize",
                          "Auto Hide"}));
    QCOMPARE(ItemTexts(MenuOf(*bar, "&Help")->actions()),
             (QStringList{"Tarnwell Help", "Visit Our Website...", "-", "About"}));
    // The submenu is looked up by object name from the panel, since it is reached as a child and
    // not through the menu bar.
    const QMenu* newBox = panel.findChild<QMenu*>("mnuNewVessa");
    QCOMPARE(ItemTexts(newBox->actions()),
             (QStringList{"Custom &Vessa", "-", "&Resize Vessa", "&Brightness && Contrast Vessa",
                          "&Color Balance Vessa", "&Hue && Saturation Vessa"}));
    QVERIFY(newBox->menuAction()->isEnabled());
    QCOMPARE(ItemTexts(panel.findChild<QMenu*>("mnuSkin")->actions()), SkinCaptions());
    QCOMPARE(ItemTexts(panel.findChild<QMenu*>("mnuOpacity")->actions()),
             (QStringList{"100%", "90%", "80%", "70%", "60%", "50%", "40%", "30%", "20%"}));
    QCOMPARE(ItemTexts(panel.findChild<QToolBar*>("TBXToolbar2")->actions()),
             (QStringList{"Custom &Vessa", "-", "&Resize Vessa", "&Brightness && Contrast Vessa",
                          "&Color Balance Vessa", "&Hue && Saturation Vessa"}));
    QCOMPARE(ItemTexts(panel.findChild<QMenu*>("mnuTray")->actions()),
             (QStringList{"Show", "-", "Always on Top", "Auto Hide", "-", "Exit"}));
    // ItemTexts lists actions whether they are visible or not, which is why "Always on Top"
    // appears in the View and tray lists above although the user doesn't see it.
    QVERIFY(!panel.Actions().mnuAlwaysonTop->isVisible());
    // One action behind each menu item and its toolbar button.
    QCOMPARE(panel.findChild<QToolBar*>("TBXToolbar2")->actions().first(),
             panel.Actions().actCustomBox);
  }

  void opacityItemsFormOneGroup() {
    TfmMain& panel = StartPanel();
    TMainActions& actions = panel.Actions();
    // Items are numbered in tenths, so 9 is 90% and 5 is 50%. Choosing two in turn shows that the
    // second clears the first; otherwise the count below would be 2.
    actions.OpacityItem(9)->trigger();
    actions.OpacityItem(5)->trigger();
    int checked = 0;
    for (const QAction* item : actions.OpacityGroup->actions()) checked += item->isChecked();
    QCOMPARE(checked, 1);
    QVERIFY(actions.OpacityItem(5)->isChecked());
    QCOMPARE(Settings().Opacity(), 50);
    // Opacity is counted in 255 steps: 50% is 127.5, taken up to 128.
    QCOMPARE(panel.windowOpacity(), 128 / 255.0);
  }

  void storedOpacitySelectsItem_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("checkedTag");  // 0: none
    QTest::addColumn<double>("opacity");
    // A stored value between two items falls to the lower one, and the panel takes that item's
    // opacity too: 128/255 for 50%, not the 140/255 or so that 55% would give.
    QTest::newRow("55 selects 50%") << "55" << 5 << 128 / 255.0;
    QTest::newRow("100") << "100" << 10 << 1.0;
    QTest::newRow("20") << "20" << 2 << 51 / 255.0;
    // Values outside 20 to 100 check no item and leave the panel opaque, so a stored 0 can't make
    // it invisible.
    QTest::newRow("0 selects none") << "0" << 0 << 1.0;
    QTest::newRow("150 selects none") << "150" << 0 << 1.0;
  }
  void storedOpacitySelectsItem() {
    QFETCH(QString, stored);
    QFETCH(int, checkedTag);
    QFETCH(double, opacity);
    TfmMain& panel = StartPanel({{"Opacity", stored}});
    const QAction* checked = panel.Actions().OpacityGroup->checkedAction();
    // checkedAction() is null when no item is checked, which maps to the 0 used in the rows.
    QCOMPARE(checked ? checked->data().toInt() : 0, checkedTag);
    QCOMPARE(panel.windowOpacity(), opacity);
  }

  // Three names are involved: the caption found in the ini file, the theme it leads to, and the
  // caption written back on closing. They can differ: "MacOS" uses the theme "Nexos3" but is
  // stored as "MacOS" again.
  void skins_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("storedAtClose");
    QTest::newRow("default skin") << ""
                                  << "Athen"
                                  << "Athen";
    QTest::newRow("MacOS") << "MacOS"
                           << "Nexos3"
                           << "MacOS";
    // Matching ignores case, and closing writes the caption in its proper spelling.
    QTest::newRow("tristan, any case") << "tristan"
                                       << "Tristan2"
                                       << "Tristan";
    QTest::newRow("Xito") << "Xito"
                          << "Xito"
                          << "Xito";
    QTest::newRow("unknown keeps the style") << "Mauve"
                                             << ""
                                             << "";
  }
  void skins() {
    QFETCH(QString, stored);
    QFETCH(QString, theme);
    QFETCH(QString, storedAtClose);
    // For the default skin the key is left out of the ini file altogether, rather than written
    // without a value.
    TfmMain& panel = stored.isEmpty() ? StartPanel() : StartPanel({{"Skin", stored}});
    QCOMPARE(panel.CurrentThemeName(), theme);
    QCOMPARE(panel.styleSheet(), SkinStyleSheet(theme));
    // The skin is read back only after closing, because closing is what stores it.
    panel.close();
    QCOMPARE(Settings().Skin(), storedAtClose);
  }

  void choosingSkinRestylesPanel() {
    TfmMain& panel = StartPanel();
    // All skins are applied to the same panel, one after another. Comparing the whole style sheet
    // shows that each choice replaces the one before instead of adding to it.
    for (const QString& caption : SkinCaptions()) {
      panel.Actions().SkinItem(caption)->trigger();
      QCOMPARE(panel.styleSheet(), SkinStyleSheet(ThemeForSkin(caption)));
      QVERIFY(panel.Actions().SkinItem(caption)->isChecked());
    }
  }

  void hints_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("on") << "1" << true;
    QTest::newRow("off") << "0" << false;
  }
  void hints() {
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    TfmMain& panel = StartPanel({{"BalloonHint", stored}});
    QCOMPARE(panel.Actions().actHint->isChecked(), shown);
    QLabel& target = panel.BoxQuickProcessor().Target(TQuickTarget::RotateLeft);
    // The tooltip request is sent straight to the target, so the case needs neither a resting
    // cursor nor the usual delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), target.mapToGlobal(QPoint(3, 3)));
    QCoreApplication::sendEvent(&target, &help);
    QCOMPARE(QToolTip::isVisible(), shown);
    // The tooltip belongs to the application and not to the panel, so it is dismissed here instead
    // of being left to the next row.
    QToolTip::hideText();
    // Triggering flips the stored state, so the two rows cover switching hints off and switching
    // them on.
    panel.Actions().actHint->trigger();
    QCOMPARE(panel.HintsEnabled(), !shown);
  }

  void placementWhenShown_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QRect>("expected");  // x -1 stands for the work-area width - 140
    QTest::newRow("-100 is the right-hand default") << "-100"
                                                    << "50"
                                                    << "300" << QRect(-1, 50, 140, 300);
    QTest::newRow("stored left") << "200"
                                 << "40"
                                 << "250" << QRect(200, 40, 140, 250);
    QTest::newRow("left beyond the work area") << "100000"
                                               << "40"
                                               << "250" << QRect(-1, 40, 140, 250);
    // A negative expected y is measured up from the bottom of the work area: with a height of
    // 1000, -250 becomes 750, which puts a 250 high panel exactly on the bottom.
    QTest::newRow("bottom below the work area") << "10"
                                                << "100000"
                                                << "250" << QRect(10, -250, 140, 250);
  }
  void placementWhenShown() {
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QString, height);
    QFETCH(QRect, expected);
    const QRect work = WorkArea();
    // moveLeft shifts the rectangle and keeps its size, whereas setX would move only the left edge
    // and change the width. On a work area 1920 wide the panel is expected at 1780.
    if (expected.x() == -1) expected.moveLeft(work.width() - 140);
    if (expected.y() < 0) expected.moveTop(work.height() + expected.y());
    // Automatic resizing is off so that the stored height is used and not one fitted to the boxes.
    const TfmMain& panel =
        StartPanel({{"Left", left}, {"Top", top}, {"Height", height}, {"AutoResize", "0"}});
    QCOMPARE(panel.geometry(), expected);
  }

  // Doesn't use StartPanel, which would also write AutoHide. Here only the welcome notice is
  // switched off, and position, height and the rest come from the panel's own defaults.
  void firstStartFitsHeightOnWorkAreaBottom() {
    std::filesystem::remove(IniPath());
    TIniFile(IniPath()).WriteBool("Window", "FirstTime", false);
    panel_ = std::make_unique<TfmMain>();
    panel_->show();
    const QRect work = WorkArea();
    const int height = panel_->BoxQuickProcessor().height() + ChromeHeight;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a work area of
    // rows 0 to 999 and a panel 300 high, the top is 1000 - 300 = 700.
    QCOMPARE(panel_->geometry(),
             QRect(work.width() - 140, work.bottom() + 1 - height, 140, height));
  }

  void fitHeightToBoxes_data() {
    QTest::addColumn<bool>("onBottom");
    QTest::newRow("bottom on the work area's bottom stays there") << true;
    QTest::newRow("elsewhere the top stays") << false;
  }
  void fitHeightToBoxes() {
    QFETCH(bool, onBottom);
    const QRect work = WorkArea();
    const int top = onBottom ? work.height() - 300 : 30;
    TfmMain& panel = StartPanel({{"Top", QString::number(top)}});
    // Taken before the box is added, so that it can be compared with the bottom after the panel
    // has grown.
    const int bottom = panel.geometry().bottom();
    AddBox(100, panel.Column().NextDockPos());
    panel.Column().RestackBoxes();
    // The box adds 104, its client height of 100 plus 4. ChromeHeight adds the fixed rows: 2 + 25
    // + 49 + 19 + 3 = 98.
    const int height = panel.BoxQuickProcessor().height() + 104 + ChromeHeight;
    QCOMPARE(panel.height(), height);
    if (onBottom)
      QCOMPARE(panel.geometry().bottom(), bottom);
    else
      QCOMPARE(panel.y(), top);
  }

  void columnTallerThanWorkAreaScrolls() {
    TfmMain& panel = StartPanel();
    // This box alone is as high as the work area, so with the quick box and the fixed rows the
    // column can't fit. The panel must stop at the work area's height and start at its top.
    AddBox(WorkArea().height(), panel.Column().NextDockPos());
    panel.Column().RestackBoxes();
    QCOMPARE(panel.height(), WorkArea().height());
    QCOMPARE(panel.y(), WorkArea().y());
  }

  void autoResizeOffKeepsHeight() {
    TfmMain& panel = StartPanel({{"AutoResize", "0"}, {"Height", "400"}});
    AddBox(100, panel.Column().NextDockPos());
    panel.Column().RestackBoxes();
    QCOMPARE(panel.height(), 400);
  }

  void restackBoxes() {
    TfmMain& panel = StartPanel({{"AutoResize", "0"}, {"Height", "500"}});
    TQuickBox& quick = panel.BoxQuickProcessor();
    // The lower box is created first, so the expected order can only come from the boxes'
    // positions and not from the order of creation.
    TPicBoxWindow* lower = AddBox(40, 300);
    TPicBoxWindow* upper = AddBox(30, 150);
    TPicBoxWindow* hidden = AddBox(20, 100);
    hidden->hide();
    // Before restacking, the next free position is the bottom of the lowest visible box, gaps
    // included: 300 + 44 beats the other box's 150 + 34.
    QCOMPARE(panel.Column().NextDockPos(), 300 + 44);
    panel.Column().RestackBoxes();
    QCOMPARE(quick.y(), 0);
    // The hidden box gets no room: the visible ones follow the quick box directly, in order of
    // their y.
    QCOMPARE(upper->y(), quick.height());
    QCOMPARE(lower->y(), quick.height() + upper->height());
    QCOMPARE(panel.Column().LastBoxBottom(), quick.height() + 34 + 44);
    QCOMPARE(panel.Column().NextDockPos(), panel.Column().LastBoxBottom());
    const auto* scroller = panel.findChild<QScrollArea*>("pgScroller");
    // The inner panel fills the scroll area when the column is short and grows past it, so that it
    // can scroll, when the column is long.
    QCOMPARE(panel.findChild<QWidget*>("pnlBoxes")->height(),
             std::max(panel.Column().LastBoxBottom(), scroller->height()));
  }

  void draggingABoxReordersTheColumn() {
    TfmMain& panel = StartPanel({{"AutoResize", "0"}, {"Height", "500"}});
    TQuickBox& quick = panel.BoxQuickProcessor();
    TPicBoxWindow* box = AddBox(30, quick.height());
    // A box from AddBox has no handler, so the case supplies one that restacks the column after
    // the move.
    box->OnBoxMoved = [&panel](TPicBoxWindow*) { panel.Column().RestackBoxes(); };
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(5, 5));
    // Aims at row 1 of the column. As the box was gripped 5 below its top, this asks for a top of
    // -4, above the quick box at 0, and restacking then puts the dragged box first. The event is
    // built by hand so that it carries the held left button and an exact global position.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, -box->y() + 1),
                     box->mapToGlobal(QPointF(5, -box->y() + 1)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(box, &move);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(box->y(), 0);
    QCOMPARE(quick.y(), box->height());
  }

  void mouseDrags_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("change");  // added to the panel's geometry
    QTest::newRow("caption moves") << "imgWinCaption" << QPoint(-60, 45) << QRect(-60, 45, 0, 0);
    // Only the vertical part of the drag counts. Going up 40 moves y by -40 and adds 40 to the
    // height, so the bottom edge stays put; the 5 sideways is ignored.
    QTest::newRow("top grip moves the top edge")
        << "Image11" << QPoint(5, -40) << QRect(0, -40, 0, 40);
    QTest::newRow("bottom grip moves the bottom edge")
        << "Image12" << QPoint(5, 50) << QRect(0, 0, 0, 50);
    // From a height of 250 the fixed rows are all that is left, the other edge in place.
    const int shrink = 250 - ChromeHeight;
    // The edge stops after 250 - 98 = 152 pixels although the mouse goes on to 400.
    QTest::newRow("top grip past the bottom")
        << "Image11" << QPoint(5, 400) << QRect(0, shrink, 0, -shrink);
    QTest::newRow("bottom grip past the top")
        << "Image12" << QPoint(5, -400) << QRect(0, 0, 0, -shrink);
  }
  void mouseDrags() {
    QFETCH(QString, control);
    QFETCH(QPoint, delta);
    QFETCH(QRect, change);
    // The position leaves room for the drags to the left and upwards, and automatic resizing is
    // off so that the height starts at 250.
    TfmMain& panel =
        StartPanel({{"AutoResize", "0"}, {"Left", "300"}, {"Top", "200"}, {"Height", "250"}});
    auto* widget = panel.findChild<QWidget*>(control);
    const QRect before = panel.geometry();
    // The grip rows are only 2 and 3 pixels high, so the press has to be at y 1 to land inside
    // both.
    const QPoint start(10, 1);
    QTest::mousePress(widget, Qt::LeftButton, {}, start);
    // Worked out before the move is sent, because the control travels with the panel and its local
    // coordinates then mean another place on the screen.
    const QPointF to = widget->mapToGlobal(QPointF(start + delta));
    QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, start + delta);
    const QRect expected(before.topLeft() + change.topLeft(), before.size() + change.size());
    QCOMPARE(panel.geometry(), expected);
  }

  void hoverImagesFollowTheCursor() {
    TfmMain& panel = StartPanel({{"AutoResize", "0"}, {"Left", "300"}, {"Top", "200"}});
    auto* close = panel.findChild<QWidget*>("btnClose");
    auto* closeHover = panel.findChild<QWidget*>("btnClose2");
    // The point (width, height) lies one pixel past the widget's own rectangle, so the hover area
    // has to include that edge.
    QCursor::setPos(close->mapToGlobal(QPoint(close->width(), close->height())));  // corner counts
    // The hover image changes some time after the cursor moves, so the check is repeated while
    // events are processed.
    QTRY_VERIFY(closeHover->isVisible());
    QVERIFY(panel.findChild<QWidget*>("btnMin2")->isHidden());
    QCursor::setPos(close->mapToGlobal(QPoint(-30, 40)));
    QTRY_VERIFY(closeHover->isHidden());
  }

  void hideButtonHidesPanel() {
    // The notice about minimising is switched off, so the click can hide the panel with no dialog
    // to answer first.
    TfmMain& panel = StartPanel({{"MinimizeNotification", "0"}});
    QTest::mouseClick(panel.findChild<QWidget*>("btnMin"), Qt::LeftButton);
    QVERIFY(panel.isHidden());
    // The action has to work while the panel is hidden, since it is the way back from the tray
    // menu.
    panel.Actions().actShow->trigger();
    QVERIFY(panel.isVisible());
  }

  void closeStoresPanelState() {
    TfmMain& panel = StartPanel({{"AutoResize", "0"}});
    // The panel's minimum and maximum heights are equal, so a plain resize would be held to the
    // current height; the helper is used to reach 333.
    SetPanelGeometry(panel, {20, 30, 140, 333});
    // Switched on after the geometry is set, and 333 must still be the height stored below.
    panel.Actions().actAutoSize->trigger();  // on
    panel.Actions().actHint->trigger();      // off
    QSignalSpy closed(&panel, &TfmMain::PanelClosed);
    panel.close();
    QCOMPARE(closed.count(), 1);
    // Opened only after closing, so that it reads what the panel has just written.
    const TIniFile ini(IniPath());
    QCOMPARE(ini.ReadInteger("Window", "Left", 0), 20);
    QCOMPARE(ini.ReadInteger("Window", "Top", 0), 30);
    QCOMPARE(ini.ReadInteger("Window", "Height", 0), 333);
    QCOMPARE(ini.ReadString("Window", "AutoResize", ""), std::string("1"));
    QCOMPARE(ini.ReadString("Window", "BalloonHint", ""), std::string("0"));
    // This is the value StartPanel wrote, carried through unchanged. The next two keys were never
    // written by the case, so they show the defaults being stored.
    QCOMPARE(ini.ReadString("Window", "AutoHide", ""), std::string("0"));
    QCOMPARE(ini.ReadString("Window", "AlwaysOnTop", ""), std::string("1"));
    QCOMPARE(ini.ReadString("Window", "Skin", ""), std::string("Athen"));
  }

  void closeStoresParkedPanelDocked() {
    TfmMain& panel = StartPanel({{"AutoHide", "1"}, {"AutoResize", "0"}});
    // Puts the panel just past the right edge of the screen, where auto hide parks it. Closing
    // must store the docked position instead: on a screen and work area 1920 wide, 1780 and not
    // 1920.
    panel.move(QGuiApplication::primaryScreen()->geometry().width(), panel.y());
    panel.close();
    QCOMPARE(Settings().Left(), WorkArea().width() - 140);
  }
};

}  // namespace tw

QTEST_MAIN(tw::TMainPanelTest)
#include "MainPanelTest.moc"
