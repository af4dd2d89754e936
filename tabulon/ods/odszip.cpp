#include "tabulon/ods/odszip.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>

#include "base/blockstream.h"

// ------------------------------------------------------------------ TOdsDeflateStream

// The level igzip is asked for: Level within the levels it has.
static int IgzipLevel(int Level) { return std::clamp(Level, ISAL_DEF_MIN_LEVEL, ISAL_DEF_MAX_LEVEL); }

// An igzip (ISA-L) deflate state with its level buffer and an output buffer of its own; one per
// compressing thread. The state holds its hash tables and history inline (tens of kilobytes),
// hence on the heap with the compressor.
class TOdsDeflateStream::TCompressor {
 public:
  // The buffers are left uninitialised: igzip sets up what it reads, and only the pages that are
  // written get faulted in (a small document touches a few of the output buffer's).
  explicit TCompressor(int Level)
      : FLevel(IgzipLevel(Level)), FLevelBufferSize(LevelBufferSize(FLevel)),
        FLevelBuffer(std::make_unique_for_overwrite<uint8_t[]>(FLevelBufferSize)),
        FOut(std::make_unique_for_overwrite<uint8_t[]>(kOutSize)) {}
  int Level() const { return FLevel; }
  TCompressor(const TCompressor&) = delete;
  TCompressor& operator=(const TCompressor&) = delete;

  // Piece becomes the raw deflate data (no zlib or gzip header) of Length bytes at Data, primed
  // with the Dictionary bytes before them; it ends with a sync flush (byte-aligned, not final)
  // unless Last. Piece's storage is reused.
  void Deflate(const char* Data, size_t Length, size_t Dictionary, bool Last, std::string& Piece) {
    isal_deflate_init(&FZ);
    FZ.level = static_cast<uint32_t>(FLevel);
    FZ.level_buf = FLevelBuffer.get();
    FZ.level_buf_size = FLevelBufferSize;
    FZ.gzip_flag = IGZIP_DEFLATE;
    FZ.flush = Last ? NO_FLUSH : SYNC_FLUSH;
    FZ.end_of_stream = Last ? 1 : 0;
    if (Dictionary > 0) {
      const int rc = isal_deflate_set_dict(&FZ, reinterpret_cast<uint8_t*>(const_cast<char*>(Data - Dictionary)),
                                           static_cast<uint32_t>(Dictionary));
      if (rc != COMP_OK) throw EWriteError("Stream write error: deflate dictionary refused (igzip error " + std::to_string(rc) + ")");
    }
    FZ.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(Data));
    FZ.avail_in = static_cast<uint32_t>(Length);
    Piece.clear();
    for (;;) {
      FZ.next_out = FOut.get();
      FZ.avail_out = static_cast<uint32_t>(kOutSize);
      const int rc = isal_deflate(&FZ);
      if (rc != COMP_OK) throw EWriteError("Stream write error: igzip deflate error " + std::to_string(rc));
      Piece.append(reinterpret_cast<const char*>(FOut.get()), kOutSize - FZ.avail_out);
      // Done once every input byte is taken and the block is closed: the stream's end, or the
      // empty stored block of the flush with the state ready for a new block.
      const bool closed = Last ? FZ.internal_state.state == ZSTATE_END : FZ.internal_state.state == ZSTATE_NEW_HDR;
      if (FZ.avail_in == 0 && closed) return;
    }
  }

 private:
  // A chunk that does not compress at all goes out in stored blocks: 5 bytes per 64 KB of header,
  // plus the flush's empty stored block and a partial last byte.
  static constexpr size_t kOutSize = kChunkSize + kChunkSize / 65535 * 5 + 256;

  static uint32_t LevelBufferSize(int Level) {
    switch (Level) {
      case 0: return ISAL_DEF_LVL0_DEFAULT;
      case 1: return ISAL_DEF_LVL1_DEFAULT;
      case 2: return ISAL_DEF_LVL2_DEFAULT;
      default: return ISAL_DEF_LVL3_DEFAULT;
    }
  }

  const int FLevel;
  const uint32_t FLevelBufferSize;
  isal_zstream FZ{};
  std::unique_ptr<uint8_t[]> FLevelBuffer;
  std::unique_ptr<uint8_t[]> FOut;
};

namespace {

// Compressors and chunk buffers outlive the stream that used them. A package is five documents
// and the window saves again and again, while fresh memory faults in slowly: a new compressor
// and a few new 1 MB chunks per document made up most of the time a small report took to save.
// A few of each are kept for the next stream, and the storage of compressed pieces up to a
// budget; the rest is freed.
//
// Lifetime: one pool for the process, made on first use and never destroyed. Streams, their
// worker threads and the archive writer hand storage back whenever they end, and some of them
// may end after static destruction has begun (a stream owned by a static object, a thread that
// finishes during exit); a pool destroyed before them would be used after its end. What the pool
// holds stays bounded (two compressors, four buffers, 16 MB of pieces, about 25 MB at most) and
// goes back to the system with the process. Every member is used under FMutex, from any thread.
class TDeflatePool {
 public:
  using TCompressor = TOdsDeflateStream::TCompressor;

  static TDeflatePool& Instance() {
    static TDeflatePool* const pool = new TDeflatePool;
    return *pool;
  }

  std::unique_ptr<TCompressor> TakeCompressor(int Level) {
    {
      std::lock_guard lock(FMutex);
      for (auto it = FCompressors.begin(); it != FCompressors.end(); ++it) {
        if ((*it)->Level() != IgzipLevel(Level)) continue;
        std::unique_ptr<TCompressor> compressor = std::move(*it);
        FCompressors.erase(it);
        return compressor;
      }
    }
    return std::make_unique<TCompressor>(Level);
  }
  void GiveCompressor(std::unique_ptr<TCompressor> Compressor) {
    if (!Compressor) return;
    std::lock_guard lock(FMutex);
    if (FCompressors.size() < kKeptCompressors) FCompressors.push_back(std::move(Compressor));
  }

  // Every buffer of the pool has this size: a chunk with its dictionary, or the archive's
  // write buffer.
  static constexpr size_t kBufferSize = (size_t{1} << 20) + (size_t{1} << 15);

  std::unique_ptr<char[]> TakeBuffer() {
    {
      std::lock_guard lock(FMutex);
      if (!FBuffers.empty()) {
        std::unique_ptr<char[]> buffer = std::move(FBuffers.back());
        FBuffers.pop_back();
        return buffer;
      }
    }
    return std::make_unique_for_overwrite<char[]>(kBufferSize);
  }
  void GiveBuffer(std::unique_ptr<char[]> Buffer) {
    if (!Buffer) return;
    std::lock_guard lock(FMutex);
    if (FBuffers.size() < kKeptBuffers) FBuffers.push_back(std::move(Buffer));
  }

  // An empty string, with the storage of an earlier piece when one is kept.
  std::string TakePiece() {
    std::lock_guard lock(FMutex);
    if (FPieces.empty()) return {};
    std::string piece = std::move(FPieces.back());
    FPieces.pop_back();
    FPieceBytes -= piece.capacity();
    return piece;
  }
  void GivePieces(std::vector<std::string>& Pieces) {
    std::lock_guard lock(FMutex);
    for (std::string& piece : Pieces) {
      if (FPieceBytes + piece.capacity() > kKeptPieceBytes) break;
      FPieceBytes += piece.capacity();
      FPieces.push_back(std::move(piece));
    }
    Pieces.clear();
  }

 private:
  static constexpr size_t kKeptCompressors = 2;  // the writer's thread and one worker
  static constexpr size_t kKeptBuffers = 4;      // what a stream has in flight at a time
  // The compressed content of a report of about 200,000 records.
  static constexpr size_t kKeptPieceBytes = size_t{16} << 20;

  std::mutex FMutex;
  std::vector<std::unique_ptr<TCompressor>> FCompressors;
  std::vector<std::unique_ptr<char[]>> FBuffers;
  std::vector<std::string> FPieces;
  size_t FPieceBytes = 0;  // the capacity of FPieces
};

}  // namespace

TOdsDeflateStream::TOdsDeflateStream(int Level, bool UseWorker)
    : FLevel(Level), FUseWorker(UseWorker && std::thread::hardware_concurrency() >= 2),
      FOwnCompressor(TDeflatePool::Instance().TakeCompressor(Level)) {}

TOdsDeflateStream::~TOdsDeflateStream() {
  StopWorker();
  ReturnToPool();
  TDeflatePool::Instance().GivePieces(FPieces);
}

void TOdsDeflateStream::ReturnToPool() {
  TDeflatePool& pool = TDeflatePool::Instance();
  pool.GiveCompressor(std::move(FOwnCompressor));
  pool.GiveBuffer(std::move(FCurrent.Buffer));
  for (TChunk& chunk : FQueue) pool.GiveBuffer(std::move(chunk.Buffer));
  FQueue.clear();
  for (std::unique_ptr<char[]>& buffer : FSpare) pool.GiveBuffer(std::move(buffer));
  FSpare.clear();
}

int64_t TOdsDeflateStream::Read(void*, int64_t) {
  throw EReadError("Stream read error: a deflating stream cannot be read back");
}

int64_t TOdsDeflateStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t position = static_cast<int64_t>(FTotalIn);
  const bool stays = (Origin == TSeekOrigin::soBeginning && Offset == position) ||
                     (Origin != TSeekOrigin::soBeginning && Offset == 0);
  if (!stays) throw EStreamError("Stream seek error: a deflating stream only appends");
  return position;
}

void TOdsDeflateStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return;
  if (FFinished) throw EWriteError("Stream write error: the deflated data is already finished");
  const char* bytes = static_cast<const char*>(Buffer);
  size_t left = static_cast<size_t>(Count);
  while (left > 0) {
    if (!FCurrent.Buffer) FCurrent = NewChunk(nullptr);
    const size_t take = std::min(left, kChunkSize - FCurrent.Length);
    std::memcpy(FCurrent.Data() + FCurrent.Length, bytes, take);
    FCurrent.Length += take;
    FTotalIn += take;
    bytes += take;
    left -= take;
    if (FCurrent.Length == kChunkSize) Dispatch(false);
  }
}

void TOdsDeflateStream::Finish() {
  if (FFinished) return;
  if (!FCurrent.Buffer) FCurrent = NewChunk(nullptr);
  Dispatch(true);
  if (FWorker.joinable()) {
    HelpWhileQueued(0);
    {
      std::unique_lock lock(FMutex);
      FChanged.wait(lock, [this] { return FPending == 0 || FError; });
    }
    StopWorker();
  }
  RethrowError();
  FPieceEnds.clear();
  FCompressedSize = 0;
  for (const std::string& piece : FPieces) {
    FCompressedSize += piece.size();
    FPieceEnds.push_back(FCompressedSize);
  }
  FCrc = 0;
  for (const auto& [crc, length] : FPieceChecksums)
    FCrc = static_cast<uint32_t>(crc32_combine(FCrc, crc, static_cast<z_off_t>(length)));
  FFinished = true;
  ReturnToPool();
}

TOdsDeflateStream::TChunk TOdsDeflateStream::NewChunk(const TChunk* Previous) {
  TChunk chunk;
  {
    std::lock_guard lock(FMutex);
    if (!FSpare.empty()) {
      chunk.Buffer = std::move(FSpare.back());
      FSpare.pop_back();
    }
  }
  static_assert(kWindow + kChunkSize <= TDeflatePool::kBufferSize);
  if (!chunk.Buffer) chunk.Buffer = TDeflatePool::Instance().TakeBuffer();
  if (Previous) {
    // The last window of what came before, so that matches reach back across the chunk border.
    const size_t available = Previous->Dictionary + Previous->Length;
    chunk.Dictionary = std::min(kWindow, available);
    std::memcpy(chunk.Data() - chunk.Dictionary, Previous->Data() + Previous->Length - chunk.Dictionary,
                chunk.Dictionary);
  }
  return chunk;
}

void TOdsDeflateStream::Dispatch(bool Last) {
  FCurrent.Last = Last;
  FCurrent.Index = FNextIndex++;
  TChunk next = Last ? TChunk() : NewChunk(&FCurrent);
  if (!FWorker.joinable() && FUseWorker && !Last) {
    try {
      FWorker = std::thread(&TOdsDeflateStream::WorkerLoop, this);
    } catch (const std::system_error&) {
      FUseWorker = false;  // no thread to be had: compress here
    }
  }
  if (!FWorker.joinable()) {
    CompressChunk(*FOwnCompressor, FCurrent, false);
  } else {
    {
      std::lock_guard lock(FMutex);
      FQueue.push_back(std::move(FCurrent));
      ++FPending;
    }
    FChanged.notify_all();
    // One waiting chunk keeps the worker busy; any more are work this thread can do itself.
    HelpWhileQueued(1);
    RethrowError();
  }
  FCurrent = std::move(next);
}

void TOdsDeflateStream::HelpWhileQueued(size_t Keep) {
  for (;;) {
    TChunk task;
    {
      std::lock_guard lock(FMutex);
      if (FQueue.size() <= Keep || FError) return;
      task = std::move(FQueue.front());
      FQueue.pop_front();
    }
    CompressChunk(*FOwnCompressor, task, true);
  }
}

void TOdsDeflateStream::CompressChunk(TCompressor& Compressor, TChunk& Chunk, bool Queued) {
  std::string piece = TDeflatePool::Instance().TakePiece();
  Compressor.Deflate(Chunk.Data(), Chunk.Length, Chunk.Dictionary, Chunk.Last, piece);
  // Each chunk's checksum is taken by the thread that compresses it, so that the writer's thread
  // has less to do; Finish joins them. crc32_gzip_refl is the CRC-32 of ZIP and zlib.
  const uint32_t crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(Chunk.Data()), Chunk.Length);
  {
    std::lock_guard lock(FMutex);
    if (FPieces.size() <= Chunk.Index) {
      FPieces.resize(Chunk.Index + 1);
      FPieceChecksums.resize(Chunk.Index + 1);
    }
    FPieces[Chunk.Index] = std::move(piece);
    FPieceChecksums[Chunk.Index] = {crc, Chunk.Length};
    FSpare.push_back(std::move(Chunk.Buffer));
    if (Queued) --FPending;
  }
  if (Queued) FChanged.notify_all();
}

void TOdsDeflateStream::WorkerLoop() {
  try {
    // The compressor goes back to the pool however the loop ends.
    struct TGiveBack {
      std::unique_ptr<TCompressor> Compressor;
      ~TGiveBack() { TDeflatePool::Instance().GiveCompressor(std::move(Compressor)); }
    };
    const TGiveBack held{TDeflatePool::Instance().TakeCompressor(FLevel)};
    TCompressor& compressor = *held.Compressor;
    for (;;) {
      TChunk task;
      {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return !FQueue.empty() || FStopWorker; });
        if (FStopWorker) return;
        task = std::move(FQueue.front());
        FQueue.pop_front();
      }
      CompressChunk(compressor, task, true);
    }
  } catch (...) {
    {
      std::lock_guard lock(FMutex);
      FError = std::current_exception();
    }
    FChanged.notify_all();
  }
}

void TOdsDeflateStream::StopWorker() {
  if (!FWorker.joinable()) return;
  {
    std::lock_guard lock(FMutex);
    FStopWorker = true;
  }
  FChanged.notify_all();
  FWorker.join();
}

void TOdsDeflateStream::RethrowError() {
  std::exception_ptr error;
  {
    std::lock_guard lock(FMutex);
    error = FError;
  }
  if (error) std::rethrow_exception(error);
}

uint64_t TOdsDeflateStream::ReadCompressed(uint64_t Offset, void* Buffer, uint64_t Count) const {
  if (Offset >= FCompressedSize) return 0;
  Count = std::min(Count, FCompressedSize - Offset);
  char* out = static_cast<char*>(Buffer);
  // The piece holding Offset: the first whose end lies beyond it.
  size_t piece = static_cast<size_t>(std::upper_bound(FPieceEnds.begin(), FPieceEnds.end(), Offset) - FPieceEnds.begin());
  uint64_t done = 0;
  while (done < Count) {
    const uint64_t start = FPieceEnds[piece] - FPieces[piece].size();
    const uint64_t within = Offset + done - start;
    const uint64_t take = std::min<uint64_t>(Count - done, FPieces[piece].size() - within);
    std::memcpy(out + done, FPieces[piece].data() + within, static_cast<size_t>(take));
    done += take;
    ++piece;
  }
  return done;
}

// ------------------------------------------------------------------------ TOdsArchive

namespace {

// libzip's objects, each released by its own call unless ownership passed on to libzip.
struct TZipDiscard {
  void operator()(zip_t* Archive) const { zip_discard(Archive); }
};
struct TZipSourceFree {
  void operator()(zip_source_t* Source) const { zip_source_free(Source); }
};
using TZipArchivePtr = std::unique_ptr<zip_t, TZipDiscard>;
using TZipSourcePtr = std::unique_ptr<zip_source_t, TZipSourceFree>;

// A zip_error_t that is set up and torn down with its scope.
struct TZipError {
  zip_error_t Error;
  TZipError() { zip_error_init(&Error); }
  ~TZipError() { zip_error_fini(&Error); }
  TZipError(const TZipError&) = delete;
  TZipError& operator=(const TZipError&) = delete;
};

// A libzip source that delivers an entry's deflated bytes as they are, announcing them as
// deflate data with their size and CRC so that libzip copies instead of compressing. Freed by
// the source's ZIP_SOURCE_FREE.
struct TDeflatedSource {
  explicit TDeflatedSource(const TOdsDeflateStream& Source) : Stream(&Source) {}
  const TOdsDeflateStream* Stream;
  uint64_t Position = 0;
  TZipError Error;
};

zip_int64_t DeflatedSourceCallback(void* UserData, void* Data, zip_uint64_t Length, zip_source_cmd_t Command) {
  auto* source = static_cast<TDeflatedSource*>(UserData);
  switch (Command) {
    case ZIP_SOURCE_OPEN:
      source->Position = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const uint64_t got = source->Stream->ReadCompressed(source->Position, Data, Length);
      source->Position += got;
      return static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, Data, Length, &source->Error.Error);
      if (!stat) return -1;
      zip_stat_init(stat);
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD |
                    ZIP_STAT_ENCRYPTION_METHOD;
      stat->size = source->Stream->UncompressedSize();
      stat->comp_size = source->Stream->CompressedSize();
      stat->crc = source->Stream->Crc32();
      stat->comp_method = ZIP_CM_DEFLATE;
      stat->encryption_method = ZIP_EM_NONE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->Error.Error, Data, Length);
    case ZIP_SOURCE_FREE:
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source->Error.Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

std::string ZipReason(zip_error_t* Error) {
  const char* text = zip_error_strerror(Error);
  return text ? text : "unknown error";
}

// The archive's file as a libzip write source. libzip writes an archive in pieces of a few
// kilobytes; a block stream collects them and passes them to the file in large writes, which
// saves a system call per 4 KB. The file is a TSafeFileStream, so the target is replaced only by
// a complete archive, as with the other saves. The first exception of the file (with its own
// message) is kept for the caller while libzip sees a plain error.
class TArchiveTarget {
 public:
  explicit TArchiveTarget(std::string FileName) : FFileName(std::move(FileName)) {}
  ~TArchiveTarget() {
    Close();
    TDeflatePool::Instance().GiveBuffer(std::move(FBuffer));
  }
  TArchiveTarget(const TArchiveTarget&) = delete;
  TArchiveTarget& operator=(const TArchiveTarget&) = delete;

  zip_int64_t Command(void* Data, zip_uint64_t Length, zip_source_cmd_t Command) {
    try {
      switch (Command) {
        case ZIP_SOURCE_STAT:
          // The old file is never read: to libzip the archive is new. (libzip takes a missing
          // file from a read error with ENOENT.)
          return Fail(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_BEGIN_WRITE:
          Close();
          FFile = std::make_unique<TSafeFileStream>(FFileName);
          if (!FBuffer) FBuffer = TDeflatePool::Instance().TakeBuffer();
          FBlocks = std::make_unique<TBlockWriteStream>(*FFile, std::span(FBuffer.get(), TDeflatePool::kBufferSize));
          return 0;
        case ZIP_SOURCE_WRITE:
          FBlocks->Write(Data, static_cast<int64_t>(Length));
          return static_cast<zip_int64_t>(Length);
        case ZIP_SOURCE_TELL_WRITE:
          return FBlocks->Position();
        case ZIP_SOURCE_SEEK_WRITE: {
          // libzip goes back only to complete a local header and then returns to the end.
          auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, Data, Length, &FError.Error);
          if (!args) return -1;
          FBlocks->Seek(args->offset, args->whence == SEEK_SET   ? TSeekOrigin::soBeginning
                                      : args->whence == SEEK_CUR ? TSeekOrigin::soCurrent
                                                                 : TSeekOrigin::soEnd);
          return 0;
        }
        case ZIP_SOURCE_COMMIT_WRITE:
          FBlocks->Flush();
          FFile->Commit();
          Close();
          return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
          Close();  // removes the temporary file
          return 0;
        case ZIP_SOURCE_FREE:
          return 0;
        case ZIP_SOURCE_ERROR:
          return zip_error_to_data(&FError.Error, Data, Length);
        case ZIP_SOURCE_SUPPORTS:
          return ZIP_SOURCE_SUPPORTS_WRITABLE;
        default:
          return Fail(ZIP_ER_OPNOTSUPP);  // reading: an archive that is written is never read
      }
    } catch (const EFCreateError&) {
      FException = std::current_exception();
      return Fail(ZIP_ER_TMPOPEN);
    } catch (...) {
      FException = std::current_exception();
      return Fail(ZIP_ER_WRITE);
    }
  }

  // Throws the file's own exception, if one ended the writing.
  void RethrowError() const {
    if (FException) std::rethrow_exception(FException);
  }

 private:
  zip_int64_t Fail(int Code, int SystemCode = 0) {
    zip_error_set(&FError.Error, Code, SystemCode);
    return -1;
  }
  // Drops the block stream and the file; an uncommitted file removes its temporary file.
  void Close() {
    FBlocks.reset();
    FFile.reset();
  }

  std::string FFileName;
  std::unique_ptr<TSafeFileStream> FFile;
  std::unique_ptr<char[]> FBuffer;  // the block storage, from the deflate pool
  std::unique_ptr<TBlockWriteStream> FBlocks;
  TZipError FError;
  std::exception_ptr FException;
};

zip_int64_t ArchiveTargetCallback(void* UserData, void* Data, zip_uint64_t Length, zip_source_cmd_t Command) {
  return static_cast<TArchiveTarget*>(UserData)->Command(Data, Length, Command);
}

}  // namespace

TZipDosTime ZipDosTime(TDateTime Value) {
  const TDateTimeParts parts = DecodeDateTime(Value);
  if (parts.Year < 1980) return {0, 1 << 5 | 1};
  if (parts.Year > 2107) return {23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31};
  return {static_cast<uint16_t>(parts.Hour << 11 | parts.Minute << 5 | parts.Second / 2),
          static_cast<uint16_t>((parts.Year - 1980) << 9 | parts.Month << 5 | parts.Day)};
}

void TOdsArchive::AddEntry(const std::string& Name, const TOdsDeflateStream& Source) {
  FEntries.push_back({Name, &Source});
}

void TOdsArchive::Write() {
  // libzip writes through TArchiveTarget, which owns nothing of libzip's: it lives on this frame
  // until libzip is done with the source. The archive and every source are held so that an error
  // or an exception on the way frees them; each is released from its holder once libzip owns it.
  TArchiveTarget target(FFileName);
  TZipArchivePtr archive;
  {
    TZipError openError;
    TZipSourcePtr output(zip_source_function_create(ArchiveTargetCallback, &target, &openError.Error));
    if (output) archive.reset(zip_open_from_source(output.get(), ZIP_CREATE | ZIP_TRUNCATE, &openError.Error));
    if (!archive) throw EFCreateError("Cannot create file \"" + FFileName + "\". " + ZipReason(&openError.Error));
    output.release();  // the archive frees it
  }

  const auto fail = [&]() -> void {
    const std::string reason = ZipReason(zip_get_error(archive.get()));
    archive.reset();  // discarded: the temporary file is removed, the target stays as it was
    target.RethrowError();
    throw EWriteError("Stream write error on \"" + FFileName + "\": " + reason);
  };

  for (const TEntry& entry : FEntries) {
    auto state = std::make_unique<TDeflatedSource>(*entry.Source);
    TZipSourcePtr source(zip_source_function(archive.get(), DeflatedSourceCallback, state.get()));
    if (!source) fail();
    state.release();  // ZIP_SOURCE_FREE deletes it with the source
    const zip_int64_t index = zip_file_add(archive.get(), entry.Name.c_str(), source.get(), ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      source.reset();
      fail();
    }
    source.release();  // the archive frees it
    // Without a time of its own libzip stamps each entry with the clock at the close.
    if (zip_file_set_dostime(archive.get(), static_cast<zip_uint64_t>(index), FModified.Time, FModified.Date, 0) != 0)
      fail();
  }

  if (zip_close(archive.get()) != 0) fail();
  archive.release();  // zip_close freed it
}
