#include "app/flightsummaryview.h"

#include <QFontMetrics>
#include <QStyle>
#include <QTextDocument>
#include <QStringList>
#include <algorithm>

TFlightSummaryView::TFlightSummaryView(QWidget* Parent) : QPlainTextEdit(Parent) {
  setObjectName(QStringLiteral("FlightSummary"));
  setAccessibleName(tr("Flight summary"));
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setAcceptDrops(false);
}

QSize TFlightSummaryView::sizeHint() const {
  const QSize hint = QPlainTextEdit::sizeHint();
  const int line = fontMetrics().horizontalAdvance(QStringLiteral("Max height above take-off    2024-06-15 23:59"));
  const int chrome = 2 * frameWidth() + 2 * static_cast<int>(document()->documentMargin()) +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return {std::max(hint.width(), line + chrome), hint.height()};
}

void TFlightSummaryView::SetLines(const std::vector<std::pair<std::string, std::string>>& Lines) {
  QStringList text;
  int labelWidth = 0;
  for (const auto& [label, value] : Lines) {
    const QString line = QString::fromUtf8(label) + QLatin1Char('\t') + QString::fromUtf8(value);
    labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(QString::fromUtf8(label)));
    text << line;
  }
  // One tab stop just past the longest label lines the values up.
  setTabStopDistance(labelWidth + fontMetrics().horizontalAdvance(QStringLiteral("  ")));
  setPlainText(text.join(QLatin1Char('\n')));
}
