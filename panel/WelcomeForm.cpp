/*
 * Builds the welcome notice as a fixed-size dialog: a heading, a scrolling white page of text and
 * pictures, and a bottom row with the tick box and OK. Small helpers make the styled labels, and
 * the constructor stacks them in reading order, choosing the auto-hide instructions by whether a
 * tray is available. Afterwards only two actions remain: OK hands the dialog and its tick box to
 * EndNotice, and the link emits a help request while the notice stays open.
 */
#include "panel/WelcomeForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "panel/Notices.h"
#include "widgets/WindowPlacement.h"

namespace tw {

namespace {

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QLabel* Paragraph(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

QLabel* Picture(const QPixmap& pixmap, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(pixmap);
  // The size is in logical pixels: a 400 by 200 pixmap with a device pixel ratio of 2 gets a 200
  // by 100 label.
  label->setFixedSize(pixmap.deviceIndependentSize().toSize());
  return label;
}

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  return label;
}

// The link to the help on getting started: blue, bold, underlined, with the hand cursor
// that QLabel shows over links.
QLabel* Link(const QString& text, QWidget* parent) {
  // The text goes into the HTML as it is, so characters such as < or & in it would be read as
  // markup. The href is only a placeholder: QLabel does not open links itself by default, it emits
  // linkActivated.
  auto* label = new QLabel(
      QStringLiteral("<a href=\"help\" style=\"color: blue; font-weight: bold;\">%1</a>").arg(text),
      parent);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  return label;
}

}  // namespace

TfmWelcome::TfmWelcome(bool trayAvailable, QWidget* parent)
    : QDialog(parent),
      scrollBox(new QScrollArea(this)),
      CheckBox1(new QCheckBox(QStringLiteral("Don't show this window again"), this)),
      Button1(new QPushButton(QStringLiteral("OK"), this)) {
  setWindowTitle(QStringLiteral("Welcome to Tarnwell"));
  MakeFixedDialog(*this, {522, 377});

  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // and deletes it.
  auto* content = new QWidget;
  content->setAutoFillBackground(true);
  // Qt derives the other colours from this one, so the text stays dark on white under a dark
  // desktop theme too.
  content->setPalette(QPalette(Qt::white));
  auto* column = new QVBoxLayout(content);
  column->addWidget(Heading(QStringLiteral("Auto Hide"), content));
  column->addWidget(Paragraph(
      QStringLiteral("By default the Tarnwell window will auto hide when the mouse is away from "
                     "Tarnwell within 5 seconds."),
      content));
  column->addWidget(Picture(AutoHidePicture(), content));
  // Both branches must tell how to bring the window back and how to switch auto hide off; a change
  // to one usually needs its counterpart in the other.
  if (trayAvailable) {
    column->addWidget(Paragraph(
        QStringLiteral("To show it back, move your mouse to the area where Tarnwell is hiding, or "
                       "click the Tarnwell tray icon."),
        content));
    column->addWidget(Caption(QStringLiteral("Tarnwell Tray Icon"), content));
    column->addWidget(Picture(TrayIconPicture(), content));
    column->addWidget(Paragraph(
        QStringLiteral("You can disable the auto-hide feature by right-clicking the Tarnwell tray "
                       "icon, and uncheck the Auto Hide option"),
        content));
  } else {
    // This desktop shows no tray icons: nothing to click there.
    column->addWidget(Paragraph(
        QStringLiteral("To show it back, move your mouse to the area where Tarnwell is hiding, or "
                       "start Tarnwell again."),
        content));
    column->addWidget(Paragraph(
        QStringLiteral("You can disable the auto-hide feature in the View menu of the Tarnwell "
                       "window: uncheck the Auto Hide option."),
        content));
  }
  column->addWidget(Heading(QStringLiteral("How Tarnwell works"), content));
  column->addWidget(Paragraph(
      QStringLiteral("Using Tarnwell is easy, you just need to select the photos from File "
                     "Explorer or Photo Browsers, then drag and drop it into the processing "
                     "panel, so if you want to do resizing then drop the photos into resize "
                     "panel."),
      content));
  column->addWidget(Picture(HowItWorksPicture(), content));
  // Made here and not in the initialiser list because its parent is the page, which does not exist
  // before.
  Label9 = Link(QStringLiteral("Click here to know more about Tarnwell"), content);
  connect(Label9, &QLabel::linkActivated, this, &TfmWelcome::Label9Click);
  column->addWidget(Label9);

  // The page gets its layout before it is handed over; QScrollArea needs that order to size and
  // show it properly.
  scrollBox->setWidget(content);
  // The page follows the width of the view, so paragraphs wrap to it. With the horizontal bar off,
  // a picture wider than the view would be cut with no way to scroll to it.
  scrollBox->setWidgetResizable(true);
  scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrollBox->setFixedSize(505, 305);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(CheckBox1);
  bottom->addStretch();
  bottom->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Heading(QStringLiteral("Getting Started"), this));
  layout->addWidget(scrollBox);
  layout->addLayout(bottom);

  // Ticked from the start, so the user must clear the box to see the notice again after pressing
  // OK.
  CheckBox1->setChecked(true);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &TfmWelcome::Button1Click);
  CenterOnScreen(*this);
}

void TfmWelcome::Button1Click() {
  EndNotice(*this, *CheckBox1);
}

// The activated link's href is dropped by the connection; the help page is chosen by kHelpContext
// alone.
void TfmWelcome::Label9Click() {
  emit HelpRequested(kHelpContext);
}

}  // namespace tw
