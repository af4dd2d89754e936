/*
 * Adapts QCPAxisTicker to elapsed flight time. generate decides once per pass whether the labels
 * carry hours. The base class then calls getTickStep, getSubTickCount and getTickLabel, which all
 * defer to the shared helpers of export/elapsedaxis.h.
 */
#include "app/elapsedtimeticker.h"

QString ElapsedTimeText(double Seconds, bool WithHours) {
  return QString::fromStdString(ElapsedTickText(Seconds, WithHours));
}

void TElapsedTimeTicker::generate(const QCPRange& Range, const QLocale& Locale, QChar FormatChar,
                                  int Precision, QVector<double>& Ticks, QVector<double>* SubTicks,
                                  QVector<QString>* TickLabels) {
  // This is set before the base class makes the labels, so every label of one pass uses the same
  // format.
  FWithHours = ElapsedRangeShowsHours(Range.lower, Range.upper);
  QCPAxisTicker::generate(Range, Locale, FormatChar, Precision, Ticks, SubTicks, TickLabels);
}

double TElapsedTimeTicker::getTickStep(const QCPRange& Range) {
  return ElapsedTickStep(Range.size(), tickCount());
}

int TElapsedTimeTicker::getSubTickCount(double TickStep) { return ElapsedSubTickCount(TickStep); }

QString TElapsedTimeTicker::getTickLabel(double Tick, const QLocale& /*Locale*/, QChar /*FormatChar*/,
                                         int /*Precision*/) {
  return ElapsedTimeText(Tick, FWithHours);
}
