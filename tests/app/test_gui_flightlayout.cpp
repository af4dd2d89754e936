// The flight panes as a first run opens them with separate scales, the path and the summary on,
// on the screens this test is given (1600 x 1000 as it is and scaled by 2, 1024 x 600): every line
// of the summary readable whole without scrolling sideways, and no pane title over plotted data.
#include <qcustomplot.h>

#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <chrono>
#include <memory>

#include "app/chartpanes.h"
#include "app/chartseries.h"
#include "app/flightpathview.h"
#include "app/flightsummaryview.h"
#include "app/flightviewsettings.h"
#include "app/unit_main.h"
#include "export/flightsummary.h"
#include "export/summarytext.h"
#include "tests/app/guitestutil.h"
#include "tests/app/settingslocation.h"

namespace {

using TLines = std::vector<std::pair<std::string, std::string>>;

// A summary with the widest texts each value can have.
TFlightSummary WidestSummary() {
  using namespace std::chrono;
  TFlightSummary s;
  s.File = "2024-06-15 evening flight over the lake, second battery.r";
  s.Records = 1000000;
  s.Version = 2;
  s.StartDate = year_month_day(year(2024), month(12), day(31));
  s.StartTime = 86399;
  s.TimeZone = -11;
  s.DurationS = 500000;  // 138:53:20
  s.HomeLat = -89.999999;
  s.HomeLon = -179.999999;
  s.MaxDistanceM = 98765.43;
  s.PathLengthM = 12345678.9;
  s.TakeoffAltitudeM = -123.4;
  s.MaxAltitudeM = 8848.8;
  s.MaxHeightM = 8888.8;
  s.MaxSpeed = 6553.5;
  s.StartVoltageV = 6553.5;
  s.MinVoltageV = -6553.5;
  s.MaxCurrentA = 6553.5;
  s.AvgCurrentA = 6553.5;
  s.ConsumedMah = 9999999;
  s.MinVideoVoltageV = 6553.5;
  s.MinTemperatureC = -128;
  s.MaxTemperatureC = -128;
  return s;
}

// Which characters of a line's text (label TAB value) a text line of its block holds.
struct TSpan {
  int Start, End;  // [Start, End)
  qreal Right;     // where the line's text ends, in the pane's document
};

std::vector<TSpan> LinesOf(const QTextBlock& Block) {
  std::vector<TSpan> spans;
  const QTextLayout* layout = Block.layout();
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    spans.push_back({line.textStart(), line.textStart() + line.textLength(), line.x() + line.naturalTextWidth()});
  }
  return spans;
}

}  // namespace

class TestFlightLayout : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TSettingsLocation> FSettings;
  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TfrmMain> FWindow;

 private slots:
  void init() {
    FSettings = std::make_unique<TSettingsLocation>();
    FDir = std::make_unique<QTemporaryDir>();
    TFlightViewChoices choices;
    choices.Summary = choices.Path = choices.SeparateScales = true;
    WriteFlightViewChoices(*OpenWindowSettings(), choices);
    FWindow = std::make_unique<TfrmMain>();
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    TFlightGenOptions options;
    options.Seed = 7;
    const QString log = QDir(FDir->path()).filePath(QStringLiteral("sample-flight.r"));
    WriteBytes(log, GenerateFlightLog(options));
    FWindow->OpenLogFile(log);
    QApplication::processEvents();
  }

  void cleanup() {
    FWindow.reset();
    FDir.reset();
    FSettings.reset();
  }

  // A first run: the designed size where the screen has room, the three panes beside the chart.
  void opensAsAFirstRun() {
    TfrmMain& w = *FWindow;
    const QSize available = w.screen()->availableGeometry().size();
    const QSize client = w.centralWidget()->size();
    if (available.width() >= 1000 && available.height() >= 600) {
      QCOMPARE(client, QSize(928, 557));
    } else {
      QVERIFY(client.width() <= 928 && client.height() <= 557);
    }
    QVERIFY(w.FlightPath->isVisible() && w.FlightSummary->isVisible());
    QCOMPARE(w.FlyChart->axisRectCount(), 6);
  }

  // Every line whole: each label and each value on a line of its own or beside each other, never
  // cut at the pane's edge, never scrolled to sideways; what is too low scrolls up and down. As
  // opened, the values stand in a column beside their labels; in a narrow pane they go under them.
  void summaryLinesWhole_data() {
    QTest::addColumn<int>("Kind");  // 0 the loaded flight, 1 the widest values, 2 nothing known
    QTest::addColumn<double>("Width");  // of the side panes, as a part of their width as opened
    QTest::newRow("loaded flight") << 0 << 1.0;
    QTest::newRow("widest values") << 1 << 1.0;
    QTest::newRow("nothing known") << 2 << 1.0;
    QTest::newRow("loaded flight, narrow pane") << 0 << 0.55;
    QTest::newRow("widest values, narrow pane") << 1 << 0.55;
  }
  void summaryLinesWhole() {
    QFETCH(int, Kind);
    QFETCH(double, Width);
    TfrmMain& w = *FWindow;
    TFlightSummaryView* pane = w.FlightSummary;
    TLines lines = SummaryLines(SummarizeFlight(w.Flight(), "sample-flight.r"));
    if (Kind == 1) lines = SummaryLines(WidestSummary());
    if (Kind == 2) lines = SummaryLines(TFlightSummary{});
    if (Kind != 0) w.ShowFlightSummary(lines);
    if (Width < 1) {
      QList<int> sizes = w.SplitterChart->sizes();
      const int side = static_cast<int>(sizes[1] * Width);
      w.SplitterChart->setSizes({sizes[0] + sizes[1] - side, side});
      QApplication::processEvents();
    }
    QCOMPARE(pane->document()->blockCount(), static_cast<int>(lines.size()));

    QVERIFY(!pane->horizontalScrollBar()->isVisible());
    QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);
    const qreal margin = pane->document()->documentMargin();
    const qreal room = pane->viewport()->width() - 2 * margin;
    const QFontMetricsF metrics(pane->document()->defaultFont());
    int besideCount = 0;
    QTextBlock block = pane->document()->begin();
    for (const auto& [label, value] : lines) {
      const QString labelText = QString::fromStdString(label), valueText = QString::fromStdString(value);
      QCOMPARE(block.text().replace(QChar::Nbsp, QLatin1Char(' ')), labelText + QLatin1Char('\t') + valueText);
      const int valueStart = static_cast<int>(labelText.size()) + 1;
      const std::vector<TSpan> spans = LinesOf(block);
      for (const TSpan& span : spans)
        QVERIFY2(span.Right <= room + margin + 0.5, qPrintable(labelText + QStringLiteral(": cut at the right")));
      // A value that fits the pane stands on one line, beside its label or under it.
      if (!valueText.isEmpty() && metrics.horizontalAdvance(valueText) < room * 0.8) {
        const auto holder = std::find_if(spans.begin(), spans.end(), [&](const TSpan& Span) {
          return Span.Start <= valueStart && valueStart < Span.End;
        });
        QVERIFY(holder != spans.end());
        QVERIFY2(holder->End >= block.length() - 1, qPrintable(labelText + QStringLiteral(": value split")));
        if (holder == spans.begin()) ++besideCount;
        // As opened, the values of a flight stand beside their labels; the file name may not.
        if (Width == 1.0 && Kind != 1 && label != "File")
          QVERIFY2(holder == spans.begin(), qPrintable(labelText + QStringLiteral(": under its label")));
      }
      block = block.next();
    }
    if (Width < 1) QVERIFY(besideCount < static_cast<int>(lines.size()) / 2);  // the narrow pane is narrow
    // Too low for every line: it scrolls up and down, to the last line.
    QScrollBar* vertical = pane->verticalScrollBar();
    const bool tooLow = pane->document()->size().height() > pane->viewport()->height();
    QCOMPARE(vertical->maximum() > 0, tooLow);
    vertical->setValue(vertical->maximum());
    const QRectF last = pane->document()->documentLayout()->blockBoundingRect(pane->document()->lastBlock());
    QVERIFY(last.bottom() - vertical->value() <= pane->viewport()->height() + 1);
  }

  // The title of each pane stands outside every plotting area, above its own pane, whole in the
  // chart's font, and drawn over no pixel of a series.
  void separateScaleTitlesOverNoData() {
    QCustomPlot* chart = FWindow->FlyChart;
    chart->replot();
    const QImage image = chart->toPixmap().toImage();
    const std::vector<QCPTextElement*>& titles = FWindow->ChartPanes()->TitleElements();
    QCOMPARE(titles.size(), size_t{6});
    std::vector<QColor> seriesColours;
    for (const TLineSeries* line : FWindow->Series()) seriesColours.push_back(line->Color());
    for (size_t i = 0; i < titles.size(); ++i) {
      const QCPTextElement* title = titles[i];
      const QRect area = title->outerRect();
      const QCPAxisRect* pane = chart->axisRect(static_cast<int>(i));
      QVERIFY(area.bottom() < pane->rect().top());
      for (const QCPAxisRect* other : chart->axisRects()) QVERIFY(!area.intersects(other->rect()));
      QCOMPARE(title->rect().left(), pane->rect().left());  // level with the plotting area
      QCOMPARE(title->font().pointSizeF(), chart->font().pointSizeF());
      const QRect text = QFontMetrics(title->font()).boundingRect(title->text());
      QVERIFY2(text.width() <= title->rect().width() && QFontMetrics(title->font()).height() <= title->rect().height(),
               qPrintable(title->text()));
      bool drawn = false;
      const qreal ratio = image.devicePixelRatio();
      for (int y = static_cast<int>(area.top() * ratio); y < static_cast<int>((area.bottom() + 1) * ratio); ++y)
        for (int x = static_cast<int>(area.left() * ratio); x < static_cast<int>((area.right() + 1) * ratio); ++x) {
          const QColor pixel = image.pixelColor(x, y);
          QVERIFY2(std::find(seriesColours.begin(), seriesColours.end(), pixel) == seriesColours.end(),
                   qPrintable(title->text() + QStringLiteral(" over a series")));
          drawn = drawn || pixel.lightness() < 100;
        }
      QVERIFY2(drawn, qPrintable(title->text() + QStringLiteral(" not drawn")));
    }
  }
};

QTEST_MAIN(TestFlightLayout)
#include "test_gui_flightlayout.moc"
