/*
 * Fetches map tiles with at most kRequestsAtOnce requests under way, and keeps each key's state
 * and decoded image in FEntries. Want queues Missing keys in FQueue. StartRequests pops them into
 * Send, which marks them Loading and records the reply in FReplies. Finished stores the image as
 * Loaded, or marks the tile Failed when neither the reply nor the disk cache gives one, then sends
 * the next request and signals. FGeneration, raised by Stop and the destructor, makes late replies
 * of dropped requests do nothing. The network manager and its disk cache are made only at the
 * first Send.
 */
#include "app/tileloader.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "app/tilesource.h"
#include "base/version.h"

TTileLoader::TTileLoader(QObject* Parent) : QObject(Parent) {}

TTileLoader::~TTileLoader() {
  // The replies go with the manager; none may call back into a loader half destroyed.
  ++FGeneration;
  for (QNetworkReply* reply : FReplies) disconnect(reply, nullptr, this, nullptr);
  delete FManager;
}

QByteArray TTileLoader::UserAgent() {
  return QByteArray("Ventorel/") + kVentorelVersion + " (flight log viewer)";
}

// An unchanged template keeps every tile. A different one stops all requests and clears all
// entries, since the same keys would now name another server's images.
void TTileLoader::SetTemplate(const QString& Template) {
  if (Template == FTemplate) return;
  Forget();
  FTemplate = Template;
}

// This is empty when no folder was set and the platform gives no cache location; the manager then
// works without a disk cache.
QString TTileLoader::CacheDirectory() const {
  if (!FCacheDirectory.isEmpty()) return FCacheDirectory;
  const QString platform = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return platform.isEmpty() ? QString() : QDir(platform).filePath(QStringLiteral("tiles"));
}

void TTileLoader::SetCacheDirectory(const QString& Folder) {
  FCacheDirectory = Folder;
  // Before the first request only the folder is kept; EnsureManager calls this again once the
  // manager exists.
  if (!FManager) return;
  FCache = nullptr;
  if (!CacheDirectory().isEmpty()) {
    FCache = new QNetworkDiskCache(FManager);
    FCache->setCacheDirectory(CacheDirectory());
    FCache->setMaximumCacheSize(kDiskCacheBytes);
  }
  FManager->setCache(FCache);  // the manager deletes the one before
}

void TTileLoader::EnsureManager() {
  if (FManager) return;
  FManager = new QNetworkAccessManager(this);
  SetCacheDirectory(FCacheDirectory);
}

void TTileLoader::Want(const std::vector<TTileKey>& Keys) {
  const std::set<TTileKey> wanted(Keys.begin(), Keys.end());
  // Queued tiles that are no longer wanted leave both the queue and FEntries, so they read as
  // Missing again and a later Want queues them anew.
  std::erase_if(FQueue, [&](const TTileKey& Key) {
    if (wanted.count(Key)) return false;
    FEntries.erase(Key);
    return true;
  });
  for (const TTileKey& key : Keys) {
    TEntry& entry = FEntries[key];
    // Only Missing keys are queued. A key repeated in Keys is queued once, because its second copy
    // finds it Queued, and Loading, Loaded and Failed tiles are not asked for again.
    if (entry.State != TState::Missing) continue;
    entry.State = TState::Queued;
    FQueue.push_back(key);
  }
  // Memory for the tiles of other places and sizes goes first when there are many.
  if (FEntries.size() > kTilesInMemory + wanted.size()) {
    std::erase_if(FEntries, [&](const auto& Item) {
      return Item.second.State == TState::Loaded && !wanted.count(Item.first);
    });
  }
  StartRequests();
}

void TTileLoader::Stop() {
  // Queued tiles go back to Missing. The generation is raised before any abort, so the finished
  // signals the aborts raise are ignored as stale. Loading tiles are erased too, leaving only
  // loaded and failed ones.
  for (const TTileKey& key : FQueue) FEntries.erase(key);
  FQueue.clear();
  ++FGeneration;
  const std::set<QNetworkReply*> replies = std::move(FReplies);
  FReplies.clear();
  std::erase_if(FEntries, [](const auto& Item) { return Item.second.State == TState::Loading; });
  for (QNetworkReply* reply : replies) {
    reply->abort();
    reply->deleteLater();
  }
}

void TTileLoader::ForgetFailures() {
  // Erased entries read as Missing, so the next Want queues them again.
  std::erase_if(FEntries, [](const auto& Item) { return Item.second.State == TState::Failed; });
}

void TTileLoader::Forget() {
  Stop();
  FEntries.clear();
}

TTileLoader::TState TTileLoader::State(const TTileKey& Key) const {
  const auto found = FEntries.find(Key);
  return found == FEntries.end() ? TState::Missing : found->second.State;
}

const QImage* TTileLoader::Tile(const TTileKey& Key) const {
  const auto found = FEntries.find(Key);
  return found != FEntries.end() && found->second.State == TState::Loaded ? &found->second.Image : nullptr;
}

void TTileLoader::StartRequests() {
  // This runs after each Want and each Finished, so the queue drains as replies come back, never
  // with more than kRequestsAtOnce running.
  while (static_cast<int>(FReplies.size()) < kRequestsAtOnce && !FQueue.empty()) {
    const TTileKey key = FQueue.front();
    FQueue.pop_front();
    Send(key);
  }
}

void TTileLoader::Send(const TTileKey& Key) {
  EnsureManager();
  QNetworkRequest request(QUrl(QString::fromStdString(TileUrl(FTemplate.toStdString(), Key))));
  request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
  // The cache answers while its copy is fresh by the server's headers, and asks the server
  // again (conditionally) once it is not.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
  QNetworkReply* reply = FManager->get(request);
  // This counts a request even when the disk cache answers it without the network.
  ++FRequestsSent;
  FEntries[Key].State = TState::Loading;
  FReplies.insert(reply);
  // The generation is captured so that Finished can tell a reply sent before a Stop or Forget.
  const unsigned generation = FGeneration;
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, Key, generation] { Finished(reply, Key, generation); });
  // With the reply as its context, the timer does nothing once the reply is gone. An abort ends
  // the reply with an error, and Finished then tries the disk cache before marking the tile
  // Failed.
  QTimer::singleShot(FTimeout, reply, [reply] { reply->abort(); });
}

QImage TTileLoader::FromDiskCache(const QUrl& Url) const {
  if (!FCache) return {};
  // The cache hands over a device the caller must delete, hence the unique_ptr; a URL the cache
  // does not hold gives an empty image.
  const std::unique_ptr<QIODevice> data(FCache->data(Url));
  return data ? QImage::fromData(data->readAll()) : QImage();
}

void TTileLoader::Finished(QNetworkReply* Reply, const TTileKey& Key, unsigned Generation) {
  // The reply is deleted later even when stale, so replies of forgotten requests are freed too.
  Reply->deleteLater();
  if (Generation != FGeneration) return;  // forgotten meanwhile
  FReplies.erase(Reply);
  QImage image;
  if (Reply->error() == QNetworkReply::NoError) image = QImage::fromData(Reply->readAll());
  // Down, failing or too slow: the copy from an earlier visit, however old, beats no map.
  if (image.isNull()) image = FromDiskCache(Reply->request().url());
  TEntry& entry = FEntries[Key];
  entry.State = image.isNull() ? TState::Failed : TState::Loaded;
  // A failed entry holds no image, and Tile returns null for it by its state; a loaded one is
  // stored as premultiplied ARGB32.
  entry.Image = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  StartRequests();
  emit TilesChanged();
}
