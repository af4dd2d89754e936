// Tick labels of the chart's time axis as elapsed flight time.
//
// The axis keeps its keys (record index / 2, so seconds at two records a second); only the labels
// read them as a duration, with the steps and texts of export/elapsedaxis.h (which the flight page
// shares): "m:ss", or "h:mm:ss" on an axis whose shown range reaches an hour, one format for every
// label of the axis.
#pragma once

#include <qcustomplot.h>

#include <QString>

#include "export/elapsedaxis.h"

// Seconds rounded to whole seconds as "m:ss" ("12:05", "-0:03"), or as "h:mm:ss" ("1:02:03").
QString ElapsedTimeText(double Seconds, bool WithHours);

class TElapsedTimeTicker : public QCPAxisTicker {
 public:
  void generate(const QCPRange& Range, const QLocale& Locale, QChar FormatChar, int Precision,
                QVector<double>& Ticks, QVector<double>* SubTicks,
                QVector<QString>* TickLabels) override;

 protected:
  double getTickStep(const QCPRange& Range) override;
  int getSubTickCount(double TickStep) override;
  QString getTickLabel(double Tick, const QLocale& Locale, QChar FormatChar, int Precision) override;

 private:
  bool FWithHours = false;  // the format of the labels being generated
};
