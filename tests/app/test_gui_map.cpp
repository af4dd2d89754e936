// The map under the flight path, against a tile server the test runs on the loopback: the tiles
// asked for are those that cover the pane at the zoom that fits the track, each once, with
// Ventorel's User-Agent; the disk cache draws the map again with the server gone; a server that
// fails or never answers leaves the track and a note; nothing is asked while the map is off; the
// window's "Map" and "Map source..." commands, the privacy note and the remembered choices.
//
// With VENTOREL_SCREENSHOT_DIR set, screenshotOfAFlightOnAMap saves screenshot-map.png there.
#include <qcustomplot.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "app/chartcursor.h"
#include "app/flightpathview.h"
#include "app/flightviewsettings.h"
#include "app/tileloader.h"
#include "app/unit_main.h"
#include "base/version.h"
#include "tests/app/guitestutil.h"
#include "tests/app/settingslocation.h"
#include "tests/app/windowtest.h"
#include "tests/app/tiletestserver.h"

namespace {

constexpr double kMetresPerDegree = 111194.93;  // of latitude, on the flight's sphere
constexpr double kEarthRadius = 6371008.8;
const QString kUnavailable = QStringLiteral("map unavailable");
// In place of the 10 s a tile may take, where a test waits for tiles that never come.
constexpr std::chrono::milliseconds kShortTimeout{300};

// A position Latitude, Longitude degrees, as the log stores it.
TFlyOSDRecord At(double Latitude, double Longitude) {
  TFlyOSDRecord record{};
  record.Latitude = static_cast<int32_t>(std::lround(Latitude * 1e6));
  record.Longitude = static_cast<int32_t>(std::lround(Longitude * 1e6));
  return record;
}

// A rectangle East x North metres flown from home (its south-west corner) anticlockwise,
// 10 m a record.
TFlyOSDArray Rectangle(double Latitude, double Longitude, double East, double North) {
  const double perDegreeEast = kMetresPerDegree * std::cos(Latitude * std::numbers::pi / 180);
  TFlyOSDArray records;
  auto add = [&](double E, double N) {
    double longitude = Longitude + E / perDegreeEast;
    if (longitude >= 180) longitude -= 360;  // east across the 180th meridian
    records.push_back(At(Latitude + N / kMetresPerDegree, longitude));
  };
  for (double e = 0; e < East; e += 10) add(e, 0);
  for (double n = 0; n < North; n += 10) add(East, n);
  for (double e = East; e > 0; e -= 10) add(e, North);
  for (double n = North; n >= 0; n -= 10) add(0, n);
  return records;
}

// The slippy map's own formulas: world pixels at Zoom.
QPointF WorldPixel(double Latitude, double Longitude, int Zoom) {
  const double size = 256.0 * std::pow(2.0, Zoom);
  const double latitude = std::clamp(Latitude, -85.0511287798, 85.0511287798) * std::numbers::pi / 180;
  double longitude = std::fmod(Longitude + 180, 360);
  if (longitude < 0) longitude += 360;
  return {longitude / 360 * size, (1 - std::asinh(std::tan(latitude)) / std::numbers::pi) / 2 * size};
}

QPointF WorldPixelOf(const TFlyOSDRecord& Record, int Zoom) {
  return WorldPixel(Record.Latitude / 1e6, Record.Longitude / 1e6, Zoom);
}

// The tiles that cover a pane of Size whose top left corner is world pixel Origin.
std::set<TTileKey> TilesCovering(QPointF Origin, QSize Size, int Zoom) {
  const int count = 1 << Zoom;
  std::set<TTileKey> tiles;
  const int firstX = static_cast<int>(std::floor(Origin.x() / 256));
  const int lastX = static_cast<int>(std::ceil((Origin.x() + Size.width()) / 256)) - 1;
  const int firstY = std::max(0, static_cast<int>(std::floor(Origin.y() / 256)));
  const int lastY = std::min(count - 1, static_cast<int>(std::ceil((Origin.y() + Size.height()) / 256)) - 1);
  for (int y = firstY; y <= lastY; ++y) {
    for (int x = firstX; x <= lastX; ++x) tiles.insert({Zoom, ((x % count) + count) % count, y});
  }
  return tiles;
}

// The world pixel at a pane's top left corner, from where home is drawn.
QPointF PaneOrigin(const TFlightPathView& Pane, const TFlyOSDArray& Records, int Zoom) {
  const size_t home = static_cast<size_t>(Pane.Track().Home());
  return WorldPixelOf(Records[home], Zoom) - Pane.PixelOf(home);
}

// Dark pixels (text) in Box of Image.
int DarkPixels(const QImage& Image, const QRect& Box) {
  int dark = 0;
  for (int y = Box.top(); y <= Box.bottom(); ++y) {
    for (int x = Box.left(); x <= Box.right(); ++x) {
      if (qGray(Image.pixel(x, y)) < 110) ++dark;
    }
  }
  return dark;
}

bool AllTilesSettled(const TFlightPathView& Pane) {
  if (TileKeys(Pane.Map().Tiles).empty()) return false;
  for (const TTileKey& key : TileKeys(Pane.Map().Tiles)) {
    const TTileLoader::TState state = Pane.MapTiles().State(key);
    if (state != TTileLoader::TState::Loaded && state != TTileLoader::TState::Failed) return false;
  }
  return true;
}

bool AllTilesLoaded(const TFlightPathView& Pane) {
  if (TileKeys(Pane.Map().Tiles).empty()) return false;
  for (const TTileKey& key : TileKeys(Pane.Map().Tiles)) {
    if (Pane.MapTiles().State(key) != TTileLoader::TState::Loaded) return false;
  }
  return true;
}

// Of a grid of points over the pane, the share that shows the plain tile under it.
double ShareShowingTheirTile(const TFlightPathView& Pane, const QImage& Image) {
  const QPointF origin(Pane.Map().Origin.X, Pane.Map().Origin.Y);
  const int zoom = Pane.Map().Zoom;
  int matching = 0, points = 0;
  for (int y = 5; y < Pane.height() - 5; y += 9) {
    for (int x = 5; x < Pane.width() - 5; x += 9) {
      const QPointF world = origin + QPointF(x + 0.5, y + 0.5);
      const TTileKey key{zoom, WrapTileColumn(static_cast<int>(std::floor(world.x() / 256)), zoom),
                         static_cast<int>(std::floor(world.y() / 256))};
      ++points;
      if (Image.pixelColor(x, y) == TTileTestServer::PlainColour(key)) ++matching;
    }
  }
  return static_cast<double>(matching) / points;
}

// Answers the "Map source" dialogs as they open: each answer is typed and accepted, a null
// string cancels. Records what each dialog said and held when it opened.
class TMapSourceAnswers : public QObject {
 public:
  explicit TMapSourceAnswers(QStringList Answers) : FAnswers(std::move(Answers)) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { AnswerOpenDialog(); });
    timer->start(20);
  }
  QStringList Labels;
  QStringList Texts;
  int Left() const { return static_cast<int>(FAnswers.size()); }

 private:
  void AnswerOpenDialog() {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->property("answered").toBool() || FAnswers.isEmpty()) return;
    dialog->setProperty("answered", true);
    QVERIFY(dialog->objectName() == QStringLiteral("MapSourceDialog"));
    Labels << dialog->labelText();
    Texts << dialog->textValue();
    const QString answer = FAnswers.takeFirst();
    if (answer.isNull()) {
      dialog->reject();
      return;
    }
    dialog->setTextValue(answer);
    dialog->accept();
  }
  QStringList FAnswers;
};

}  // namespace

class TestMap : public TWindowTest {
  Q_OBJECT

 private:
  std::unique_ptr<TTileTestServer> FServer;  // FDir holds the logs and the disk cache

  QString CacheDir() const { return QDir(FDir->path()).filePath(QStringLiteral("cache")); }

  // A path pane of Size on its own with the map from the test's server; tiles time out after
  // Timeout (a short one only where a test waits for it: a slow machine may take longer than
  // that for a tile it gets).
  std::unique_ptr<TFlightPathView> NewPane(QSize Size, const TFlyOSDArray& Records,
                                           std::chrono::milliseconds Timeout = TTileLoader::kDefaultTimeout) {
    auto pane = std::make_unique<TFlightPathView>();
    pane->MapTiles().SetCacheDirectory(CacheDir());
    pane->MapTiles().SetTimeout(Timeout);
    pane->SetMapSource(FServer->Template());
    pane->SetMapShown(true);
    pane->ShowFlight(Records);
    pane->resize(Size);
    pane->show();
    if (!QTest::qWaitForWindowExposed(pane.get())) qWarning("pane not exposed");
    return pane;
  }

  // A window whose remembered map source is the test's server.
  void OpenWindow() {
    FWindow.reset();
    {
      QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ventorel"),
                         QStringLiteral("ventorel"));
      if (!settings.contains(QStringLiteral("flight/mapSource")))
        settings.setValue(QStringLiteral("flight/mapSource"), FServer->Template());
    }
    TWindowTest::OpenWindow([this](TfrmMain& Window) { Window.FlightPath->MapTiles().SetCacheDirectory(CacheDir()); });
  }

  QStringList LogLines() const { return FWindow->MemoLog->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

 private slots:
  void init() {
    StartWindowTest();
    FServer = std::make_unique<TTileTestServer>();
    QVERIFY(FServer->Start());
  }

  void cleanup() {
    FWindow.reset();
    FServer.reset();
    EndWindowTest();
  }

  // For a track of known position, the requests are exactly the tiles that cover the pane, at
  // the highest zoom at which the track fits, each once and with Ventorel's User-Agent; each
  // record is drawn where the map has its position.
  void tilesCoverThePaneAtTheFittingZoom_data() {
    QTest::addColumn<double>("Latitude");
    QTest::addColumn<double>("Longitude");
    QTest::addColumn<double>("East");
    QTest::addColumn<double>("North");
    QTest::addColumn<QSize>("Size");
    QTest::addColumn<int>("Zoom");  // worked out by hand; -1 where only the fit is checked
    // 600 m in 272 pixels: 2^z <= 272 / 600 x 2 pi R cos(47.38) / 256 = 48,000, so zoom 15.
    QTest::newRow("Zurich") << 47.3769 << 8.5417 << 600.0 << 400.0 << QSize(300, 260) << 15;
    QTest::newRow("a tall pane") << 47.3769 << 8.5417 << 600.0 << 400.0 << QSize(200, 600) << -1;
    QTest::newRow("southern hemisphere") << -33.8568 << 151.2153 << 3000.0 << 5000.0 << QSize(320, 240) << -1;
    QTest::newRow("across the antimeridian") << -17.0 << 179.99 << 4000.0 << 1000.0 << QSize(280, 280) << -1;
    QTest::newRow("near the northern limit") << 84.9 << 20.0 << 500.0 << 500.0 << QSize(260, 260) << -1;
  }
  void tilesCoverThePaneAtTheFittingZoom() {
    QFETCH(double, Latitude);
    QFETCH(double, Longitude);
    QFETCH(double, East);
    QFETCH(double, North);
    QFETCH(QSize, Size);
    QFETCH(int, Zoom);
    const TFlyOSDArray records = Rectangle(Latitude, Longitude, East, North);
    const auto pane = NewPane(Size, records);
    QVERIFY(pane->MapDrawn());
    const int zoom = pane->Map().Zoom;
    if (Zoom >= 0) QCOMPARE(zoom, Zoom);

    // Every record where the map has its position (the home corner exactly, the far corner
    // within a pixel).
    const QPointF origin = PaneOrigin(*pane, records, zoom);
    QRectF drawn;
    for (size_t i = 0; i < records.size(); ++i) {
      QVERIFY(pane->Track().HasPoint(i));
      const QPointF pixel = pane->PixelOf(i);
      const QPointF onMap = WorldPixelOf(records[i], zoom) - origin;
      // The 180th meridian: the map's world starts again at 0.
      const double worldWidth = 256.0 * std::pow(2.0, zoom);
      const double dx = std::remainder(pixel.x() - onMap.x(), worldWidth);
      if (std::fabs(dx) > 1 || std::fabs(pixel.y() - onMap.y()) > 1)
        QFAIL(qPrintable(QStringLiteral("record %1 drawn at (%2, %3), on the map at (%4, %5)")
                             .arg(i).arg(pixel.x()).arg(pixel.y()).arg(onMap.x()).arg(onMap.y())));
      drawn |= QRectF(pixel, QSizeF(0.01, 0.01));
    }
    // The fitting zoom: the track fits within the margins; one level up (twice as large) it would not.
    const QRectF area = QRectF(pane->rect()).adjusted(14, 14, -14, -14);
    QVERIFY(drawn.width() <= area.width() + 1 && drawn.height() <= area.height() + 1);
    QVERIFY(2 * drawn.width() > area.width() || 2 * drawn.height() > area.height());

    const std::set<TTileKey> expected = TilesCovering(origin, pane->size(), zoom);
    QTRY_COMPARE(FServer->Requests().size(), expected.size());
    QTest::qWait(150);  // nothing more comes
    QCOMPARE(FServer->TilesRequested(), expected);
    QCOMPARE(FServer->Requests().size(), expected.size());
    for (const TTileTestServer::TRequest& request : FServer->Requests())
      QCOMPARE(request.UserAgent, QByteArray("Ventorel/") + kVentorelVersion + " (flight log viewer)");
    QTRY_VERIFY(AllTilesLoaded(*pane));
    QCOMPARE(pane->MapNote(), QString());
  }

  // The tiles as drawn: each where it belongs, the track, home and the credit over them.
  void mapDrawnUnderTheTrack() {
    const TFlyOSDArray records = Rectangle(47.3769, 8.5417, 600, 400);
    const auto pane = NewPane(QSize(320, 280), records);
    QTRY_VERIFY(AllTilesLoaded(*pane));
    const QImage image = pane->grab().toImage();
    QVERIFY2(ShareShowingTheirTile(*pane, image) > 0.8, "the tiles are not where they belong");
    const QPointF middle = (pane->PixelOf(3) + pane->PixelOf(4)) / 2;
    QCOMPARE(image.pixelColor(middle.toPoint()), QColor(20, 90, 200));
    QCOMPARE(image.pixelColor(pane->PixelOf(static_cast<size_t>(pane->Track().Home())).toPoint()), QColor(0, 150, 0));
    // The credit names the server in the top right corner; a plain tile has no dark pixels.
    QCOMPARE(pane->MapAttribution(), QStringLiteral("Map tiles: 127.0.0.1"));
    QVERIFY(DarkPixels(image, QRect(pane->width() - 60, 2, 55, 10)) > 10);
    QVERIFY(QAccessible::queryAccessibleInterface(pane.get())->text(QAccessible::Description).contains(
        QStringLiteral("over a map, Map tiles: 127.0.0.1")));
    // The scale bar measures the map's metres at home.
    const TScaleBar bar = pane->ScaleBar();
    QVERIFY(bar.Pixels > 0 && bar.Pixels <= pane->width() / 3.0);
    const double metresPerPixel = 2 * std::numbers::pi * kEarthRadius * std::cos(47.3769 * std::numbers::pi / 180) /
                                  (256 * std::pow(2.0, pane->Map().Zoom));
    QVERIFY(std::fabs(bar.Pixels * metresPerPixel - bar.Metres) < 1e-6 * bar.Metres);

    // OpenStreetMap's tiles are credited as its usage policy asks (no track: nothing is asked).
    TFlightPathView osm;
    QCOMPARE(osm.MapSource(), QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
    QCOMPARE(osm.MapAttribution(), QString::fromUtf8("\xC2\xA9 OpenStreetMap contributors"));
  }

  // Painting again, resizing, hiding and switching the map off and on fetch nothing twice.
  void eachTileFetchedOnce() {
    const TFlyOSDArray records = Rectangle(47.3769, 8.5417, 600, 400);
    const auto pane = NewPane(QSize(300, 260), records);
    QTRY_VERIFY(AllTilesLoaded(*pane));
    const size_t first = FServer->Requests().size();
    QVERIFY(first > 0);
    pane->repaint();
    pane->resize(290, 250);
    pane->repaint();
    pane->resize(300, 260);
    pane->repaint();
    pane->hide();
    pane->show();
    pane->SetMapShown(false);
    pane->repaint();
    pane->SetMapShown(true);
    pane->repaint();
    pane->ShowFlight(records);
    pane->repaint();
    QTest::qWait(150);
    QCOMPARE(FServer->Requests().size(), FServer->TilesRequested().size());  // no tile twice
    QVERIFY(AllTilesLoaded(*pane));
  }

  // The next run draws the map from the disk cache: without a request while the server's
  // headers call the copy fresh, with a conditional one (answered "not modified") once they do
  // not, and from the disk whatever its age when the server is gone.
  void diskCacheDrawsTheMapAgain_data() {
    QTest::addColumn<QByteArray>("CacheControl");
    QTest::addColumn<bool>("ServerGone");
    QTest::addColumn<bool>("Revalidated");
    QTest::newRow("fresh, server up") << QByteArray("max-age=86400") << false << false;
    QTest::newRow("fresh, server gone") << QByteArray("max-age=86400") << true << false;
    QTest::newRow("stale, server up") << QByteArray("max-age=0, must-revalidate") << false << true;
    QTest::newRow("stale, server gone") << QByteArray("max-age=0, must-revalidate") << true << false;
  }
  void diskCacheDrawsTheMapAgain() {
    QFETCH(QByteArray, CacheControl);
    QFETCH(bool, ServerGone);
    QFETCH(bool, Revalidated);
    FServer->SetCacheControl(CacheControl);
    const TFlyOSDArray records = Rectangle(47.3769, 8.5417, 600, 400);
    size_t tiles = 0;
    {
      const auto pane = NewPane(QSize(300, 260), records);
      QTRY_VERIFY(AllTilesLoaded(*pane));
      tiles = FServer->TilesRequested().size();
    }
    FServer->ClearRequests();
    if (ServerGone) FServer->Stop();

    const auto again = NewPane(QSize(300, 260), records);
    QTRY_VERIFY(AllTilesSettled(*again));
    QVERIFY(AllTilesLoaded(*again));
    QCOMPARE(again->MapNote(), QString());
    QVERIFY(ShareShowingTheirTile(*again, again->grab().toImage()) > 0.8);
    if (Revalidated) {
      QCOMPARE(FServer->Requests().size(), tiles);
      for (const TTileTestServer::TRequest& request : FServer->Requests()) QVERIFY(!request.IfNoneMatch.isEmpty());
    } else {
      QCOMPARE(FServer->Requests().size(), size_t{0});
    }
  }

  // A server that answers with errors, never answers or is not there: the track stays, the
  // note says the map is unavailable, and no dialog opens.
  void failuresLeaveTheTrackAndANote_data() {
    QTest::addColumn<int>("Answer");
    QTest::addColumn<bool>("ServerGone");
    QTest::newRow("404") << static_cast<int>(TTileTestServer::TAnswer::NotFound) << false;
    QTest::newRow("500") << static_cast<int>(TTileTestServer::TAnswer::ServerError) << false;
    QTest::newRow("never answers") << static_cast<int>(TTileTestServer::TAnswer::Silent) << false;
    QTest::newRow("no server") << static_cast<int>(TTileTestServer::TAnswer::Tiles) << true;
  }
  void failuresLeaveTheTrackAndANote() {
    QFETCH(int, Answer);
    QFETCH(bool, ServerGone);
    FServer->SetAnswer(static_cast<TTileTestServer::TAnswer>(Answer));
    if (ServerGone) FServer->Stop();
    const TFlyOSDArray records = Rectangle(47.3769, 8.5417, 600, 400);
    QElapsedTimer clock;
    clock.start();
    const auto pane = NewPane(QSize(300, 260), records, kShortTimeout);
    // The track is there at once, before any tile.
    const QPointF middle = (pane->PixelOf(3) + pane->PixelOf(4)) / 2;
    QCOMPARE(pane->grab().toImage().pixelColor(middle.toPoint()), QColor(20, 90, 200));
    QTRY_COMPARE(pane->MapNote(), kUnavailable);
    QTRY_VERIFY(AllTilesSettled(*pane));
    QVERIFY2(clock.elapsed() < 8000, "the injected timeout was not used");
    const QImage image = pane->grab().toImage();
    QCOMPARE(image.pixelColor(middle.toPoint()), QColor(20, 90, 200));
    QVERIFY(DarkPixels(image, QRect(3, 3, 60, 10)) > 10);  // the note, top left, on the empty map
    QVERIFY(QAccessible::queryAccessibleInterface(pane.get())->text(QAccessible::Description).endsWith(kUnavailable));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    for (QWidget* widget : QApplication::topLevelWidgets())
      QVERIFY(!qobject_cast<QDialog*>(widget) || !widget->isVisible());
    if (!ServerGone) QVERIFY(!FServer->Requests().empty());
  }

  // Switched off, the map sends nothing more: the queue is dropped and the requests under way
  // are cancelled (a server that never answers holds two of them).
  void switchedOffTheMapStopsAsking() {
    FServer->SetAnswer(TTileTestServer::TAnswer::Silent);
    const auto pane = NewPane(QSize(400, 400), Rectangle(47.3769, 8.5417, 600, 400), kShortTimeout);
    QVERIFY(TileKeys(pane->Map().Tiles).size() > 2);
    QTRY_COMPARE(FServer->Requests().size(), size_t{2});
    pane->SetMapShown(false);
    QTest::qWait(600);  // twice the timeout
    QCOMPARE(FServer->Requests().size(), size_t{2});
    QCOMPARE(pane->MapNote(), QString());
    QCOMPARE(pane->MapTiles().RequestsSent(), 2);
    // On again, the tiles are asked for anew.
    FServer->SetAnswer(TTileTestServer::TAnswer::Tiles);
    pane->MapTiles().SetTimeout(TTileLoader::kDefaultTimeout);
    pane->SetMapShown(true);
    QTRY_VERIFY(AllTilesLoaded(*pane));
  }

  // The map's choices as the settings keep them; what this program did not write reads as off
  // or as the default source.
  void mapChoicesRoundTrip() {
    const QString file = QDir(FDir->path()).filePath(QStringLiteral("ventorel.ini"));
    {
      QSettings settings(file, QSettings::IniFormat);
      QCOMPARE(ReadMapChoices(settings), TMapChoices{});
      TMapChoices choices;
      choices.Map = choices.PrivacyNoted = true;
      choices.Source = QStringLiteral("https://tiles.example.org/t?layer=a,b&z={z}&x={x}&y={y};v=2");
      WriteMapChoices(settings, choices);
      QCOMPARE(ReadMapChoices(settings), choices);
    }
    {
      QSettings again(file, QSettings::IniFormat);  // from the file
      QCOMPARE(ReadMapChoices(again).Source,
               QStringLiteral("https://tiles.example.org/t?layer=a,b&z={z}&x={x}&y={y};v=2"));
    }
    {
      QSettings settings(file, QSettings::IniFormat);
      settings.setValue(QStringLiteral("flight/map"), 2);
      settings.setValue(QStringLiteral("flight/mapSource"), QStringLiteral("https://example.org/{x}/{y}.png"));
      settings.setValue(QStringLiteral("flight/mapPrivacyNoted"), QStringLiteral("yes"));
      QCOMPARE(ReadMapChoices(settings), TMapChoices{});
    }
  }

  // "Map" and "Map source..." follow the four choices, off on a first run; the first switch-on
  // for these settings says once what the tile requests tell the server.
  void mapCommandsAndPrivacyNote() {
    OpenWindow();
    TfrmMain& w = *FWindow;
    const QList<QAction*> items = w.mnuFlight->actions();
    QCOMPARE(items.mid(0, 7), (QList<QAction*>{w.mnuSummary, w.mnuPath, w.mnuEvents, w.mnuSeparateScales, w.mnuMap,
                                               w.mnuMapSource, w.mnuFlightExports}));
    QCOMPARE(Caption(w.mnuMap->text()), QStringLiteral("Map"));
    QCOMPARE(Caption(w.mnuMapSource->text()), QStringLiteral("Map source..."));
    QVERIFY(w.mnuMap->isCheckable() && !w.mnuMap->isChecked());
    QVERIFY(!w.mnuMapSource->isCheckable() && w.mnuMapSource->isEnabled());
    QVERIFY(!w.FlightPath->MapShown());

    const QString note = QStringLiteral("Map: tile requests tell the tile server (127.0.0.1) where the flight was.");
    w.mnuMap->trigger();
    QVERIFY(w.FlightPath->MapShown());
    QCOMPARE(LogLines(), QStringList{note});
    w.mnuMap->trigger();
    QVERIFY(!w.FlightPath->MapShown());
    w.mnuMap->trigger();
    QCOMPARE(LogLines(), QStringList{note});  // once

    // The next run has the map on, and says nothing again.
    OpenWindow();
    QVERIFY(FWindow->mnuMap->isChecked() && FWindow->FlightPath->MapShown());
    QCOMPARE(FWindow->FlightPath->MapSource(), FServer->Template());
    QCOMPARE(LogLines(), QStringList{});
    FWindow->mnuMap->trigger();
    OpenWindow();
    QVERIFY(!FWindow->mnuMap->isChecked() && !FWindow->FlightPath->MapShown());
    FWindow->mnuMap->trigger();
    QCOMPARE(LogLines(), QStringList{});

    // Other settings: a first run again.
    FWindow.reset();
    TSettingsLocation fresh;
    OpenWindow();
    QVERIFY(!FWindow->mnuMap->isChecked());
    FWindow->mnuMap->trigger();
    QCOMPARE(LogLines(), QStringList{note});
    FWindow.reset();
    FSettings->Use();
  }

  // Nothing leaves the machine with the map off, or with the path pane hidden; the map on, the
  // shown path asks for its tiles.
  void noRequestWhileTheMapIsOff() {
    OpenWindow();
    TfrmMain& w = *FWindow;
    w.mnuPath->trigger();
    Load(WriteFlight(QDir(FDir->path()), QStringLiteral("a.r"), 600));
    QVERIFY(w.FlightPath->Track().Home() >= 0);
    w.FlightPath->repaint();
    QTest::qWait(300);
    QCOMPARE(FServer->Requests().size(), size_t{0});
    QCOMPARE(w.FlightPath->MapTiles().RequestsSent(), 0);

    w.mnuPath->trigger();  // the pane hidden, the map on: still nothing
    w.mnuMap->trigger();
    QTest::qWait(300);
    QCOMPARE(FServer->Requests().size(), size_t{0});

    w.mnuPath->trigger();
    QTRY_VERIFY(AllTilesLoaded(*w.FlightPath));
    const size_t asked = FServer->Requests().size();
    QVERIFY(asked > 0);

    // Off again: another flight elsewhere asks for nothing.
    w.mnuMap->trigger();
    TFlightGenOptions options;
    options.Records = 600;
    options.StartLat = 46.5;
    options.StartLon = 7.5;
    const QString elsewhere = QDir(FDir->path()).filePath(QStringLiteral("b.r"));
    WriteBytes(elsewhere, GenerateFlightLog(options));
    Load(elsewhere);
    w.FlightPath->repaint();
    QTest::qWait(300);
    QCOMPARE(FServer->Requests().size(), asked);
  }

  // "Map source..." edits the template: a bad one brings the dialog back with what was typed
  // and what is wrong with it; a good one is used and remembered; cancel changes nothing.
  void mapSourceDialog() {
    OpenWindow();
    TfrmMain& w = *FWindow;
    const QString start = w.FlightPath->MapSource();
    const QString next = QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png");
    {
      TMapSourceAnswers answers({QStringLiteral(""), QStringLiteral("file:///srv/tiles/{z}/{x}/{y}.png"),
                                 QStringLiteral("https://tiles.example.org/{x}/{y}.png"),
                                 QStringLiteral("  ") + next + " "});
      w.mnuMapSource->trigger();
      QCOMPARE(answers.Left(), 0);
      QCOMPARE(answers.Texts, (QStringList{start, QString(), QStringLiteral("file:///srv/tiles/{z}/{x}/{y}.png"),
                                           QStringLiteral("https://tiles.example.org/{x}/{y}.png")}));
      QVERIFY(answers.Labels[0].startsWith(QStringLiteral("URL template of the tile server")));
      QVERIFY2(answers.Labels[1].contains(QStringLiteral("empty")), qPrintable(answers.Labels[1]));
      QVERIFY2(answers.Labels[2].contains(QStringLiteral("not file:")), qPrintable(answers.Labels[2]));
      QVERIFY2(answers.Labels[3].contains(QStringLiteral("lacks {z}")), qPrintable(answers.Labels[3]));
    }
    QCOMPARE(w.FlightPath->MapSource(), next);
    QCOMPARE(w.FlightPath->MapAttribution(), QStringLiteral("Map tiles: tiles.example.org"));
    QCOMPARE(LogLines(), QStringList{});  // the dialog said it all
    {
      TMapSourceAnswers answers({QString()});
      w.mnuMapSource->trigger();
      QCOMPARE(answers.Texts, QStringList{next});
    }
    QCOMPARE(w.FlightPath->MapSource(), next);
    OpenWindow();
    QCOMPARE(FWindow->FlightPath->MapSource(), next);
    QVERIFY(!FWindow->mnuMap->isChecked());
  }

  // A source in the settings that cannot be used is OpenStreetMap's default.
  void unusableRememberedSourceIsTheDefault() {
    {
      QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ventorel"),
                         QStringLiteral("ventorel"));
      settings.setValue(QStringLiteral("flight/mapSource"), QStringLiteral("file:///etc/{z}/{x}/{y}"));
      settings.setValue(QStringLiteral("flight/map"), QStringLiteral("sometimes"));
    }
    OpenWindow();
    QCOMPARE(FWindow->FlightPath->MapSource(), QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
    QVERIFY(!FWindow->mnuMap->isChecked());
  }

  // A flight on a map of generated terrain, with the chart's cursor marked on it: the README's
  // screenshot.
  void screenshotOfAFlightOnAMap() {
    FServer = std::make_unique<TTileTestServer>(TTileTestServer::TLook::Terrain);
    QVERIFY(FServer->Start());
    OpenWindow();
    TfrmMain& w = *FWindow;
    w.mnuSeparateScales->trigger();
    w.mnuPath->trigger();
    w.mnuSummary->trigger();
    w.mnuMap->trigger();
    Load(WriteFlight(QDir(FDir->path()), QStringLiteral("sample-flight.r"), 2400));
    QTRY_VERIFY(AllTilesLoaded(*w.FlightPath));
    const double x = w.FlyChart->xAxis->coordToPixel(1290 / 2.0);
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 200), w.FlyChart->mapToGlobal(QPointF(x, 200)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.FlyChart, &move);
    QApplication::processEvents();
    QVERIFY(std::abs(w.FlightPath->CursorRecord() - 1290) < 10);
    QCOMPARE(w.FlightPath->MapNote(), QString());
    const QString folder = qEnvironmentVariable("VENTOREL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("screenshot-map.png"))));
  }
};

QTEST_MAIN(TestMap)
#include "test_gui_map.moc"
