// The flight summary pane: read-only lines of a label and its value, values aligned, text that
// can be selected and copied.
#pragma once

#include <QPlainTextEdit>
#include <string>
#include <utility>
#include <vector>

class TFlightSummaryView : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TFlightSummaryView(QWidget* Parent = nullptr);

  // Shows one line per pair (label, value; UTF-8); no pairs leave the pane empty.
  void SetLines(const std::vector<std::pair<std::string, std::string>>& Lines);

  // Wide enough for the longest label and a long value beside it, so that the pane opens
  // readable beside the chart.
  QSize sizeHint() const override;
};
