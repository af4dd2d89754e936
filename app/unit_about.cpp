/*
 * Builds the about dialog: a fixed-size window whose labels sit at absolute positions, two link
 * labels, and an OK button that accepts the dialog. TLinkLabel makes a QLabel focusable and
 * link-coloured, and emits clicked on a left-button release over it or on Space or Select. The
 * dialog connects each link's clicked to a slot that opens, in the desktop's browser, the same
 * address the link's caption shows.
 */
#include "app/unit_about.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <algorithm>

#include "app/appconfig.h"
#include "app/qtcolor.h"

TLinkLabel::TLinkLabel(const QString& Caption, QWidget* Parent) : QLabel(Caption, Parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  QPalette colors = palette();
  colors.setColor(QPalette::WindowText, ToQColor(clHotLight));
  setPalette(colors);
}

// The click counts only when the left button is released inside the label, so a press dragged off
// it opens nothing; the base handler still gets every release.
void TLinkLabel::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
    emit clicked();
  QLabel::mouseReleaseEvent(Event);
}

// Space and Select emit clicked and stop the event here; every other key goes on to QLabel
// unchanged.
void TLinkLabel::keyPressEvent(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
      emit clicked();
      return;
    default:
      QLabel::keyPressEvent(Event);
  }
}

namespace {

// The label is owned by Parent, which deletes it along with itself.
QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Caption, const QRect& Bounds) {
  auto* label = new QLabel(Caption, Parent);
  label->setObjectName(QLatin1String(Name));
  label->setGeometry(Bounds);
  return label;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  // Every child is placed by absolute geometry inside this 320 by 240 area, with no layout to move
  // or resize them.
  setFixedSize(320, 240);
  setSizeGripEnabled(false);

  lblVentorel = MakeLabel(this, "lblVentorel", QStringLiteral("Ventorel"), QRect(0, 0, 320, 26));
  lblVentorel->setAlignment(Qt::AlignCenter);
  QFont title = lblVentorel->font();
  title.setPixelSize(21);
  lblVentorel->setFont(title);

  Label2 = MakeLabel(this, "Label2", QStringLiteral("v  0.0.2"), QRect(0, 26, 320, 14));
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  Label1 = MakeLabel(this, "Label1",
                     QStringLiteral("Read *.r file, draws charts  and save data to open "
                                    "document/excel xml spreadsheet format. Saves flight path to "
                                    "kml for google maps."),
                     QRect(0, 40, 320, 52));
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setContentsMargins(8, 0, 8, 0);

  // The link captions show the addresses that their clicks open. The OSD caption is too wide
  // for one line: the label is made as wide as its longer half, so that it wraps before the
  // address instead of inside it.
  const QString apacheText = QStringLiteral("*.r file gets from AEO APACHE OSD");
  const QString apacheUrl = QStringLiteral("(%1)").arg(QLatin1String(kOsdMakerUrl));
  LabelApache = new TLinkLabel(apacheText + QLatin1Char(' ') + apacheUrl, this);
  LabelApache->setObjectName(QStringLiteral("LabelApache"));
  LabelApache->setWordWrap(true);
  const QFontMetrics metrics = LabelApache->fontMetrics();
  // Example: a caption of 250 px and an address of 180 px give 254 px, so the address wraps onto
  // the second line whole; the 304 cap is 320 less the 8 px margin on each side, and the height
  // fits two lines.
  const int apacheWidth = std::max(metrics.horizontalAdvance(apacheText), metrics.horizontalAdvance(apacheUrl)) + 4;
  LabelApache->setGeometry(8, 96, std::min(apacheWidth, 304), 2 * metrics.lineSpacing() + 2);
  LabelApache->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelApache->setAccessibleDescription(tr("Opens %1 in the web browser").arg(QLatin1String(kOsdMakerUrl)));
  connect(LabelApache, &TLinkLabel::clicked, this, &TfrmAbout::LabelApacheClick);

  LabelHome = new TLinkLabel(QStringLiteral("URL: %1").arg(QLatin1String(kVentorelHomeUrl)), this);
  LabelHome->setObjectName(QStringLiteral("LabelHome"));
  LabelHome->move(8, 144);
  // Sizes the label to its one-line caption after the move, keeping its top-left corner at (8,
  // 144).
  LabelHome->adjustSize();
  LabelHome->setAccessibleDescription(tr("Opens %1 in the web browser").arg(QLatin1String(kVentorelHomeUrl)));
  connect(LabelHome, &TLinkLabel::clicked, this, &TfrmAbout::LabelHomeClick);

  Label3 = MakeLabel(this, "Label3", QString::fromUtf8(kVentorelCredit), QRect(8, 168, 304, 14));
  Label3->adjustSize();

  BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                            QStringLiteral("&\u041E\u041A"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(120, 200, 91, 30);
  // With default and autoDefault set and focus starting here, Enter presses OK and closes the
  // dialog at once.
  BitBtn1->setDefault(true);
  BitBtn1->setAutoDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  BitBtn1->setFocus();
}

// Both slots open the same constants the captions were built from, so the shown address and the
// opened one always match.
void TfrmAbout::LabelHomeClick() { QDesktopServices::openUrl(QUrl(QLatin1String(kVentorelHomeUrl))); }

void TfrmAbout::LabelApacheClick() { QDesktopServices::openUrl(QUrl(QLatin1String(kOsdMakerUrl))); }
