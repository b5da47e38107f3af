/*
 * Builds a fixed-size about box with a single tab page and an OK button. The page's own content
 * sits in a Qt layout, while the tab widget and the button are placed by hand in resizeEvent from
 * the current window size. Clicking the link opens the web site, and OK accepts the dialog.
 */
#include "panel/AboutForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "panel/Notices.h"
#include "panel/Settings.h"
#include "widgets/Help.h"
#include "widgets/WindowPlacement.h"

namespace tw {

namespace {

constexpr int kClientWidth = 360;
constexpr int kClientHeight = 320;
constexpr int kMargin = 8;
constexpr int kButtonHeight = 25;

// The caller creates webLink without a parent and keeps its pointer for the click signal; the page
// adopts it here, so Qt deletes it along with the page.
QWidget* AboutPage(QLabel* webLink) {
  auto* pageWidget = new QWidget;
  auto* column = new QVBoxLayout(pageWidget);
  auto* icon = new QLabel(pageWidget);
  icon->setPixmap(ProgramIconPicture(QSize(64, 64)));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* name = new QLabel(QStringLiteral("Tarnwell"), pageWidget);
  QFont font = name->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.6);
  name->setFont(font);
  column->addWidget(name, 0, Qt::AlignHCenter);
  column->addWidget(new QLabel(QStringLiteral("Edit pictures in one drag"), pageWidget), 0,
                    Qt::AlignHCenter);
  auto* version = new QLabel(QStringLiteral("Version " TW_VERSION), pageWidget);
  version->setObjectName("lblVersion");
  column->addWidget(version, 0, Qt::AlignHCenter);
  column->addWidget(new QLabel(QStringLiteral("Hollyfern"), pageWidget), 0, Qt::AlignHCenter);
  webLink->setParent(pageWidget);
  column->addWidget(webLink, 0, Qt::AlignHCenter);
  // Takes up the spare height, which keeps the lines together at the top.
  column->addStretch();
  return pageWidget;
}

}  // namespace

TfmAbout::TfmAbout(QWidget* parent)
    : QDialog(parent),
      page(new QTabWidget(this)),
      Label6(new QLabel(QStringLiteral("<a href=\"web\">%1</a>").arg(kWebSiteAddress))),
      Button1(new QPushButton(QStringLiteral("OK"), this)) {
  setWindowTitle(QStringLiteral("About"));
  MakeFixedDialog(*this, {kClientWidth, kClientHeight});
  // The link's target "web" is only a marker: the slot ignores it and opens kWebSiteAddress.
  Label6->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  page->addTab(AboutPage(Label6), QStringLiteral("About"));
  Button1->setDefault(true);
  connect(Label6, &QLabel::linkActivated, this, &TfmAbout::Label6Click);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  CenterOnScreen(*this);
}

void TfmAbout::Label6Click() {
  OpenWebAddress(kWebSiteAddress, this);
}

void TfmAbout::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // At 360 by 320 the button starts at 320 - 8 - 25 = 287 and the tabs are 287 - 16 = 271 high,
  // ending at 279, one margin above the button.
  int buttonTop = height() - kMargin - kButtonHeight;
  page->setGeometry(kMargin, kMargin, width() - 2 * kMargin, buttonTop - 2 * kMargin);
  // The button centred horizontally: its left is the form's width minus its own, halved.
  Button1->setGeometry((width() - Button1->width()) / 2, buttonTop, Button1->width(),
                       kButtonHeight);
}

}  // namespace tw
