#include "app/flightsummaryview.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace {

// A value is one word: its number never parts from its unit ("135.7 m").
QString Unbreakable(QString Value) { return Value.replace(QLatin1Char(' '), QChar::Nbsp); }

// Between the longest label and the values; the indent of a value under its label.
const QString kColumnGap = QStringLiteral("  ");
const QString kHangIndent = QStringLiteral("    ");

// Samples of the longest label and a long value (a longitude with its sign and six decimals).
const char* const kLongLabelSample = "Max height above take-off";
const char* const kLongValueSample = "-179.999999\u00B0";

}  // namespace

TFlightSummaryView::TFlightSummaryView(QWidget* Parent) : QTextEdit(Parent) {
  setObjectName(QStringLiteral("FlightSummary"));
  setAccessibleName(tr("Flight summary"));
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setAcceptRichText(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setAcceptDrops(false);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize TFlightSummaryView::sizeHint() const {
  const QSize hint = QTextEdit::sizeHint();
  const QFontMetricsF metrics(font());
  const qreal line = metrics.horizontalAdvance(QString::fromUtf8(kLongLabelSample)) +
                     metrics.horizontalAdvance(kColumnGap) +
                     metrics.horizontalAdvance(QString::fromUtf8(kLongValueSample));
  const int chrome = 2 * frameWidth() + 2 * static_cast<int>(std::ceil(document()->documentMargin())) +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return {std::max(hint.width(), static_cast<int>(std::ceil(line)) + chrome + 2), hint.height()};
}

void TFlightSummaryView::SetLines(const std::vector<std::pair<std::string, std::string>>& Lines) {
  clear();
  FLines = Lines;
  FValueWidths.clear();
  FLabelWidth = 0;
  const QFontMetricsF metrics(document()->defaultFont());
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  for (const auto& [label, value] : Lines) {
    const QString labelText = QString::fromUtf8(label);
    const QString valueText = Unbreakable(QString::fromUtf8(value));
    if (!FValueWidths.empty()) cursor.insertBlock();
    cursor.insertText(labelText + QLatin1Char('\t') + valueText);
    FLabelWidth = std::max(FLabelWidth, metrics.horizontalAdvance(labelText));
    FValueWidths.push_back(metrics.horizontalAdvance(valueText));
  }
  cursor.endEditBlock();
  FArrangedWidth = -1;
  ArrangeLines();
}

bool TFlightSummaryView::viewportEvent(QEvent* Event) {
  const bool handled = QTextEdit::viewportEvent(Event);
  // The text's width is the viewport's, which a vertical scroll bar coming or going changes too.
  if (Event->type() == QEvent::Resize) ArrangeLines();
  return handled;
}

void TFlightSummaryView::changeEvent(QEvent* Event) {
  QTextEdit::changeEvent(Event);
  // The widths were measured in the old font.
  if (Event->type() == QEvent::FontChange && !FLines.empty()) SetLines(std::vector(FLines));
}

void TFlightSummaryView::ArrangeLines() {
  const int textWidth = viewport()->width();
  if (textWidth == FArrangedWidth) return;
  FArrangedWidth = textWidth;
  const QFontMetricsF metrics(document()->defaultFont());
  const qreal room = textWidth - 2 * document()->documentMargin();
  const qreal gap = metrics.horizontalAdvance(kColumnGap);
  const qreal indent = metrics.horizontalAdvance(kHangIndent);
  FValueColumn = FLabelWidth + gap;
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  size_t line = 0;
  for (QTextBlock block = document()->begin(); block.isValid() && line < FValueWidths.size();
       block = block.next(), ++line) {
    // A pixel to spare against rounding in the layout.
    const bool beside = FValueColumn + FValueWidths[line] + 1 <= room;
    QTextBlockFormat format = block.blockFormat();
    // Lines after the first (a value under its label, a wrapped name) start at the hang.
    const qreal hang = beside ? FValueColumn : indent;
    format.setLeftMargin(hang);
    format.setTextIndent(-hang);
    // Beside: the tab reaches the value column. Under: it reaches past the line's end, so that the
    // value starts the next line.
    const qreal tab = beside ? FValueColumn : std::max(room, FValueColumn);
    format.setTabPositions({QTextOption::Tab(tab, QTextOption::LeftTab)});
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
  }
  cursor.endEditBlock();
}
