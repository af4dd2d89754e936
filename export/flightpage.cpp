/*
 * Builds the flight page as one HTML string: PrepareFlightPage reduces the records to columns,
 * series, a path and event marks, and the Append functions write, in page order, the header, the
 * summary list, the charts, the path, the events and a JSON block of per-column numbers. Every SVG
 * path goes through TSvgPathText, which keeps its own current point, so each instance must receive
 * its points in drawing order. All charts share one TChartFrame and a hidden defs block of time
 * grid and event marks that each chart draws by id. SaveFlightPage builds the whole page before it
 * opens the target file.
 */
#include "export/flightpage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/numtext.h"
#include "base/streams.h"
#include "export/elapsedaxis.h"
#include "export/eventtext.h"
#include "export/flightpageassets.h"
#include "export/flightpagedata.h"
#include "export/htmltext.h"
#include "export/summarytext.h"
#include "export/valuetext.h"

namespace {

// The charts' SVG units: time across, value up.
constexpr int64_t kChartWidth = 2000;
constexpr int64_t kChartHeight = 1000;
constexpr int kTimeTicks = 6;   // about this many labels on the time axis
constexpr int kValueTicks = 4;  // and on each value axis
// The smallest span the path shows, decimetres, so that a flight that never moved has a scale.
constexpr int64_t kMinPathSpan = 200;

// ---- SVG path data: whole numbers, relative after the first point, letters not repeated

class TSvgPathText {
 public:
  // Keeps a reference to Out and appends to it, so Out must outlive the writer.
  explicit TSvgPathText(std::string& Out) : FOut(Out) {}

  // The first move is absolute (M) and later ones are relative (m) to the current point:
  // MoveTo(10, 20) then MoveTo(15, 18) writes "M10 20m5-2". Either way the current point becomes
  // (X, Y).
  void MoveTo(int64_t X, int64_t Y) {
    if (!FStarted) {
      Command('M');
      Pair(X, Y);
      FStarted = true;
    } else {
      Command('m');
      Pair(X - FX, Y - FY);
    }
    FX = X;
    FY = Y;
  }
  // Consecutive calls share one letter: from (0, 0), LineTo(3, 4) then LineTo(3, 10) writes "l3 4
  // 0 6".
  void LineTo(int64_t X, int64_t Y) {
    Command('l');
    Pair(X - FX, Y - FY);
    FX = X;
    FY = Y;
  }
  // Moves only vertically and keeps FX, as SVG's v does.
  void VerticalTo(int64_t Y) {
    Command('v');
    Number(Y - FY);
    FY = Y;
  }
  // A line of no length: a dot where the stroke has round or square caps.
  void Dot() {
    // Leaves FX and FY alone, since h0 does not move the current point.
    Command('h');
    Number(0);
  }

 private:
  // The letter is written only when it differs from the last one, because SVG repeats the last
  // command for further numbers. A fresh letter needs no space before the number that follows it.
  void Command(char Letter) {
    if (Letter == FCommand) return;
    FOut += Letter;
    FCommand = Letter;
    FSeparate = false;
  }
  // A space separates two numbers unless the second starts with a minus sign, which SVG accepts as
  // a separator.
  void Number(int64_t Value) {
    if (FSeparate && Value >= 0) FOut += ' ';
    AppendInt(FOut, Value);
    FSeparate = true;
  }
  void Pair(int64_t X, int64_t Y) {
    Number(X);
    Number(Y);
  }

  std::string& FOut;
  // False until the first MoveTo, the only move written as absolute.
  bool FStarted = false;
  bool FSeparate = false;
  // The last letter written. It is 0 before any letter, so the first command always gets its
  // letter.
  char FCommand = 0;
  // The current point in absolute units, the base of every relative number.
  int64_t FX = 0;
  int64_t FY = 0;
};

// ---- small texts

void AppendPercent(std::string& Out, double Fraction) {
  // Clamps to 0..1 first, so a tick just past the end still yields a position between 0% and 100%.
  // A fraction of 0.25 gives 25 at two decimals.
  Out += FixedText(std::clamp(Fraction, 0.0, 1.0) * 100, 2);
  Out += '%';
}

// 1, 2 or 5 times a power of ten, the nearest at or above Value (> 0).
double NiceStep(double Value) {
  // Value 37 gives power 10, tries 10, 20 and 50, and returns 50. Value 0.3 returns 0.5. The 1e-9
  // slack lets a value a hair above a nice number, such as 20.00000001, return 20 instead of 50.
  const double power = std::pow(10.0, std::floor(std::log10(Value)));
  for (const double mantissa : {1.0, 2.0, 5.0, 10.0})
    if (mantissa * power >= Value * (1 - 1e-9)) return mantissa * power;
  return 10 * power;
}

// 1, 2 or 5 times a power of ten, the largest at or below Value (> 0).
double NiceBelow(double Value) {
  // Value 37 returns 20, because 50 is too large. Value 8 returns 5. The slack lets 4.9999999999
  // still return 5.
  const double power = std::pow(10.0, std::floor(std::log10(Value)));
  for (const double mantissa : {5.0, 2.0, 1.0})
    if (mantissa * power <= Value * (1 + 1e-9)) return mantissa * power;
  return power;
}

// Gives enough decimals to tell ticks apart: steps of 1 and up need none, 0.5 needs 1 (ceil of
// 0.30) and 0.05 needs 2. The 1e-9 keeps 0.1, whose logarithm may land just above 1, at one
// decimal.
int DecimalsOf(double Step) { return Step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(Step) - 1e-9)); }

// Lengths of 1000 m and above are written in kilometres, so a 2000 m scale bar reads as 2 followed
// by km.
std::string DistanceText(double Metres) {
  if (Metres >= 1000) return FormatGeneral(Metres / 1000) + " km";
  return FormatGeneral(Metres) + " m";
}

// Lines and Keys are parallel and matched by index. An absent key, or one beyond the end of either
// vector, gives nullptr.
const std::pair<std::string, std::string>* FindLine(const std::vector<std::pair<std::string, std::string>>& Lines,
                                                    const std::vector<std::string_view>& Keys, std::string_view Key) {
  for (size_t i = 0; i < Keys.size() && i < Lines.size(); ++i)
    if (Keys[i] == Key) return &Lines[i];
  return nullptr;
}

// ---- the header

void AppendHeader(std::string& Out, const TFlightSummary& Summary) {
  // The start part and its separator are left out when StartText is empty. The duration is always
  // shown, reading unknown when the summary has no duration_s line.
  Out += "<header>\n<h1>";
  AppendHtmlText(Out, Summary.File);
  Out += "</h1>\n<p class=\"when\">";
  const std::string start = StartText(Summary);
  if (!start.empty()) {
    Out += "<span>Start: ";
    AppendHtmlText(Out, start);
    Out += "</span> \xC2\xB7 ";  // U+00B7
  }
  const auto lines = SummaryLines(Summary);
  const auto* duration = FindLine(lines, SummaryKeys(), "duration_s");
  Out += "<span>Duration: ";
  AppendHtmlText(Out, duration ? duration->second : "unknown");
  Out += "</span></p>\n</header>\n";
}

// ---- the charts

struct TValueAxis {
  double Bottom;  // the shown values at the bottom and top of the plot
  double Top;
  double Step;    // between labelled ticks
};

// A flat series (High not above Low) is widened by 5% of its value, at least 1 either way, so the
// axis has a span: Low = High = 0 becomes -1 to 1. Then 6% of the span pads each end, and the step
// aims at kValueTicks steps over the unpadded span. Low 0 and High 100 give Bottom -6, Top 106 and
// Step NiceStep(25) = 50.
TValueAxis ValueAxisOf(double Low, double High) {
  if (!(High > Low)) {
    const double room = std::max(std::fabs(Low) * 0.05, 1.0);
    Low -= room;
    High += room;
  }
  const double pad = (High - Low) * 0.06;
  return {Low - pad, High + pad, NiceStep((High - Low) / kValueTicks)};
}

// A divisor of 1 shows the raw integer as it is; other divisors go through ShownQuotient.
double Shown(int64_t Raw, const TRecordFieldInfo& Field) {
  return Field.Divisor == 1 ? static_cast<double>(Raw) : ShownQuotient(Raw, Field.Divisor);
}

class TChartFrame {
 public:
  // Fewer than two records still give a span of 1, so neither X nor Seconds divides by zero.
  TChartFrame(const TPageColumns& Columns) : FSpan(static_cast<double>(std::max<size_t>(Columns.Records(), 2) - 1)) {}

  // Maps a record index to chart units: with 101 records the span is 100, and record 50 lands at
  // 1000, mid-width.
  int64_t X(size_t Record) const { return std::llround(static_cast<double>(Record) * kChartWidth / FSpan); }
  // Records count as half a second apart, so 101 records span 50 s.
  double Seconds() const { return FSpan / 2; }  // the time axis: 0 to the last record

 private:
  double FSpan;  // records from the first to the last (at least one)
};

// Draws one full-height vertical line per record. MoveTo and VerticalTo alternate, so each move
// keeps its own letter. The non-scaling stroke keeps the line width even though each chart is
// stretched with preserveAspectRatio none.
void AppendMarks(std::string& Out, const char* Id, const std::vector<size_t>& Records, const TChartFrame& Frame) {
  Out += "<path id=\"";
  Out += Id;
  Out += "\" vector-effect=\"non-scaling-stroke\" d=\"";
  TSvgPathText path(Out);
  for (const size_t record : Records) {
    path.MoveTo(Frame.X(record), 0);
    path.VerticalTo(kChartHeight);
  }
  Out += "\"/>";
}

// The time axis's ticks, shared by every chart (grid lines) and labelled once under them.
std::vector<double> TimeTicks(const TChartFrame& Frame) {
  std::vector<double> ticks;
  const double step = ElapsedTickStep(Frame.Seconds(), kTimeTicks);
  // Ticks start at 0 and step by ElapsedTickStep. The 1e-9 keeps a tick that falls exactly on the
  // last record, despite rounding in the summed steps.
  for (double t = 0; t <= Frame.Seconds() + 1e-9; t += step) ticks.push_back(t);
  return ticks;
}

void AppendChartDefs(std::string& Out, const TFlightPageData& Data, const TChartFrame& Frame) {
  // A zero-size SVG holds the shared definitions. The time grid and both kinds of event marks are
  // written once, and each chart draws them with use by id.
  Out += "<svg class=\"defs\" width=\"0\" height=\"0\" aria-hidden=\"true\" focusable=\"false\"><defs>";
  Out += "<path id=\"time-grid\" vector-effect=\"non-scaling-stroke\" d=\"";
  {
    TSvgPathText path(Out);
    for (const double t : TimeTicks(Frame)) {
      // A tick at t seconds sits at t / Seconds of the width, the same position its label gets in
      // AppendTimeAxis.
      path.MoveTo(std::llround(t / Frame.Seconds() * kChartWidth), 0);
      path.VerticalTo(kChartHeight);
    }
  }
  Out += "\"/>";
  AppendMarks(Out, "mode-marks", Data.Marks.ModeRecords, Frame);
  AppendMarks(Out, "battery-marks", Data.Marks.BatteryRecords, Frame);
  Out += "</defs></svg>\n";
}

void AppendChart(std::string& Out, size_t Index, const TPageSeries& Series, const TPageColumns& Columns,
                 const TChartFrame& Frame) {
  const TRecordFieldInfo& field = RecordFieldInfo(Series.Field);
  // The axis is built from the series' overall Min and Max, so every column's extremes fit inside
  // it.
  const TValueAxis axis = ValueAxisOf(Shown(Series.Min, field), Shown(Series.Max, field));
  // Top maps to 0 and Bottom to kChartHeight because SVG y grows downward. With Bottom -6 and Top
  // 106, the value 50 lands at round(56 / 112 * 1000) = 500.
  const auto y = [&](double Value) { return std::llround((axis.Top - Value) / (axis.Top - axis.Bottom) * kChartHeight); };
  std::string title(field.ChartTitle);
  if (!field.Unit.empty()) title += " (" + std::string(field.Unit) + ")";

  // The class s followed by Index tells charts apart by series order. The field name and the axis
  // bounds are carried on the chart as data attributes.
  Out += "<div class=\"chart s";
  AppendInt(Out, static_cast<int64_t>(Index));
  Out += "\" data-field=\"";
  Out += field.CsvName;
  Out += "\" data-bottom=\"";
  AppendGeneral(Out, axis.Bottom);
  Out += "\" data-top=\"";
  AppendGeneral(Out, axis.Top);
  Out += "\">\n<div class=\"chart-title\"><span>";
  AppendHtmlText(Out, title);
  Out += "</span><output></output></div>\n<div class=\"plot\">\n<div class=\"yticks\" aria-hidden=\"true\">";
  // The value grid is collected in its own string, because the tick labels come first in the HTML
  // and the grid only later, inside the SVG.
  std::string grid;
  TSvgPathText gridPath(grid);
  const int decimals = DecimalsOf(axis.Step);
  // Ticks run from the first multiple of Step at or above Bottom up to Top. For -6..106 by 50 they
  // are 0, 50 and 100, and tick 0 sits 106/112 of the height from the top.
  for (double tick = std::ceil(axis.Bottom / axis.Step) * axis.Step; tick <= axis.Top; tick += axis.Step) {
    Out += "<span style=\"top:";
    AppendPercent(Out, (axis.Top - tick) / (axis.Top - axis.Bottom));
    Out += "\">";
    Out += FixedText(tick, decimals);
    Out += "</span>";
    gridPath.MoveTo(0, y(tick));
    gridPath.LineTo(kChartWidth, y(tick));
  }
  Out += "</div>\n<svg viewBox=\"0 0 ";
  AppendInt(Out, kChartWidth);
  Out += ' ';
  AppendInt(Out, kChartHeight);
  Out += "\" preserveAspectRatio=\"none\" role=\"img\" aria-label=\"";
  AppendHtmlText(Out, title);
  Out += " over the flight\"><path class=\"grid\" d=\"" + grid + "\"/>";
  Out += "<use href=\"#time-grid\" class=\"grid\"/><use href=\"#mode-marks\" class=\"mode\"/>"
         "<use href=\"#battery-marks\" class=\"battery\"/><path class=\"line\" d=\"";
  // Each column draws a line to its lowest value at its first record, then a vertical stroke to
  // its highest. The reduced line therefore still reaches every extreme the column held.
  TSvgPathText line(Out);
  for (size_t c = 0; c < Columns.Count(); ++c) {
    const int64_t x = Frame.X(Columns.First(c));
    const int64_t low = y(Shown(Series.Low[c], field)), high = y(Shown(Series.High[c], field));
    if (c == 0) {
      line.MoveTo(x, low);
    } else {
      line.LineTo(x, low);
    }
    if (high != low) line.VerticalTo(high);
  }
  // Columns are drawn at their first records, so without this segment the line would stop where
  // the last column starts. It continues to the last record at that record's value, Series.Last.
  if (Columns.Count() > 0 && Columns.First(Columns.Count() - 1) + 1 < Columns.Records())
    line.LineTo(Frame.X(Columns.Records() - 1), y(Shown(Series.Last, field)));
  // The cursor line starts hidden at x 0 and spans the full height.
  Out += "\"/><line class=\"cursor\" x1=\"0\" x2=\"0\" y1=\"0\" y2=\"";
  AppendInt(Out, kChartHeight);
  Out += "\" visibility=\"hidden\"/></svg>\n</div>\n</div>\n";
}

void AppendTimeAxis(std::string& Out, const TChartFrame& Frame) {
  // The hours choice is made once for the whole span, so every label uses the same form.
  const bool hours = ElapsedRangeShowsHours(0, Frame.Seconds());
  Out += "<div class=\"time-axis\" aria-hidden=\"true\">";
  for (const double t : TimeTicks(Frame)) {
    const double fraction = t / Frame.Seconds();
    // A tick past 94% of the width carries the class end; the tick at the last record, fraction 1,
    // always does.
    Out += fraction > 0.94 ? "<span class=\"end\" style=\"left:" : "<span style=\"left:";
    AppendPercent(Out, fraction);
    Out += "\">";
    Out += ElapsedTickText(t, hours);
    Out += "</span>";
  }
  Out += "</div>\n";
}

void AppendCharts(std::string& Out, const TFlightPageData& Data) {
  Out += "<section class=\"charts\" aria-labelledby=\"charts-title\">\n<h2 id=\"charts-title\">Charts</h2>\n";
  // There are zero columns only when there are zero records, since TPageColumns keeps at least one
  // column otherwise. In that case no defs, charts or time axis are written.
  if (Data.Columns.Count() == 0) {
    Out += "<p class=\"empty\">No records.</p>\n</section>\n";
    return;
  }
  Out += "<p class=\"readout\" id=\"readout\" aria-live=\"polite\">Point at a chart or the path, or choose an "
         "event, to see that moment.</p>\n";
  // One frame serves all charts, so the time grid, the marks and every series give a record the
  // same x.
  const TChartFrame frame(Data.Columns);
  AppendChartDefs(Out, Data, frame);
  for (size_t s = 0; s < Data.Series.size(); ++s) AppendChart(Out, s, Data.Series[s], Data.Columns, frame);
  AppendTimeAxis(Out, frame);
  Out += "<p class=\"legend\"><span class=\"key key-mode\"></span>flight mode changes"
         "<span class=\"key key-battery\"></span>battery low or critical \xC2\xB7 time since the first record</p>\n"
         "</section>\n";
}

// ---- the path

void AppendPath(std::string& Out, const TPagePath& Path, const TPageEventMarks& Marks) {
  Out += "<section class=\"path\" aria-labelledby=\"path-title\">\n<h2 id=\"path-title\">Flight path</h2>\n";
  // Home is set only when some record has a position, so without it there is nothing to draw.
  if (!Path.Home) {
    Out += "<p class=\"empty\">No record has a position.</p>\n</section>\n";
    return;
  }
  // The view is a square around the track's bounding box, centred on it, in decimetres on both
  // axes. Its side is the larger extent (at least kMinPathSpan) plus a sixth. X -300..900 and Y
  // -100..500 give span 1200, side 1400, left -400 and top -500.
  const int64_t span = std::max({Path.High.X - Path.Low.X, Path.High.Y - Path.Low.Y, kMinPathSpan});
  const int64_t side = span + span / 6;
  const int64_t left = (Path.Low.X + Path.High.X) / 2 - side / 2;
  const int64_t top = (Path.Low.Y + Path.High.Y) / 2 - side / 2;
  // Lengths are given as fractions of the side, so the key strip and its text scale with the view.
  const auto at = [side](double Fraction) { return std::llround(static_cast<double>(side) * Fraction); };

  Out += "<svg id=\"path-view\" viewBox=\"";
  AppendInt(Out, left);
  Out += ' ';
  AppendInt(Out, top);
  Out += ' ';
  AppendInt(Out, side);
  Out += ' ';
  AppendInt(Out, side + at(0.1));  // the track's square and the key's strip under it
  Out += "\" role=\"img\" aria-label=\"The flight path seen from above, north up\">";

  Out += "<path class=\"track\" d=\"";
  {
    TSvgPathText track(Out);
    const std::vector<TPagePathVertex>& vertices = Path.Vertices;
    // A joined vertex continues the track, and one that is not joined starts a new piece. A piece
    // with a single position gets a dot so that it stays visible.
    for (size_t i = 0; i < vertices.size(); ++i) {
      const TPagePoint p = vertices[i].Point;
      if (vertices[i].Joined) {
        track.LineTo(p.X, p.Y);
        continue;
      }
      track.MoveTo(p.X, p.Y);
      if (i + 1 == vertices.size() || !vertices[i + 1].Joined) track.Dot();  // a position alone
    }
  }
  Out += "\"/><path class=\"event-dots\" d=\"";
  {
    TSvgPathText dots(Out);
    // MoveTo and Dot alternate, so each move keeps its own m letter and is never read as a line.
    for (const TPagePoint& p : Marks.PathPoints) {
      dots.MoveTo(p.X, p.Y);
      dots.Dot();
    }
  }
  Out += "\"/>";
  // A fresh writer per marker means each marker's path starts with an absolute M.
  const auto marker = [&Out](const char* Class, TPagePoint Point) {
    Out += "<path class=\"";
    Out += Class;
    Out += "\" d=\"";
    TSvgPathText(Out).MoveTo(Point.X, Point.Y);
    Out += "h0\"/>";
  };
  // Last is drawn before home, so home lies on top where the two coincide.
  if (Path.Last) marker("last", *Path.Last);
  marker("home", *Path.Home);
  // Two cursor paths, both starting hidden at the origin.
  Out += "<path class=\"path-cursor\" d=\"M0 0h0\" visibility=\"hidden\"/>"
         "<path class=\"path-cursor\" d=\"M0 0h0\" visibility=\"hidden\"/>";

  // Under the track, on a strip of its own that no track crosses: the scale bar (at most a quarter
  // of the side) on the left, north on the right.
  const int64_t stripTop = top + side, strip = at(0.1);
  // At least 1, so the font size is never 0.
  const int64_t fontSize = std::max<int64_t>(at(0.04), 1);
  Out += "<rect class=\"key-strip\" x=\"";
  AppendInt(Out, left);
  Out += "\" y=\"";
  AppendInt(Out, stripTop);
  Out += "\" width=\"";
  AppendInt(Out, side);
  Out += "\" height=\"";
  AppendInt(Out, strip);
  Out += "\"/>";
  // The bar is the largest nice length within a quarter of the side in metres (the side is in
  // decimetres). A side of 1400 is 140 m, a quarter of that is 35 m, so the bar is 20 m, drawn 200
  // units long.
  const double barMetres = NiceBelow(static_cast<double>(side) / 10 / 4);
  const int64_t barLength = std::llround(barMetres * 10);
  const int64_t barX = left + at(0.04), barY = stripTop + at(0.065), tick = at(0.02);
  Out += "<path class=\"scale\" d=\"";
  {
    TSvgPathText bar(Out);
    // The bar is drawn as a bracket in one path: a tick down to the bar, the bar across, and a
    // tick back up.
    bar.MoveTo(barX, barY - tick);
    bar.VerticalTo(barY);
    bar.LineTo(barX + barLength, barY);
    bar.VerticalTo(barY - tick);
  }
  Out += "\"/><text x=\"";
  AppendInt(Out, barX + barLength + at(0.02));
  Out += "\" y=\"";
  AppendInt(Out, barY);
  Out += "\" font-size=\"";
  AppendInt(Out, fontSize);
  Out += "\">";
  Out += DistanceText(barMetres);
  // The north arrow is a triangle near the right end of the strip, its point at arrowTop, closed
  // by the z that follows.
  const int64_t northX = left + side - at(0.08), arrowTop = stripTop + at(0.02), arrowBottom = stripTop + at(0.075);
  Out += "</text><path d=\"";
  {
    TSvgPathText arrow(Out);
    arrow.MoveTo(northX, arrowTop);
    arrow.LineTo(northX - at(0.015), arrowBottom);
    arrow.LineTo(northX + at(0.015), arrowBottom);
  }
  Out += "z\"/><text x=\"";
  AppendInt(Out, northX + at(0.025));
  Out += "\" y=\"";
  AppendInt(Out, arrowBottom);
  Out += "\" font-size=\"";
  AppendInt(Out, fontSize);
  Out += "\">N</text></svg>\n";
  Out += "<p class=\"legend\"><span class=\"key key-home\"></span>home<span class=\"key key-last\"></span>last "
         "position<span class=\"key key-event\"></span>events \xC2\xB7 metres east and north of home</p>\n</section>\n";
}

// ---- the events

void AppendEvents(std::string& Out, std::span<const TFlightEvent> Events) {
  Out += "<section class=\"events\" aria-labelledby=\"events-title\">\n<h2 id=\"events-title\">Events</h2>\n";
  if (Events.empty()) {
    Out += "<p class=\"empty\">No events</p>\n</section>\n";
    return;
  }
  Out += "<ol class=\"event-list\" id=\"event-list\">\n";
  // At most kPageEventsShown events are listed. Each item carries its record in data-r and its
  // kind key in data-k.
  const size_t shown = std::min(Events.size(), kPageEventsShown);
  for (const TFlightEvent& event : Events.first(shown)) {
    Out += "<li data-r=\"";
    AppendInt(Out, event.Record);
    Out += "\" data-k=\"";
    Out += EventKindKey(event.Kind);
    Out += "\"><button type=\"button\"><span class=\"et\">";
    Out += ElapsedText(event.ElapsedS);
    Out += "</span> <span class=\"ed\">";
    Out += EventTimeText(event.TimeOfDay);
    Out += "</span> <span class=\"es\">";
    AppendHtmlText(Out, EventSentence(event));
    Out += "</span></button></li>\n";
  }
  Out += "</ol>\n";
  const auto more = [&Out](const char* Class, size_t Count) {
    Out += "<p class=\"more ";
    Out += Class;
    Out += "\">... ";
    AppendInt(Out, static_cast<int64_t>(Count));
    Out += " more</p>\n";
  };
  // There are two notes, one for screen and one for print. With 1500 events, 1000 are listed, and
  // the notes read 500 more and 1460 more.
  if (Events.size() > kPageEventsShown) more("more-screen", Events.size() - kPageEventsShown);
  if (Events.size() > kPageEventsPrinted) more("more-print", Events.size() - kPageEventsPrinted);
  Out += "</section>\n";
}

// ---- the script's data: a few numbers a column

void AppendPageData(std::string& Out, const TFlightPageData& Data) {
  const size_t columns = Data.Columns.Count();
  // Uses the same span as TChartFrame::Seconds, so this hours flag matches the time axis labels.
  const bool hours = ElapsedRangeShowsHours(0, static_cast<double>(std::max<size_t>(Data.Columns.Records(), 2) - 1) / 2);
  // The object holds n (records), c (columns), w (chart width), h (hours flag) and s, one entry
  // per series with divisor d, unit u and each column's first raw value v. It ends with x and y:
  // each column's first-record position in decimetres, or null.
  std::string json = "{\"n\":";
  AppendInt(json, static_cast<int64_t>(Data.Columns.Records()));
  json += ",\"c\":";
  AppendInt(json, static_cast<int64_t>(columns));
  json += ",\"w\":";
  AppendInt(json, kChartWidth);
  json += hours ? ",\"h\":1" : ",\"h\":0";
  json += ",\"s\":[";
  for (const TPageSeries& series : Data.Series) {
    const TRecordFieldInfo& field = RecordFieldInfo(series.Field);
    if (&series != &Data.Series.front()) json += ',';
    json += "{\"d\":";
    AppendInt(json, field.Divisor);
    json += ",\"u\":\"";
    json += field.Unit;  // a unit of the field table: no quote or backslash
    json += "\",\"v\":[";
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0) json += ',';
      AppendInt(json, series.Start[c]);
    }
    json += "]}";
  }
  json += "]";
  // Pointers to members let one loop write the x array and then the y array.
  for (const auto axis : {&TPagePoint::X, &TPagePoint::Y}) {
    json += axis == &TPagePoint::X ? ",\"x\":[" : ",\"y\":[";
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0) json += ',';
      // PagePath sizes Columns to the column count even when no record has a position, so there is
      // an entry for every c.
      const std::optional<TPagePoint>& point = Data.Path.Columns[c];
      if (point) {
        AppendInt(json, (*point).*axis);
      } else {
        json += "null";
      }
    }
    json += ']';
  }
  json += '}';
  AppendJsonData(Out, "flight-data", json);
}

}  // namespace

std::string PageLogName(std::string_view Path) {
  // Only '/' separates folders: "logs/a.osd" gives a.osd, and a path without '/' is used whole.
  const size_t slash = Path.find_last_of('/');
  return OneLineFileName(slash == std::string_view::npos ? Path : Path.substr(slash + 1));
}

std::string_view FlightPageStyle() { return kFlightPageStyle; }

std::string StartText(const TFlightSummary& Summary) {
  const auto lines = SummaryLines(Summary);
  const auto keys = SummaryKeys();
  std::string text;
  // Date then time, each skipped when missing or unknown, joined by a space. The zone is added
  // only after one of them, so a time of 10:30:00 alone with zone UTC+2 gives "10:30:00 UTC+2".
  for (const std::string_view key : {"start_date", "start_time"}) {
    const auto* line = FindLine(lines, keys, key);
    if (!line || line->second == "unknown") continue;
    if (!text.empty()) text += ' ';
    text += line->second;
  }
  const auto* zone = FindLine(lines, keys, "time_zone");
  if (!text.empty() && zone && zone->second != "unknown") text += " " + zone->second;
  return text;
}

void AppendSummaryList(std::string& Out, const TFlightSummary& Summary) {
  const auto lines = SummaryLines(Summary);
  const auto keys = SummaryKeys();
  Out += "<dl>\n";
  // keys[i] names lines[i], the same pairing that FindLine relies on.
  for (size_t i = 0; i < lines.size(); ++i) {
    Out += "<div data-key=\"";
    Out += keys[i];
    Out += "\"><dt>";
    AppendHtmlText(Out, lines[i].first);
    Out += "</dt><dd>";
    AppendHtmlText(Out, lines[i].second);
    Out += "</dd></div>\n";
  }
  Out += "</dl>\n";
}

std::string FlightPageHtml(const TFlight& Flight, const TFlightSummary& Summary, std::span<const TFlightEvent> Events) {
  // The reduced data is computed once and read by the charts, the path and the JSON block, so all
  // of them index the same columns.
  const TFlightPageData data = PrepareFlightPage(Flight.Records, Events);
  std::string out;
  out.reserve(512 * 1024);
  // The head gets the style sheet and the script's hash. The script itself is appended at the end,
  // after the JSON block.
  const std::string_view styles[] = {kFlightPageStyle};
  const std::string_view scripts[] = {kFlightPageScriptHash};
  AppendHtmlHead(out, {Summary.File + " - flight page", styles, scripts});
  AppendHeader(out, Summary);
  out += "<main>\n<section class=\"summary\" aria-labelledby=\"summary-title\">\n<h2 id=\"summary-title\">Summary</h2>\n";
  AppendSummaryList(out, Summary);
  out += "</section>\n";
  AppendCharts(out, data);
  AppendPath(out, data.Path, data.Marks);
  AppendEvents(out, Events);
  out += "</main>\n";
  AppendPageData(out, data);
  AppendInlineScript(out, kFlightPageScript);
  AppendHtmlEnd(out);
  return out;
}

std::string FlightPageHtml(const TFlight& Flight) {
  // The summary names the log through PageLogName, so only its file name reaches the page.
  const TFlightSummary summary = SummarizeFlight(Flight, PageLogName(Flight.Name));
  const std::vector<TFlightEvent> events = FindFlightEvents(Flight.Records);
  return FlightPageHtml(Flight, summary, events);
}

void SaveFlightPage(const std::string& FileName, const TFlight& Flight) {
  // The whole page is built before the file is opened, so an exception while building it also
  // leaves the target untouched.
  const std::string page = FlightPageHtml(Flight);
  // An uncommitted stream removes its temporary file, so a failure leaves the target as it was.
  TSafeFileStream file(FileName);
  file.Write(page.data(), static_cast<int64_t>(page.size()));
  file.Commit();
}
