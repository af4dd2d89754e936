// A legend panel that lists the series of a chart beside it: a line in the series' colour and
// its title, greyed while the series is hidden.
#pragma once

#include <QWidget>
#include <vector>

class TLineSeries;

class TChartLegend : public QWidget {
  Q_OBJECT

 public:
  TChartLegend(std::vector<const TLineSeries*> Series, QWidget* Parent);

  // Call after a series was shown or hidden.
  void SeriesChanged();

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  std::vector<const TLineSeries*> FSeries;
};
