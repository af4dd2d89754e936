// The chart helpers on their own: min/max decimation, the visible index range, hint number texts.
#include <QLocale>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <random>

#include "app/chartcursor.h"
#include "app/chartdecimation.h"

namespace {

// A jagged series: noise around a slow wave, with a few lone spikes that decimation must keep.
std::vector<double> Jagged(size_t Count, uint32_t Seed) {
  std::mt19937 Random(Seed);
  std::uniform_real_distribution<double> Noise(-5, 5);
  std::vector<double> Values(Count);
  // A wave of amplitude 100 over a period of about 3142 samples (2π times 500), plus noise in [-5,
  // 5), so ordinary values stay within about ±105.
  for (size_t i = 0; i < Count; ++i) Values[i] = 100 * std::sin(static_cast<double>(i) / 500) + Noise(Random);
  // Spikes every 7919 samples from index 97, signed by the index's parity: 97 is odd and gets
  // +1000, 8016 is even and gets -1000. Each is the extreme of any range holding it; series of 97
  // samples or fewer have none.
  for (size_t i = 97; i < Count; i += 7919) Values[i] = (i % 2 ? 1000.0 : -1000.0);
  return Values;
}

// Keys 0, 0.5, 1, ...: two samples a second, as the flight's records.
TEvenKeys Keys(size_t Count) { return TEvenKeys{Count, 0.5}; }

}  // namespace

class TestChart : public QObject {
  Q_OBJECT

 private slots:
  // RangeExtent against a plain scan, over ranges that start and end on and off block edges.
  void rangeExtentMatchesScan_data() {
    QTest::addColumn<int>("Count");
    for (int Count : {1, 3, 4, 7, 8, 31, 64, 65, 1000, 70001}) QTest::addRow("%d values", Count) << Count;
  }
  void rangeExtentMatchesScan() {
    QFETCH(int, Count);
    const std::vector<double> Values = Jagged(static_cast<size_t>(Count), 7);
    TMinMaxPyramid Pyramid;
    Pyramid.Build(Values);
    std::mt19937 Random(11);
    // Inclusive bounds 0 to size, so Last can be the end of the data and First can equal Last,
    // giving empty ranges.
    std::uniform_int_distribution<size_t> Index(0, Values.size());
    for (int Trial = 0; Trial < 400; ++Trial) {
      size_t First = Index(Random), Last = Index(Random);
      // The first trial always covers the whole series.
      if (Trial == 0) First = 0, Last = Values.size();
      if (First > Last) std::swap(First, Last);
      double Low = 0, High = 0;
      const bool Found = Pyramid.RangeExtent(First, Last, Low, High);
      // An extent exists exactly when the half-open range [First, Last) is not empty.
      QCOMPARE(Found, First < Last);
      if (!Found) continue;
      const auto [MinIt, MaxIt] = std::minmax_element(Values.begin() + static_cast<ptrdiff_t>(First),
                                                      Values.begin() + static_cast<ptrdiff_t>(Last));
      QCOMPARE(Low, *MinIt);
      QCOMPARE(High, *MaxIt);
    }
    double Low, High;
    // An empty range inside the data, 5 to 5, has no extent.
    QVERIFY(!Pyramid.RangeExtent(5, 5, Low, High));
    QVERIFY(Pyramid.RangeExtent(0, Values.size() + 100, Low, High));  // clipped to the data
  }

  // A pyramid never built and one built from an empty series both report no extent for any range.
  void emptyPyramidHasNoExtent() {
    TMinMaxPyramid Pyramid;
    double Low, High;
    QVERIFY(!Pyramid.RangeExtent(0, 10, Low, High));
    const std::vector<double> None;
    Pyramid.Build(None);
    QVERIFY(!Pyramid.RangeExtent(0, 10, Low, High));
  }

  // Short ranges are drawn as they are; long ones keep every column's envelope, spikes included.
  void decimationKeepsTheEnvelope_data() {
    QTest::addColumn<int>("Count");
    QTest::addColumn<int>("Columns");
    QTest::addColumn<bool>("Reduced");
    // Up to 4 samples a column the range is drawn as it is: 3200 over 800 columns is exactly 4 and
    // stays whole, while 3201 is one too many and is reduced.
    QTest::newRow("fewer points than 4 a column") << 3000 << 800 << false;
    QTest::newRow("exactly 4 a column") << 3200 << 800 << false;
    QTest::newRow("just over") << 3201 << 800 << true;
    QTest::newRow("a million points") << 1000000 << 776 << true;
    QTest::newRow("one column") << 5000 << 1 << true;
  }
  void decimationKeepsTheEnvelope() {
    QFETCH(int, Count);
    QFETCH(int, Columns);
    QFETCH(bool, Reduced);
    const size_t N = static_cast<size_t>(Count);
    const std::vector<double> Y = Jagged(N, 3);
    const TEvenKeys X = Keys(N);
    TMinMaxPyramid Pyramid;
    Pyramid.Build(Y);
    const std::vector<TChartPoint> Points = Decimate(X, Y, Pyramid, 0, N, Columns);
    if (!Reduced) {
      // Unreduced, each sample comes back once, in order, with its own key and value.
      QCOMPARE(Points.size(), N);
      for (size_t i = 0; i < N; ++i) QVERIFY(Points[i].X == X[i] && Points[i].Y == Y[i]);
      return;
    }
    // At most a low and a high per column plus the closing last sample: 800 columns give at most
    // 1601 points.
    QVERIFY(Points.size() <= 2 * static_cast<size_t>(Columns) + 1);
    QVERIFY(std::is_sorted(Points.begin(), Points.end(),
                           [](const TChartPoint& A, const TChartPoint& B) { return A.X < B.X; }));
    // Overall extent, and the last sample closing the line.
    const auto [Lo, Hi] = std::minmax_element(Y.begin(), Y.end());
    const auto [PLo, PHi] = std::minmax_element(Points.begin(), Points.end(),
                                                [](const TChartPoint& A, const TChartPoint& B) { return A.Y < B.Y; });
    QCOMPARE(PLo->Y, *Lo);
    QCOMPARE(PHi->Y, *Hi);
    QCOMPARE(Points.back().X, X[N - 1]);
    QCOMPARE(Points.back().Y, Y.back());
    // The points form runs at the key of each run's first sample; the runs cover the samples
    // without gaps and each shows exactly the lowest and highest sample of its run.
    std::vector<TChartPoint> Body(Points.begin(), Points.end() - 1);
    size_t Runs = 0;
    for (size_t p = 0; p < Body.size();) {
      size_t q = p;
      double Low = Body[p].Y, High = Body[p].Y;
      while (q < Body.size() && Body[q].X == Body[p].X) Low = std::min(Low, Body[q].Y), High = std::max(High, Body[q].Y), ++q;
      // Keys are 0.5 apart, so doubling one gives its index: key 12.5 is sample 25.
      const size_t RunFirst = static_cast<size_t>(Body[p].X * 2);
      // A run ends where the next begins; the last one ends at N.
      const size_t RunLast = q < Body.size() ? static_cast<size_t>(Body[q].X * 2) : N;
      // The first run starts at sample 0, so nothing at the start is skipped.
      if (p == 0) QCOMPARE(RunFirst, size_t{0});
      const auto [RLo, RHi] = std::minmax_element(Y.begin() + static_cast<ptrdiff_t>(RunFirst),
                                                  Y.begin() + static_cast<ptrdiff_t>(RunLast));
      QCOMPARE(Low, *RLo);
      QCOMPARE(High, *RHi);
      ++Runs;
      p = q;
    }
    // Exactly one run per column, e.g. 800 runs for 3201 samples over 800 columns.
    QCOMPARE(Runs, static_cast<size_t>(Columns));
  }

  // Decimating a sub-range looks only at that range.
  void decimationOfASubRange() {
    // All values are 1 except the two set below; the range of 20000 samples over 100 columns is
    // 200 a column, so it is reduced.
    const size_t N = 100000;
    std::vector<double> Y(N, 1.0);
    Y[10] = 500;     // outside the range
    Y[50000] = -7;   // inside
    const TEvenKeys X = Keys(N);
    TMinMaxPyramid Pyramid;
    Pyramid.Build(Y);
    const std::vector<TChartPoint> Points = Decimate(X, Y, Pyramid, 40000, 60000, 100);
    QVERIFY(Points.size() <= 201);
    // The first point is the range's first key, 20000, not the data's first key.
    QCOMPARE(Points.front().X, X[40000]);
    double Low = 1e300, High = -1e300;
    for (const TChartPoint& P : Points) Low = std::min(Low, P.Y), High = std::max(High, P.Y);
    QCOMPARE(Low, -7.0);
    // The 500 at index 10 lies before the range and must not appear.
    QCOMPARE(High, 1.0);
  }

  void visibleIndexRange_data() {
    QTest::addColumn<double>("KeyLow");
    QTest::addColumn<double>("KeyHigh");
    QTest::addColumn<int>("First");
    QTest::addColumn<int>("Last");
    // Keys 0, 0.5, ..., 49.5 (100 samples).
    QTest::newRow("whole") << 0.0 << 49.5 << 0 << 100;
    QTest::newRow("wider than the data") << -10.0 << 80.0 << 0 << 100;
    // On samples, the range reaches one sample past each edge: keys 10 and 20 are samples 20 and
    // 40, yet the range is 19 to 42, from key 9.5 to key 20.5.
    QTest::newRow("inside, on samples") << 10.0 << 20.0 << 19 << 42;
    // Between samples, the nearest sample outside each edge is included: 10.2 starts at sample 20
    // (key 10), 20.2 ends after sample 41 (key 20.5).
    QTest::newRow("inside, between samples") << 10.2 << 20.2 << 20 << 42;
    // Outside the data, one edge sample is still kept, so the range is never empty.
    QTest::newRow("left of the data") << -5.0 << -1.0 << 0 << 1;
    QTest::newRow("right of the data") << 60.0 << 70.0 << 99 << 100;
  }
  void visibleIndexRange() {
    QFETCH(double, KeyLow);
    QFETCH(double, KeyHigh);
    QFETCH(int, First);
    QFETCH(int, Last);
    size_t F = 0, L = 0;
    VisibleIndexRange(Keys(100), KeyLow, KeyHigh, F, L);
    QCOMPARE(static_cast<int>(F), First);
    QCOMPARE(static_cast<int>(L), Last);
  }

  void hintValueTexts_data() {
    QTest::addColumn<QLocale>("Locale");
    QTest::addColumn<double>("Value");
    QTest::addColumn<QString>("Text");
    const QLocale C = QLocale::c();
    const QLocale German(QLocale::German, QLocale::Germany);
    const QLocale English(QLocale::English, QLocale::UnitedStates);
    // Separators come from the locale, trailing zeros go, and no digit grouping is used.
    QTest::newRow("C fraction") << C << 12.5 << "12.5";
    QTest::newRow("C whole") << C << 200.0 << "200";
    QTest::newRow("C negative") << C << -54.0 << "-54";
    QTest::newRow("C zero") << C << 0.0 << "0";
    QTest::newRow("C tenth") << C << 0.1 << "0.1";
    QTest::newRow("German decimal comma") << German << 12.5 << "12,5";
    QTest::newRow("German, no grouping") << German << 1234567.8 << "1234567,8";
    QTest::newRow("English, no grouping") << English << 43210.9 << "43210.9";
    // At most 15 significant digits: one third is written with fifteen 3s.
    QTest::newRow("15 significant digits") << C << 1.0 / 3 << "0.333333333333333";
  }
  void hintValueTexts() {
    QFETCH(QLocale, Locale);
    QFETCH(double, Value);
    QFETCH(QString, Text);
    QCOMPARE(FormatHintValue(Value, Locale), Text);
  }
};

QTEST_MAIN(TestChart)
#include "test_gui_chart.moc"
