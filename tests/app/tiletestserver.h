// A tile server on the loopback for the map's tests and benchmarks: it answers
// GET /{z}/{x}/{y}.png with a generated PNG tile (or with 404, with 500, or not at all) and
// records every request with its User-Agent. Tiles carry the caching headers a test chooses and
// an ETag; a request that names the current ETag gets "304 Not Modified".
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/webmercator.h"

class TTileTestServer {
 public:
  enum class TAnswer { Tiles, NotFound, ServerError, Silent };
  enum class TLook {
    Plain,    // one colour a tile (PlainColour): a test reads which tile lies where
    Terrain,  // fields, woods, water and roads, continuous across tiles, with the tile's numbers
  };

  struct TRequest {
    QByteArray Path;
    QByteArray UserAgent;
    QByteArray IfNoneMatch;
  };

  explicit TTileTestServer(TLook Look = TLook::Plain) : FLook(Look) {}
  ~TTileTestServer() { Stop(); }
  TTileTestServer(const TTileTestServer&) = delete;
  TTileTestServer& operator=(const TTileTestServer&) = delete;

  // Listens on the loopback: on a free port the first time, on the same port again after Stop.
  bool Start() {
    FServer = std::make_unique<QTcpServer>();
    QObject::connect(FServer.get(), &QTcpServer::newConnection, FServer.get(), [this] { Accept(); });
    if (!FServer->listen(QHostAddress::LocalHost, FPort)) return false;
    FPort = FServer->serverPort();
    return true;
  }
  // Closes the port and every connection: the server is gone.
  void Stop() {
    for (QTcpSocket* socket : FSockets) {
      socket->disconnect();
      socket->abort();
      socket->deleteLater();
    }
    FSockets.clear();
    FServer.reset();
  }

  quint16 Port() const { return FPort; }
  QString Template() const { return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(FPort); }
  void SetAnswer(TAnswer Answer) { FAnswer = Answer; }
  void SetCacheControl(const QByteArray& Value) { FCacheControl = Value; }

  const std::vector<TRequest>& Requests() const { return FRequests; }
  void ClearRequests() { FRequests.clear(); }
  // The tiles asked for, each once however often it was asked.
  std::set<TTileKey> TilesRequested() const {
    std::set<TTileKey> tiles;
    for (const TRequest& request : FRequests) {
      if (const std::optional<TTileKey> key = KeyOf(request.Path)) tiles.insert(*key);
    }
    return tiles;
  }

  // The colour of a plain tile: light, and different for neighbouring tiles.
  static QColor PlainColour(const TTileKey& Key) {
    return QColor(150 + (Key.X * 37) % 100, 150 + (Key.Y * 53) % 100,
                  150 + ((Key.X + 3 * Key.Y + Key.Zoom) * 29) % 100);
  }

  // The tile a request's path names; a query after it does not count.
  static std::optional<TTileKey> KeyOf(const QByteArray& Path) {
    static const QRegularExpression pattern(QStringLiteral("^/(\\d+)/(\\d+)/(\\d+)\\.png$"));
    const qsizetype query = Path.indexOf('?');
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(query < 0 ? Path : Path.left(query)));
    if (!match.hasMatch()) return std::nullopt;
    return TTileKey{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
  }

  QImage TileImage(const TTileKey& Key) const {
    QImage image(kMapTileSize, kMapTileSize, QImage::Format_RGB32);
    if (FLook == TLook::Plain) {
      image.fill(PlainColour(Key));
      return image;
    }
    DrawTerrain(image, Key);
    return image;
  }

 private:
  void Accept() {
    while (QTcpSocket* socket = FServer->nextPendingConnection()) {
      socket->setParent(nullptr);
      FSockets.insert(socket);
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
          const QByteArray head = buffer->left(end);
          buffer->remove(0, end + 4);
          Answer(socket, head);
        }
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        FSockets.erase(socket);
        socket->deleteLater();
      });
    }
  }

  void Answer(QTcpSocket* Socket, const QByteArray& Head) {
    const QList<QByteArray> lines = Head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    TRequest request;
    request.Path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "user-agent") request.UserAgent = value;
      if (name == "if-none-match") request.IfNoneMatch = value;
    }
    FRequests.push_back(request);

    const std::optional<TTileKey> key = KeyOf(request.Path);
    switch (FAnswer) {
      case TAnswer::Silent: return;
      case TAnswer::NotFound: Reply(Socket, "404 Not Found", "text/plain", "no such tile\n"); return;
      case TAnswer::ServerError: Reply(Socket, "500 Internal Server Error", "text/plain", "broken\n"); return;
      case TAnswer::Tiles: break;
    }
    if (!key) {
      Reply(Socket, "404 Not Found", "text/plain", "not a tile\n");
      return;
    }
    const QByteArray etag = QByteArray("\"") + QByteArray::number(key->Zoom) + '-' + QByteArray::number(key->X) + '-' +
                            QByteArray::number(key->Y) + '"';
    if (request.IfNoneMatch == etag) {
      Reply(Socket, "304 Not Modified", {}, {}, etag);
      return;
    }
    Reply(Socket, "200 OK", "image/png", Png(*key), etag);
  }

  void Reply(QTcpSocket* Socket, const char* Status, const QByteArray& Type, const QByteArray& Body,
             const QByteArray& ETag = {}) {
    QByteArray head = QByteArray("HTTP/1.1 ") + Status + "\r\n";
    head += "Date: " +
            QLocale::c().toString(QDateTime::currentDateTimeUtc(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1() +
            "\r\n";
    if (!Type.isEmpty()) head += "Content-Type: " + Type + "\r\n";
    if (!ETag.isEmpty()) head += "ETag: " + ETag + "\r\nCache-Control: " + FCacheControl + "\r\n";
    head += "Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n";
    Socket->write(head + Body);
  }

  QByteArray Png(const TTileKey& Key) {
    QByteArray& png = FPngs[Key];
    if (png.isEmpty()) {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      TileImage(Key).save(&buffer, "PNG");
    }
    return png;
  }

  // A countryside of fields, meadows, woods and lakes from smooth noise over world pixels, so
  // that neighbouring tiles join; a few roads; the tile's numbers in a corner.
  static void DrawTerrain(QImage& Image, const TTileKey& Key) {
    const double originX = static_cast<double>(Key.X) * kMapTileSize;
    const double originY = static_cast<double>(Key.Y) * kMapTileSize;
    auto field = [](double X, double Y) {
      return std::sin(X / 173.0 + 1.3 * std::sin(Y / 231.0)) + std::sin(Y / 119.0 + 0.8 * std::cos(X / 157.0)) +
             0.5 * std::sin((X + Y) / 61.0) + 0.25 * std::sin((X - 2 * Y) / 29.0);
    };
    for (int y = 0; y < kMapTileSize; ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(Image.scanLine(y));
      for (int x = 0; x < kMapTileSize; ++x) {
        const double wx = originX + x, wy = originY + y;
        const double height = field(wx, wy);
        QColor colour;
        if (height < -1.45) colour = QColor(170, 211, 223);       // water
        else if (height < -1.3) colour = QColor(205, 225, 200);   // shore
        else if (height > 1.2) colour = QColor(173, 209, 158);    // wood
        else if (std::fmod(std::floor(wx / 90) + std::floor(wy / 70), 3) == 0)
          colour = QColor(238, 240, 213);                         // fields
        else colour = QColor(224, 236, 200);                      // meadow
        // Roads: lines where a slow wave crosses zero.
        const double road = std::sin(wx / 211.0 + std::sin(wy / 300.0) * 2.0);
        const double lane = std::sin(wy / 263.0 + std::cos(wx / 350.0) * 1.5);
        if (std::fabs(road) < 0.012 || std::fabs(lane) < 0.012) colour = QColor(255, 255, 255);
        else if (std::fabs(road) < 0.03 || std::fabs(lane) < 0.03) colour = QColor(200, 190, 175);
        line[x] = colour.rgb();
      }
    }
    QPainter painter(&Image);
    painter.setPen(QColor(0, 0, 0, 28));
    painter.drawRect(0, 0, kMapTileSize - 1, kMapTileSize - 1);
    painter.setPen(QColor(90, 90, 90, 140));
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.drawText(QRect(4, 3, 200, 12), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("%1/%2/%3").arg(Key.Zoom).arg(Key.X).arg(Key.Y));
  }

  TLook FLook;
  std::unique_ptr<QTcpServer> FServer;
  quint16 FPort = 0;
  std::set<QTcpSocket*> FSockets;
  TAnswer FAnswer = TAnswer::Tiles;
  QByteArray FCacheControl = "max-age=86400";
  std::vector<TRequest> FRequests;
  std::map<TTileKey, QByteArray> FPngs;
};
