#include "app/flightsummaryview.h"

#include <QFontMetrics>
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
