// Map tiles fetched in the background from a tile server (an http/https URL template, see
// app/tilesource.h) and kept decoded in memory.
//
// - Nothing goes out until tiles are wanted: the network manager is made on the first request.
// - Responses go through a disk cache in the platform's cache folder (200 MB at most), which
//   keeps what the server's caching headers allow: a fresh tile is read from disk without a
//   request, a stale one is asked for again (the server may answer "not modified"). When the
//   server cannot be reached or fails, a tile the disk still holds is drawn from there, so a map
//   seen once draws again offline.
// - Each tile is fetched once: a tile that arrived, or failed, is not asked for again (until the
//   failures are forgotten, or the source changes). At most two requests run at once, as public
//   tile servers ask of their users.
// - A tile that has not arrived after the timeout (10 s) counts as failed.
// - Every request names Ventorel and its version in its User-Agent.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "app/webmercator.h"

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;
class QUrl;

class TTileLoader : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
  static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};
  static constexpr int kRequestsAtOnce = 2;
  // Decoded tiles kept beyond those wanted now (256 KB each).
  static constexpr size_t kTilesInMemory = 256;

  enum class TState { Missing, Queued, Loading, Loaded, Failed };

  explicit TTileLoader(QObject* Parent = nullptr);
  ~TTileLoader() override;

  // "Ventorel/<version> (flight log viewer)".
  static QByteArray UserAgent();

  // The URL template tiles come from (a usable one): a new source forgets every tile.
  void SetTemplate(const QString& Template);
  const QString& Template() const { return FTemplate; }
  // The disk cache's folder: "tiles" in the platform's cache folder unless set.
  void SetCacheDirectory(const QString& Folder);
  QString CacheDirectory() const;
  void SetTimeout(std::chrono::milliseconds Timeout) { FTimeout = Timeout; }

  // Asks for Keys: those neither here nor on their way are queued; queued tiles no longer among
  // Keys are dropped before they are requested.
  void Want(const std::vector<TTileKey>& Keys);
  // Drops the queue and cancels the requests under way: nothing more leaves the machine.
  void Stop();
  // Failed tiles may be asked for again.
  void ForgetFailures();

  TState State(const TTileKey& Key) const;
  // The decoded tile; null until it has arrived.
  const QImage* Tile(const TTileKey& Key) const;
  // Requests made through the network so far (a tile read from the disk cache counts too: the
  // cache decides whether the network is asked).
  int RequestsSent() const { return FRequestsSent; }

 signals:
  // A tile arrived or failed.
  void TilesChanged();

 private:
  struct TEntry {
    TState State = TState::Missing;
    QImage Image;
  };

  void EnsureManager();
  void StartRequests();
  void Send(const TTileKey& Key);
  void Finished(QNetworkReply* Reply, const TTileKey& Key, unsigned Generation);
  QImage FromDiskCache(const QUrl& Url) const;
  void Forget();

  QString FTemplate;
  QString FCacheDirectory;
  std::chrono::milliseconds FTimeout = kDefaultTimeout;
  QNetworkAccessManager* FManager = nullptr;
  QNetworkDiskCache* FCache = nullptr;  // owned by FManager
  std::map<TTileKey, TEntry> FEntries;
  std::deque<TTileKey> FQueue;
  std::set<QNetworkReply*> FReplies;
  unsigned FGeneration = 0;  // replies of an earlier generation are stale: their tiles were forgotten
  int FRequestsSent = 0;
};
