// Skin captions, the themes they select, and the style sheet of each theme.
#include <QToolButton>
#include <QtTest>

#include "panel/Skins.h"

namespace tw {

// A skin has two names: the caption that users see and that is stored, and the theme that selects
// the style sheet. The tests check the way between them in both directions.
class TSkinsTest : public QObject {
  Q_OBJECT

 private slots:
  // The third column is the caption found by going back from the theme. It differs from the first
  // where the case was wrong: "macos" leads to Nexos3, and that leads back to "MacOS".
  void captionsAndThemes_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "Athen"
                           << "Athen"
                           << "Athen";
    QTest::newRow("MacOS") << "MacOS"
                           << "Nexos3"
                           << "MacOS";
    QTest::newRow("macos, other case") << "macos"
                                       << "Nexos3"
                                       << "MacOS";
    QTest::newRow("Tristan") << "Tristan"
                             << "Tristan2"
                             << "Tristan";
    QTest::newRow("Office2003") << "Office2003"
                                << "Office2003"
                                << "Office2003";
  }
  void captionsAndThemes() {
    QFETCH(QString, caption);
    QFETCH(QString, theme);
    QFETCH(QString, stored);
    QCOMPARE(ThemeForSkin(caption), theme);
    QCOMPARE(CurrentSkinName(theme), stored);
  }

  void everyCaptionHasItsOwnStyleSheet() {
    QCOMPARE(SkinCaptions(), (QStringList{"Default", "Aluminum", "Athen", "MacOS", "Xito",
                                          "Tristan", "Office2003"}));
    QSet<QString> sheets;
    for (const QString& caption : SkinCaptions()) {
      const QString sheet = SkinStyleSheet(ThemeForSkin(caption));
      // In a style sheet Qt writes the :: of a namespace as --, so this is the selector for
      // tw::TPicBoxWindow.
      QVERIFY2(sheet.contains("tw--TPicBoxWindow"), qPrintable(caption));
      sheets.insert(sheet);
    }
    // A set drops duplicates, so the sizes agree only if no two captions share a sheet.
    QCOMPARE(sheets.size(), SkinCaptions().size());
  }

  // The boxes' toggles (keep ratio, auto crop) show whether they are on in every skin.
  void checkedTogglesLookPressed() {
    for (const QString& caption : SkinCaptions()) {
      QWidget host;
      // The sheet is set on the parent and reaches the button by inheritance, as it would in a
      // real box.
      host.setStyleSheet(SkinStyleSheet(ThemeForSkin(caption)));
      auto* toggle = new QToolButton(&host);
      toggle->setCheckable(true);
      toggle->setAutoRaise(true);
      toggle->setGeometry(0, 0, 15, 15);
      host.resize(15, 15);
      // Taken before the button is checked; the two pictures must differ for the state to be
      // visible.
      const QImage off = toggle->grab().toImage();
      toggle->setChecked(true);
      QVERIFY2(toggle->grab().toImage() != off, qPrintable(caption));
    }
  }

  void unknownNames() {
    QCOMPARE(SkinCaptionFor("OFFICE2003"), QString("Office2003"));
    QCOMPARE(SkinCaptionFor("Nexos3"), QString());  // stored names are captions
    QCOMPARE(SkinStyleSheet("Nexos3").isEmpty(), false);
    // The lookup takes theme names only. MacOS is a caption, whose theme is Nexos3, so it finds
    // nothing.
    QVERIFY(SkinStyleSheet("MacOS").isEmpty());
    QVERIFY(SkinStyleSheet("base").isEmpty());
    // The name must match a theme as a whole; a path that ends in one does not count.
    QVERIFY(SkinStyleSheet("../skins/Athen").isEmpty());
  }
};

}  // namespace tw

QTEST_MAIN(tw::TSkinsTest)
#include "SkinsTest.moc"
