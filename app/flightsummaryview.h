// The flight summary pane: read-only lines of a label and its value that can be selected and
// copied ("label<TAB>value" a line). The pane never scrolls sideways: where it is wide enough the
// values stand in a column beside their labels; a value that does not fit there goes on a line of
// its own under its label, and only a value wider than the whole pane (a long file name) wraps.
// What is too low for the pane scrolls up and down.
#pragma once

#include <QTextEdit>
#include <string>
#include <utility>
#include <vector>

class TFlightSummaryView : public QTextEdit {
  Q_OBJECT

 public:
  explicit TFlightSummaryView(QWidget* Parent = nullptr);

  // Shows one line per pair (label, value; UTF-8); no pairs leave the pane empty.
  void SetLines(const std::vector<std::pair<std::string, std::string>>& Lines);

  // Wide enough for the longest label and a long value beside it, so that the pane opens
  // readable beside the chart.
  QSize sizeHint() const override;

  // Where the values start beside their labels, in the document's coordinates.
  qreal ValueColumn() const { return FValueColumn; }

 protected:
  bool viewportEvent(QEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  // Puts each value beside its label or under it, for the pane's width now.
  void ArrangeLines();

  std::vector<std::pair<std::string, std::string>> FLines;
  std::vector<qreal> FValueWidths;  // of each line's value, as drawn
  qreal FLabelWidth = 0;            // of the longest label
  qreal FValueColumn = 0;
  int FArrangedWidth = -1;          // the text width ArrangeLines last arranged for
};
