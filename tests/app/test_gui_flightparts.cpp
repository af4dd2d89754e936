// The pieces behind the flight panes on their own: elapsed-time labels of the time axis, the
// window's fit to its screen and its place brought back onto the screens, the local metre frame
// of the track, the nearest-point grid, the path pane's frame, scale bar and track drawing, the
// remembered choices and place, the window's title and where save dialogs start.
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>
#include <limits>
#include <random>

#include "app/elapsedtimeticker.h"
#include "app/filedialogs.h"
#include "app/flighttrack.h"
#include "app/flightviewsettings.h"
#include "app/nearestpointgrid.h"
#include "app/trackdrawing.h"
#include "app/windowfit.h"
#include "app/windowtitle.h"

namespace {

// A record at Latitude, Longitude degrees (micro-degrees as stored).
TFlyOSDRecord At(double Latitude, double Longitude) {
  // The record is value-initialised, so every field but the two coordinates is zero; lround takes
  // the nearest micro-degree, e.g. 47.0009 becomes 47000900.
  TFlyOSDRecord record{};
  record.Latitude = static_cast<int32_t>(std::lround(Latitude * 1e6));
  record.Longitude = static_cast<int32_t>(std::lround(Longitude * 1e6));
  return record;
}

// A record at 0, 0 is how these tests mark a record without a position: the track test expects
// HasPoint to be false for each one.
TFlyOSDRecord NoPosition() { return At(0, 0); }

// The nearest point by looking at every one: the smallest index among the nearest.
ptrdiff_t NearestByScan(const std::vector<float>& X, const std::vector<float>& Y, double QX, double QY) {
  // -1 stays the answer when every X is NaN or there are no points at all, which is what the grid
  // must also return.
  ptrdiff_t best = -1;
  double best2 = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < X.size(); ++i) {
    // Only X is tested for NaN; every gap these tests make puts NaN in both coordinates.
    if (std::isnan(X[i])) continue;
    const double dx = X[i] - QX, dy = Y[i] - QY;
    // The comparison is strict, so among equally near points the first index found is kept; the
    // grid is held to the same tie rule by the stationary and repeated-loop shapes.
    if (dx * dx + dy * dy < best2) {
      best2 = dx * dx + dy * dy;
      best = static_cast<ptrdiff_t>(i);
    }
  }
  return best;
}

}  // namespace

class TestFlightParts : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives seconds, whether the axis shows hours, and the text expected; seconds are
  // rounded to the nearest whole one first, so 605.4 gives 605 = 10:05 and 59.6 gives 60 = 1:00.
  void elapsedTimeTexts_data() {
    QTest::addColumn<double>("Seconds");
    QTest::addColumn<bool>("WithHours");
    QTest::addColumn<QString>("Text");
    QTest::newRow("start") << 0.0 << false << "0:00";
    QTest::newRow("under a minute") << 59.0 << false << "0:59";
    QTest::newRow("a minute") << 60.0 << false << "1:00";
    QTest::newRow("ten minutes, rounded") << 605.4 << false << "10:05";
    QTest::newRow("rounds up to the next minute") << 59.6 << false << "1:00";
    QTest::newRow("last second before an hour") << 3599.0 << false << "59:59";
    QTest::newRow("start with hours") << 0.0 << true << "0:00:00";
    // With hours the minutes and seconds both take two digits, so 754 s is 0:12:34; without hours
    // the minutes run on and are not padded.
    QTest::newRow("an hour") << 3600.0 << true << "1:00:00";
    QTest::newRow("hour, minute, second") << 3661.0 << true << "1:01:01";
    QTest::newRow("minutes on an hour axis") << 754.0 << true << "0:12:34";
    QTest::newRow("a long log") << 500000.0 << true << "138:53:20";
    // A time before the start keeps its minus sign in front of the whole text: -3725 s is 1 h 2
    // min 5 s, written -1:02:05.
    QTest::newRow("before the start") << -3.0 << false << "-0:03";
    QTest::newRow("before the start, hours") << -3725.0 << true << "-1:02:05";
  }
  void elapsedTimeTexts() {
    QFETCH(double, Seconds);
    QFETCH(bool, WithHours);
    QFETCH(QString, Text);
    QCOMPARE(ElapsedTimeText(Seconds, WithHours), Text);
  }

  // ElapsedTickStep takes the span shown and a wanted tick count of 5; span / 5 is the raw step,
  // e.g. 600 / 5 = 120 is kept, while 3600 / 5 = 720 gives 600 and 500000 / 5 = 100000 gives one
  // day, 86400.
  void tickSteps_data() {
    QTest::addColumn<double>("Span");
    QTest::addColumn<double>("Step");
    // A 2 s span gives a raw step of 0.4 s, yet the expected step is 1 s, so no step below one
    // second is expected.
    QTest::newRow("narrowest zoom") << 2.0 << 1.0;
    QTest::newRow("ten seconds") << 10.0 << 2.0;
    QTest::newRow("under a minute") << 50.0 << 10.0;
    QTest::newRow("ten minutes") << 600.0 << 120.0;
    QTest::newRow("an hour") << 3600.0 << 600.0;
    QTest::newRow("ten hours") << 36000.0 << 7200.0;
    QTest::newRow("a million records") << 500000.0 << 86400.0;
    // 8640000 / 5 = 1728000 s, exactly 20 days, which is the step expected.
    QTest::newRow("a hundred days") << 8640000.0 << 20.0 * 86400;
  }
  void tickSteps() {
    QFETCH(double, Span);
    QFETCH(double, Step);
    // The steps are compared as exact doubles, so each must come out as a whole number of seconds.
    QCOMPARE(ElapsedTickStep(Span, 5), Step);
  }

  // The labels the axis shows for a range: one format for all, on whole seconds, each label the
  // text of its tick, and the expected ticks where they are known by hand.
  void axisLabelsFollowTheShownRange_data() {
    QTest::addColumn<double>("Lower");
    QTest::addColumn<double>("Upper");
    QTest::addColumn<bool>("Hours");
    // Only the ticks inside Lower..Upper are compared; ticks generated outside the range are still
    // checked for format and order.
    QTest::addColumn<QStringList>("Expected");  // the labels inside the range; empty: not checked
    QTest::newRow("first minute") << 0.0 << 50.0 << false
                                  << QStringList{"0:00", "0:10", "0:20", "0:30", "0:40", "0:50"};
    QTest::newRow("ten minutes") << 0.0 << 600.0 << false
                                 << QStringList{"0:00", "2:00", "4:00", "6:00", "8:00", "10:00"};
    // 3599 s is shown without hours, so minutes alone must reach 59:59; only the format is checked
    // here.
    QTest::newRow("just under an hour") << 0.0 << 3599.0 << false << QStringList{};
    QTest::newRow("an hour") << 0.0 << 3600.0 << true
                             << QStringList{"0:00:00", "0:10:00", "0:20:00", "0:30:00", "0:40:00",
                                            "0:50:00", "1:00:00"};
    QTest::newRow("zoomed in after the first hour") << 3580.0 << 3640.0 << true
                                                     << QStringList{"0:59:40", "0:59:50", "1:00:00", "1:00:10", "1:00:20",
                                                                     "1:00:30", "1:00:40"};
    QTest::newRow("a million records") << 0.0 << 500000.0 << true << QStringList{};
    // A range around a single record, from -1 to 1 s, needs ticks at one-second steps on both
    // sides of zero.
    QTest::newRow("one record, centred") << -1.0 << 1.0 << false << QStringList{"-0:01", "0:00", "0:01"};
  }
  void axisLabelsFollowTheShownRange() {
    QFETCH(double, Lower);
    QFETCH(double, Upper);
    QFETCH(bool, Hours);
    QFETCH(QStringList, Expected);
    TElapsedTimeTicker ticker;
    QVector<double> ticks, subTicks;
    QVector<QString> labels;
    // generate is the ticker's override, asked for about 6 ticks; it fills ticks, sub-ticks and
    // labels for the range in one call.
    ticker.generate(QCPRange(Lower, Upper), QLocale::c(), QLatin1Char('g'), 6, ticks, &subTicks, &labels);
    QVERIFY(ticks.size() >= 2);
    QCOMPARE(labels.size(), ticks.size());
    // One pattern for every label of the range: m:ss or h:mm:ss, with any number of leading digits
    // and an optional minus sign.
    const QRegularExpression format(Hours ? QStringLiteral("^-?\\d+:\\d\\d:\\d\\d$") : QStringLiteral("^-?\\d+:\\d\\d$"));
    QStringList inside;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
      QVERIFY2(format.match(labels[i]).hasMatch(), qPrintable(labels[i]));
      // A tick must sit on a whole second, or its label would be rounded away from the tick it
      // marks.
      QCOMPARE(ticks[i], std::round(ticks[i]));  // whole seconds
      // Each label must be exactly the text of its own tick in the row's format, so the labels of
      // one range never mix formats.
      QCOMPARE(labels[i], ElapsedTimeText(ticks[i], Hours));
      // Ticks must rise strictly, with no duplicates.
      if (i > 0) QVERIFY(ticks[i] > ticks[i - 1]);
      if (ticks[i] >= Lower && ticks[i] <= Upper) inside << labels[i];
    }
    if (!Expected.isEmpty()) QCOMPARE(inside, Expected);
  }

  void windowFitsItsScreen_data() {
    QTest::addColumn<QRect>("Available");
    QTest::addColumn<QMargins>("Frame");
    QTest::addColumn<QSize>("Fitted");
    QTest::addColumn<QSize>("Minimum");
    QTest::addColumn<QPoint>("Position");
    // The designed client size, 928 x 576, is the one passed to FittedWindowSize in every row.
    const QSize wanted(928, 576);
    // Outer size 928 x 596 with the 20-pixel title bar, centred at ((1920 - 928) / 2, (1040 - 596)
    // / 2) = (496, 222).
    QTest::newRow("full HD: as designed, centred")
        << QRect(0, 0, 1920, 1040) << QMargins(0, 20, 0, 0) << wanted << QSize(800, 450) << QPoint(496, 222);
    // 800 x 500 is 1600 x 1000 at scale 2; minus the frame the client gets 798 x 498, and the
    // minimum width is capped at the screen's 798 too.
    QTest::newRow("1600 x 1000 at scale 2")
        << QRect(0, 0, 800, 500) << QMargins(1, 1, 1, 1) << QSize(798, 498) << QSize(798, 450) << QPoint(0, 0);
    // On a 640 x 400 screen with a 24-pixel title bar both the fitted and the minimum size become
    // the screen minus the frame, 640 x 376.
    QTest::newRow("below the minimum: the screen wins")
        << QRect(0, 0, 640, 400) << QMargins(0, 24, 0, 0) << QSize(640, 376) << QSize(640, 376) << QPoint(0, 0);
    QTest::newRow("second screen with a panel on top")
        << QRect(1920, 30, 1280, 994) << QMargins(2, 30, 2, 2) << wanted << QSize(800, 450)
        << QPoint(1920 + (1280 - 932) / 2, 30 + (994 - 608) / 2);
  }
  void windowFitsItsScreen() {
    QFETCH(QRect, Available);
    QFETCH(QMargins, Frame);
    QFETCH(QSize, Fitted);
    QFETCH(QSize, Minimum);
    QFETCH(QPoint, Position);
    // The client size fitted to the available size less the frame.
    const QSize fitted = FittedWindowSize(QSize(928, 576), Available.size(), Frame);
    QCOMPARE(fitted, Fitted);
    QCOMPARE(MinimumWindowSize(Available.size(), Frame), Minimum);
    // The minimum never exceeds the fitted size, or the window could not be made that small.
    QVERIFY(Minimum.width() <= Fitted.width() && Minimum.height() <= Fitted.height());
    // Centring uses the outer size (client grown by the frame), so the frame, too, lands inside
    // the available area.
    const QPoint position = CentredWindowPosition(fitted.grownBy(Frame), Available);
    QCOMPARE(position, Position);
    // The whole framed window must lie in the available area.
    QVERIFY(Available.contains(QRect(position, fitted.grownBy(Frame))));
  }

  // A window's place from the last run on the screens of this one (each screen's available
  // area; frame 4 left and right, 24 on top, 4 below).
  void placeOnTheScreens_data() {
    QTest::addColumn<QRect>("Saved");
    QTest::addColumn<QList<QRect>>("Screens");
    QTest::addColumn<QRect>("Placed");
    const QRect full(0, 0, 1920, 1040), right(1920, 0, 1280, 1024), left(-1280, 100, 1280, 900);
    // A saved client rectangle whose frame lies fully on the screens is returned unchanged.
    QTest::newRow("on its screen: kept") << QRect(100, 80, 900, 600) << QList{full} << QRect(100, 80, 900, 600);
    QTest::newRow("across two screens: kept")
        << QRect(1500, 80, 900, 600) << QList{full, right} << QRect(1500, 80, 900, 600);
    QTest::newRow("on a screen left of the primary: kept")
        << QRect(-1000, 300, 900, 600) << QList{full, left} << QRect(-1000, 300, 900, 600);
    // Its screen is gone, so it is pushed left until its right frame edge meets 1920: 1920 - 900 -
    // 4 = 1016; y and size stay.
    QTest::newRow("its screen removed: onto the primary, same size")
        << QRect(2500, 300, 900, 600) << QList{full} << QRect(1920 - 904, 300, 900, 600);
    // Pushed right until its left frame edge is at 0, so x becomes the frame's 4.
    QTest::newRow("its screen left of the primary removed")
        << QRect(-1000, 300, 900, 600) << QList{full} << QRect(4, 300, 900, 600);
    // Moved into the right screen so the framed window ends at its right and bottom edges: x =
    // 3200 - 904, y = 1024 - 604.
    QTest::newRow("mostly on the second screen: moved into it")
        << QRect(2900, 500, 900, 600) << QList{full, right} << QRect(3200 - 904, 1024 - 604, 900, 600);
    // The client shrinks to the screen less the frame, 1280 - 8 by 770 - 28, at (4, 24).
    QTest::newRow("screen made smaller: shrunk and moved in")
        << QRect(200, 100, 1700, 1000) << QList{QRect(0, 0, 1280, 770)} << QRect(4, 24, 1272, 742);
    // Only y moves, to 24, so the 24-pixel title bar starts at the screen's top.
    QTest::newRow("title bar above the screen: moved down")
        << QRect(100, 10, 900, 600) << QList{full} << QRect(100, 24, 900, 600);
    // A window smaller than the minimum size is not grown while it is still on its screen.
    QTest::newRow("below the minimum size on its screen: kept")
        << QRect(100, 100, 300, 200) << QList{full} << QRect(100, 100, 300, 200);
    // Once it must be moved, it is grown to the 800 x 450 minimum and then placed with its frame
    // ending at 1920.
    QTest::newRow("below the minimum size, its screen removed: grown to it")
        << QRect(3000, 100, 300, 200) << QList{full} << QRect(1920 - 804, 100, 800, 450);
    // The 640 x 400 screen wins over the minimum: 632 x 372 at (4, 24).
    QTest::newRow("screen below the minimum size: the screen wins")
        << QRect(50, 50, 900, 600) << QList{QRect(0, 0, 640, 400)} << QRect(4, 24, 632, 372);
  }
  void placeOnTheScreens() {
    QFETCH(QRect, Saved);
    QFETCH(QList<QRect>, Screens);
    QFETCH(QRect, Placed);
    const QMargins frame(4, 24, 4, 4);
    // The input and output are client rectangles; frame says how far the window's frame reaches
    // around them.
    QCOMPARE(PlacedOnScreens(Saved, Screens, frame), Placed);
    // Wherever it goes, it is on the screens.
    QRegion screens;
    for (const QRect& screen : Screens) screens += screen;
    // Whatever is left of the framed window after removing every screen must be empty, so no part
    // is off the screens, even when it spans two.
    QVERIFY(QRegion(Placed.marginsAdded(frame)).subtracted(screens).isEmpty());
  }

  void placeRoundTripAndBadValuesReadAsNone() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ventorel.conf"));
    QSettings settings(file, QSettings::IniFormat);
    // A settings file with nothing in it reads as the default placement.
    QCOMPARE(ReadWindowPlacement(settings), TWindowPlacement{});  // a first run
    const TWindowPlacement placement{QRect(-300, 20, 1000, 700), true};
    WriteWindowPlacement(settings, placement);
    // What is written reads back equal, a negative x included.
    QCOMPARE(ReadWindowPlacement(settings), placement);
    const QString key = QStringLiteral("window/geometry");
    // Each bad value is written under the geometry key in turn: a string, a zero width, a negative
    // height, a huge height, a far-off x and a plain number; every one must read as no placement
    // at all.
    for (const QVariant& bad : {QVariant(QStringLiteral("100,100,900,600")), QVariant(QRect(0, 0, 0, 600)),
                                QVariant(QRect(0, 0, 900, -5)), QVariant(QRect(0, 0, 900, 2000000)),
                                QVariant(QRect(-5000000, 0, 900, 600)), QVariant(42)}) {
      settings.setValue(key, bad);
      QCOMPARE(ReadWindowPlacement(settings), TWindowPlacement{});
    }
  }

  void windowTitles_data() {
    // Bytes as the file system gives them, passed on as a std::string so that invalid UTF-8
    // reaches the function unchanged.
    QTest::addColumn<QByteArray>("Name");  // as the file system gives it
    QTest::addColumn<QString>("Title");
    // With no log the title is the program's name alone; otherwise it is the last path part, then
    // " - Ventorel".
    QTest::newRow("no log") << QByteArray() << "Ventorel";
    QTest::newRow("in a folder") << QByteArray("/home/pilot/logs/2024-06-15.r") << "2024-06-15.r - Ventorel";
    QTest::newRow("relative") << QByteArray("flight.R") << "flight.R - Ventorel";
    QTest::newRow("UTF-8") << QByteArray("/home/pilot/Fl\xC3\xBCge/\xC3\xBC" "ber Z\xC3\xBCrich.r")
                           << QString::fromUtf8("\xC3\xBC" "ber Z\xC3\xBCrich.r - Ventorel");
    // A byte that is not valid UTF-8 shows as U+FFFD rather than failing or dropping the name.
    QTest::newRow("not UTF-8") << QByteArray("/media/card/caf\xE9.r") << QString::fromUtf8("caf\uFFFD.r - Ventorel");
    // Line breaks and tabs in a name each become U+FFFD too, so the title stays on one line.
    QTest::newRow("line break and tab") << QByteArray("/home/pilot/a\nb\tc.r")
                                        << QString::fromUtf8("a\uFFFDb\uFFFDc.r - Ventorel");
    // Only the last part is shown, so invalid bytes in a folder name never reach the title.
    QTest::newRow("folder not UTF-8") << QByteArray("/m\xFF/x.r") << "x.r - Ventorel";
  }
  void windowTitles() {
    QFETCH(QByteArray, Name);
    QFETCH(QString, Title);
    QCOMPARE(MainWindowTitle(Name.toStdString()), Title);
  }

  // A save dialog follows the log until the user saves with it elsewhere; the same folder by
  // another name (a link, "..") is no other folder.
  void saveFolders() {
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("logs")) && root.mkpath(QStringLiteral("out")));
    const QString logs = root.filePath(QStringLiteral("logs")), out = root.filePath(QStringLiteral("out"));
    // A link named "link" to the logs folder, so that one folder can be reached by two paths.
    QVERIFY(QFile::link(logs, root.filePath(QStringLiteral("link"))));
    TSaveFolder folder;
    // Before any save the dialog starts in the log's folder.
    QCOMPARE(folder.StartFolder(logs), logs);
    // Saved(path, log folder) records a save; this one goes through the link, which still counts
    // as the log's folder.
    folder.Saved(root.filePath(QStringLiteral("link/a.kml")), logs);
    // Still following the log, so the start folder is whatever log folder is asked about next.
    QCOMPARE(folder.StartFolder(out), out);  // saved in the log's folder: still follows the log
    // "out/.." leads back to logs, so this save also counts as one in the log's folder.
    folder.Saved(root.filePath(QStringLiteral("out/../logs/b.kml")), logs);
    QCOMPARE(folder.StartFolder(out), out);
    // The first save into another folder: from now on the dialog starts there, whatever the log's
    // folder is.
    folder.Saved(root.filePath(QStringLiteral("out/c.kml")), logs);
    QCOMPARE(folder.StartFolder(logs), out);
    // A log in any other folder still starts in out.
    QCOMPARE(folder.StartFolder(root.filePath(QStringLiteral("elsewhere"))), out);
    // A save in the log's own folder again switches back to following the log.
    folder.Saved(root.filePath(QStringLiteral("logs/d.kml")), logs);
    QCOMPARE(folder.StartFolder(out), out);  // back to following the log (now in out)
    // Following the log again, so the root folder is returned as given.
    QCOMPARE(folder.StartFolder(root.path()), root.path());
  }

  // Metres east and north of home, against distances known by hand (one degree of latitude is
  // 111,194.93 m on a sphere of 6,371,008.8 m; a degree of longitude is that times the cosine).
  void localMetres_data() {
    QTest::addColumn<double>("HomeLat");
    QTest::addColumn<double>("HomeLon");
    QTest::addColumn<double>("Lat");
    QTest::addColumn<double>("Lon");
    QTest::addColumn<double>("East");
    QTest::addColumn<double>("North");
    // 0.0009 degrees north times 111,194.93 m per degree is 100.0754 m.
    QTest::newRow("north") << 47.0 << 8.0 << 47.0009 << 8.0 << 0.0 << 100.0754;
    QTest::newRow("south") << 47.0 << 8.0 << 46.999 << 8.0 << 0.0 << -111.1949;
    // 0.001 degrees times 111,194.93 times cos 60 = 0.5 is 55.5975 m.
    QTest::newRow("east at 60 degrees") << 60.0 << 8.0 << 60.0 << 8.001 << 55.5975 << 0.0;
    QTest::newRow("west on the equator") << 0.0 << 0.0 << 0.0 << -0.002 << -222.3899 << 0.0;
    // 179.9999 to -179.9999 is 0.0002 degrees east across the meridian, 22.239 m, not almost a
    // full turn west.
    QTest::newRow("across the 180th meridian") << 0.0 << 179.9999 << 0.0 << -179.9999 << 22.239 << 0.0;
    QTest::newRow("back across it") << 0.0 << -179.9999 << 0.0 << 179.9999 << -22.239 << 0.0;
  }
  void localMetres() {
    QFETCH(double, HomeLat);
    QFETCH(double, HomeLon);
    QFETCH(double, Lat);
    QFETCH(double, Lon);
    QFETCH(double, East);
    QFETCH(double, North);
    double east = 0, north = 0;
    // LocalMetres gives the second record's place relative to the first, through the two output
    // references.
    LocalMetres(At(HomeLat, HomeLon), At(Lat, Lon), east, north);
    // Agreement within one millimetre; the actual value is printed on failure.
    QVERIFY2(std::fabs(east - East) < 0.001, qPrintable(QString::number(east, 'f', 4)));
    QVERIFY2(std::fabs(north - North) < 0.001, qPrintable(QString::number(north, 'f', 4)));
  }

  // Home is the first record with a position; records without one stay as gaps.
  void trackKeepsGapsAndFindsHome() {
    const TFlyOSDArray records = {
        NoPosition(),          At(91, 8),           // no fix yet, then a latitude out of range
        At(47, 8),             At(47.0009, 8),      // home, 100 m north
        At(47, 180),           At(47.0009, 8.001),  // longitude 180 is out of range
        At(47, -180),          NoPosition(),        // -180 is in range
    };
    TFlightTrack track;
    // Build takes every record, keeping one slot per record whether it has a position or not.
    track.Build(records);
    // Count counts every record, gaps included, so indices stay record indices.
    QCOMPARE(track.Count(), records.size());
    // Index 1 has latitude 91, out of range, so home is the first valid record, index 2.
    QCOMPARE(track.Home(), ptrdiff_t{2});
    // Last is the last record with a position, index 6, since index 7 has none.
    QCOMPARE(track.Last(), ptrdiff_t{6});
    const bool expected[] = {false, false, true, true, false, true, true, false};
    for (size_t i = 0; i < records.size(); ++i) QCOMPARE(track.HasPoint(i), expected[i]);
    // Home is the origin of the metre frame.
    QCOMPARE(track.East(2), 0.0);
    QCOMPARE(track.North(2), 0.0);
    QVERIFY(std::fabs(track.North(3) - 100.0754) < 0.01);
    QCOMPARE(track.Extent().MaxNorth, track.North(5));
    // Longitude -180 from home at 8 is 172 degrees east; at latitude 47 that is over ten thousand
    // kilometres.
    QVERIFY(track.Extent().MaxEast > 1e7);  // -180 is 172 degrees east of 8, the short way round
    // The nearest record never is one without a position.
    QCOMPARE(track.Nearest(0, 0), ptrdiff_t{2});
    // 1 m east and 99 m north is nearest to the point 100 m north of home, index 3.
    QCOMPARE(track.Nearest(1, 99), ptrdiff_t{3});

    TFlightTrack none;
    // Neither record has a usable position (no fix, then latitude -91), so there is no home and no
    // nearest point.
    none.Build({NoPosition(), At(-91, 0)});
    QCOMPARE(none.Home(), ptrdiff_t{-1});
    QCOMPARE(none.Nearest(0, 0), ptrdiff_t{-1});
    // Building the same track again from nothing leaves it empty.
    none.Build({});
    QCOMPARE(none.Count(), size_t{0});
  }

  // The grid's answer is the scan's answer, for point sets that stress its cells: scattered,
  // all on one line, one point, many equal points, two far clusters, gaps; queries inside and
  // far outside the points' box.
  void nearestMatchesScan_data() {
    QTest::addColumn<int>("Shape");
    QTest::newRow("scattered") << 0;
    QTest::newRow("straight line east") << 1;
    QTest::newRow("one point") << 2;
    QTest::newRow("hovering on one spot") << 3;
    QTest::newRow("two far clusters") << 4;
    QTest::newRow("track with gaps") << 5;
    QTest::newRow("the same loop flown again and again") << 6;
  }
  void nearestMatchesScan() {
    QFETCH(int, Shape);
    // A fixed seed makes every point set and query the same on each run.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<float> x, y;
    // A gap is NaN in both coordinates, the same way NearestByScan and the grid skip it.
    const float gap = std::numeric_limits<float>::quiet_NaN();
    // The comma operator pushes both coordinates in one statement.
    auto add = [&](float X, float Y) { x.push_back(X), y.push_back(Y); };
    switch (Shape) {
      case 0:
        // 5000 random points in an 800 x 300 box.
        for (int i = 0; i < 5000; ++i) add(unit(random) * 800 - 400, unit(random) * 300);
        break;
      case 1:
        // 3000 points 0.7 apart on the line y = 5, a box with no height.
        for (int i = 0; i < 3000; ++i) add(static_cast<float>(i) * 0.7f, 5);
        break;
      case 2:
        // A gap first, so the only real point has index 1.
        add(gap, gap), add(12, -3);
        break;
      case 3:  // stationary: equal points in a row, and again later (the earliest must win)
        for (int i = 0; i < 200; ++i) add(1, 1);
        for (int i = 0; i < 50; ++i) add(2 + unit(random), 2 + unit(random));
        for (int i = 0; i < 200; ++i) add(1, 1);
        break;
      case 4:
        for (int i = 0; i < 1000; ++i) add(unit(random) * 10, unit(random) * 10);
        // Two clusters about 64 km apart, leaving the box between them empty.
        for (int i = 0; i < 1000; ++i) add(50000 + unit(random) * 10, 40000 + unit(random) * 10);
        break;
      case 5:
        for (int i = 0; i < 4000; ++i) {
          const float angle = static_cast<float>(i) * 0.01f;
          // The first 10 of every 97 records are gaps, breaking the curve into pieces.
          if (i % 97 < 10) add(gap, gap); else add(300 * std::cos(angle), 200 * std::sin(angle * 1.3f));
        }
        break;
      case 6:  // every lap on the very same points: equally near points far apart in index
        for (int lap = 0; lap < 40; ++lap)
          for (int i = 0; i < 150; ++i) {
            // 150 points per lap, the same 150 positions in each of 40 laps, so every nearest
            // point has 40 equal candidates and only the earliest lap's index is right.
            const float angle = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / 150;
            add(250 * std::cos(angle), 250 * std::sin(angle));
          }
        break;
    }
    TNearestPointGrid grid;
    grid.Build(x, y);
    // Any set with a point gives at least one column and one row.
    QVERIFY(grid.Columns() >= 1 && grid.Rows() >= 1);
    // Every third query is drawn from a ±60000 box, far outside most point sets; the rest fall
    // within ±500 of the origin.
    std::uniform_real_distribution<double> query(-60000, 60000), near(-500, 500);
    for (int trial = 0; trial < 3000; ++trial) {
      const double qx = trial % 3 == 0 ? query(random) : near(random);
      const double qy = trial % 3 == 0 ? query(random) : near(random);
      const ptrdiff_t expected = NearestByScan(x, y, qx, qy);
      const ptrdiff_t found = grid.Nearest(qx, qy);
      // The indices must match exactly, ties included; the failure names the query and both
      // answers.
      if (found != expected)
        QFAIL(qPrintable(QStringLiteral("query (%1, %2): grid %3, scan %4").arg(qx).arg(qy).arg(found).arg(expected)));
    }
  }

  void nearestWithoutPoints() {
    TNearestPointGrid grid;
    // A grid never built has no points, so -1.
    QCOMPARE(grid.Nearest(0, 0), ptrdiff_t{-1});
    const std::vector<float> gaps(10, std::numeric_limits<float>::quiet_NaN());
    // Ten gaps and no real point: still -1, and the grid has no columns.
    grid.Build(gaps, gaps);
    QCOMPARE(grid.Nearest(0, 0), ptrdiff_t{-1});
    QCOMPARE(grid.Columns(), 0);
  }

  // One scale for both directions, north up, the extent centred in the area.
  void pathFrameHasEqualScaleNorthUp_data() {
    QTest::addColumn<QRectF>("Area");
    QTest::addColumn<double>("Scale");
    // Extent: 400 m east to west, 100 m south to north.
    QTest::newRow("wide area: the height limits") << QRectF(10, 10, 1000, 100) << 1.0;
    // 200 / 400 = 0.5 and 900 / 100 = 9; the width limits the scale to 0.5.
    QTest::newRow("tall area: the width limits") << QRectF(0, 0, 200, 900) << 0.5;
  }
  void pathFrameHasEqualScaleNorthUp() {
    QFETCH(QRectF, Area);
    QFETCH(double, Scale);
    // The extent runs east -100 to 300 and north -50 to 50: 400 m by 100 m.
    const TTrackExtent extent{-100, 300, -50, 50};
    const TPathFrame frame(extent, Area);
    QCOMPARE(frame.PixelsPerMetre(), Scale);
    const QPointF origin = frame.ToPixel(0, 0);
    // The same scale east as north: 100 m east is 100 × Scale pixels to the right.
    QCOMPARE(frame.ToPixel(100, 0) - origin, QPointF(100 * Scale, 0));
    // Pixel y grows downward, so north has a negative pixel offset.
    QCOMPARE(frame.ToPixel(0, 100) - origin, QPointF(0, -100 * Scale));  // north is up
    // East 100, north 0 is the middle of the extent, which lands on the area's centre.
    QCOMPARE(frame.ToPixel(100, 0), Area.center());  // the middle of the extent
    double east = 0, north = 0;
    // ToMetres undoes ToPixel to within 1e-9 m.
    frame.ToMetres(frame.ToPixel(37.5, -12.25), east, north);
    QVERIFY(std::fabs(east - 37.5) < 1e-9 && std::fabs(north + 12.25) < 1e-9);
    // A track that never moved still gets a scale: the narrowest span fills the area.
    const TPathFrame still(TTrackExtent{}, QRectF(0, 0, 200, 100));
    QCOMPARE(still.PixelsPerMetre(), 100 / TPathFrame::kMinSpanMetres);
  }

  void scaleBars_data() {
    QTest::addColumn<double>("PixelsPerMetre");
    QTest::addColumn<double>("MaxPixels");
    QTest::addColumn<double>("Metres");
    QTest::addColumn<QString>("Text");
    // In every row the bar is the longest of 1, 2 or 5 times a power of ten metres that fits
    // MaxPixels, e.g. 500 px at 2 px/m allows 250 m, so 200 m.
    QTest::newRow("exactly 100 m") << 1.0 << 100.0 << 100.0 << "100 m";
    QTest::newRow("just under") << 1.0 << 99.0 << 50.0 << "50 m";
    QTest::newRow("two hundred") << 2.0 << 500.0 << 200.0 << "200 m";
    // 150 px at 0.1 px/m allows 1500 m, so 1000 m, written in kilometres as "1 km".
    QTest::newRow("a kilometre") << 0.1 << 150.0 << 1000.0 << "1 km";
    QTest::newRow("two kilometres") << 0.05 << 130.0 << 2000.0 << "2 km";
    QTest::newRow("twenty kilometres") << 0.01 << 300.0 << 20000.0 << "20 km";
    // Below a metre the text keeps the decimal: 6 px at 10 px/m allows 0.6 m, so "0.5 m".
    QTest::newRow("half a metre") << 10.0 << 6.0 << 0.5 << "0.5 m";
    // With no room the bar has no length and no text.
    QTest::newRow("no room") << 1.0 << 0.0 << 0.0 << "";
  }
  void scaleBars() {
    QFETCH(double, PixelsPerMetre);
    QFETCH(double, MaxPixels);
    QFETCH(double, Metres);
    QFETCH(QString, Text);
    const TScaleBar bar = ScaleBarFor(PixelsPerMetre, MaxPixels);
    QCOMPARE(bar.Metres, Metres);
    QCOMPARE(bar.Text, Text);
    // The bar's pixel length is exactly metres times the scale, with no rounding.
    QCOMPARE(bar.Pixels, Metres * PixelsPerMetre);
    QVERIFY(bar.Pixels <= MaxPixels);
  }

  // Consecutive positions are joined; a record without a position breaks the line.
  void trackDrawingBreaksAtGaps() {
    // Home, 100 m east, no position, 100 m north of that, 100 m north of home.
    const TFlyOSDArray records = {At(47, 8), At(47, 8.001316), NoPosition(), At(47.0009, 8.001316),
                                  At(47.0009, 8)};
    TFlightTrack track;
    track.Build(records);
    const QSize size(240, 240);
    // The track is framed in a 200 x 200 area inside a 240 x 240 image, leaving a 20-pixel border.
    const TPathFrame frame(track.Extent(), QRectF(20, 20, 200, 200));
    const QColor color(20, 90, 200);
    const QImage image = DrawTrack(track, frame, size, color);
    QCOMPARE(image.size(), size);
    // A segment is drawn when the pixel halfway between two records' points has the track's
    // colour.
    auto drawnBetween = [&](size_t A, size_t B) {
      const QPointF middle = (frame.ToPixel(track.East(A), track.North(A)) + frame.ToPixel(track.East(B), track.North(B))) / 2;
      return image.pixelColor(middle.toPoint()) == color;
    };
    QVERIFY(drawnBetween(0, 1));
    // Records 1 and 3 both have positions, but record 2 between them has none, so they are not
    // joined.
    QVERIFY(!drawnBetween(1, 3));  // across the gap
    QVERIFY(drawnBetween(3, 4));
    // 0 and 4 are 100 m apart, but only consecutive records are joined.
    QVERIFY(!drawnBetween(0, 4));  // not consecutive records
    // The last point itself is covered by the line.
    QCOMPARE(image.pixelColor(frame.ToPixel(track.East(4), track.North(4)).toPoint()), color);
    // The corner outside the area is left fully transparent.
    QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
  }

  void choicesRoundTripAndBadValuesReadAsOff() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ventorel.conf"));
    {
      QSettings settings(file, QSettings::IniFormat);
      // An empty file reads as the default choices, all off.
      QCOMPARE(ReadFlightViewChoices(settings), TFlightViewChoices{});  // nothing kept: all off
      TFlightViewChoices choices;
      choices.Path = choices.SeparateScales = choices.Events = true;
      // Seven bytes with a zero byte inside, to check the split state is kept byte for byte.
      choices.ChartSplit = QByteArray("\x00\x01split", 7);
      WriteFlightViewChoices(settings, choices);
      // Everything written reads back equal, the split state included.
      QCOMPARE(ReadFlightViewChoices(settings), choices);
    }
    {
      QSettings settings(file, QSettings::IniFormat);
      // Unreadable values: "banana", the number 7 and "yes" must each read as off, while "TRUE"
      // reads as on.
      settings.setValue(QStringLiteral("flight/path"), QStringLiteral("banana"));
      settings.setValue(QStringLiteral("flight/summary"), 7);
      settings.setValue(QStringLiteral("flight/separateScales"), QStringLiteral("TRUE"));
      settings.setValue(QStringLiteral("flight/events"), QStringLiteral("yes"));
      const TFlightViewChoices choices = ReadFlightViewChoices(settings);
      QVERIFY(!choices.Events);
      QVERIFY(!choices.Path);
      QVERIFY(!choices.Summary);
      QVERIFY(choices.SeparateScales);
    }
  }
};

QTEST_MAIN(TestFlightParts)
#include "test_gui_flightparts.moc"
