#include "tabulon/odszip.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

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
class TDeflatePool {
 public:
  using TCompressor = TOdsDeflateStream::TCompressor;

  static TDeflatePool& Instance() {
    static TDeflatePool pool;
    return pool;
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

// A libzip source that delivers an entry's deflated bytes as they are, announcing them as
// deflate data with their size and CRC so that libzip copies instead of compressing.
struct TDeflatedSource {
  const TOdsDeflateStream* Stream = nullptr;
  uint64_t Position = 0;
  zip_error_t Error;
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
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, Data, Length, &source->Error);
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
      return zip_error_to_data(&source->Error, Data, Length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source->Error);
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source->Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

std::string ZipReason(zip_error_t* Error) {
  const char* text = zip_error_strerror(Error);
  return text ? text : "unknown error";
}

// The archive's file as a libzip write source. libzip writes an archive in pieces of a few
// kilobytes; they are collected here into a chunk buffer and go to the file in large writes,
// which saves a system call per 4 KB. The file is a TSafeFileStream, so the target is replaced
// only by a complete archive, as with the other saves. The first exception of the file (with
// its own message) is kept for the caller while libzip sees a plain error.
class TArchiveTarget {
 public:
  explicit TArchiveTarget(std::string FileName) : FFileName(std::move(FileName)) { zip_error_init(&FError); }
  ~TArchiveTarget() {
    TDeflatePool::Instance().GiveBuffer(std::move(FBuffer));
    zip_error_fini(&FError);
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
          FFile = std::make_unique<TSafeFileStream>(FFileName);
          if (!FBuffer) FBuffer = TDeflatePool::Instance().TakeBuffer();
          FBufferStart = 0;
          FBuffered = 0;
          return 0;
        case ZIP_SOURCE_WRITE:
          Append(static_cast<const char*>(Data), static_cast<size_t>(Length));
          return static_cast<zip_int64_t>(Length);
        case ZIP_SOURCE_TELL_WRITE:
          return FBufferStart + static_cast<zip_int64_t>(FBuffered);
        case ZIP_SOURCE_SEEK_WRITE: {
          // libzip goes back only to complete a local header and then returns to the end.
          auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, Data, Length, &FError);
          if (!args) return -1;
          FlushBuffer();
          FBufferStart = FFile->Seek(args->offset, args->whence == SEEK_SET   ? TSeekOrigin::soBeginning
                                                   : args->whence == SEEK_CUR ? TSeekOrigin::soCurrent
                                                                              : TSeekOrigin::soEnd);
          return 0;
        }
        case ZIP_SOURCE_COMMIT_WRITE:
          FlushBuffer();
          FFile->Commit();
          FFile.reset();
          return 0;
        case ZIP_SOURCE_ROLLBACK_WRITE:
        case ZIP_SOURCE_REMOVE:
          FFile.reset();  // removes the temporary file
          return 0;
        case ZIP_SOURCE_FREE:
          return 0;
        case ZIP_SOURCE_ERROR:
          return zip_error_to_data(&FError, Data, Length);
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
  static constexpr size_t kBufferSize = TDeflatePool::kBufferSize;

  zip_int64_t Fail(int Code, int SystemCode = 0) {
    zip_error_set(&FError, Code, SystemCode);
    return -1;
  }
  void Append(const char* Bytes, size_t Count) {
    if (FBuffered + Count > kBufferSize) FlushBuffer();
    if (Count >= kBufferSize) {
      FFile->Write(Bytes, static_cast<int64_t>(Count));
      FBufferStart += static_cast<int64_t>(Count);
      return;
    }
    std::memcpy(FBuffer.get() + FBuffered, Bytes, Count);
    FBuffered += Count;
  }
  void FlushBuffer() {
    if (FBuffered == 0) return;
    FFile->Write(FBuffer.get(), static_cast<int64_t>(FBuffered));
    FBufferStart += static_cast<int64_t>(FBuffered);
    FBuffered = 0;
  }

  std::string FFileName;
  std::unique_ptr<TSafeFileStream> FFile;
  std::unique_ptr<char[]> FBuffer;
  int64_t FBufferStart = 0;  // the file offset of the buffer's first byte
  size_t FBuffered = 0;
  zip_error_t FError;
  std::exception_ptr FException;
};

zip_int64_t ArchiveTargetCallback(void* UserData, void* Data, zip_uint64_t Length, zip_source_cmd_t Command) {
  return static_cast<TArchiveTarget*>(UserData)->Command(Data, Length, Command);
}

}  // namespace

void TOdsArchive::AddEntry(const std::string& Name, const TOdsDeflateStream& Source) {
  FEntries.push_back({Name, &Source});
}

void TOdsArchive::Write() {
  // libzip writes through TArchiveTarget, which owns nothing of libzip's: it lives on this frame
  // until libzip is done with the source.
  TArchiveTarget target(FFileName);
  zip_error_t openError;
  zip_error_init(&openError);
  zip_source_t* output = zip_source_function_create(ArchiveTargetCallback, &target, &openError);
  zip_t* archive = output ? zip_open_from_source(output, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr;
  if (!archive) {
    if (output) zip_source_free(output);
    const std::string reason = ZipReason(&openError);
    zip_error_fini(&openError);
    throw EFCreateError("Cannot create file \"" + FFileName + "\". " + reason);
  }
  zip_error_fini(&openError);

  const auto fail = [&]() -> void {
    const std::string reason = ZipReason(zip_get_error(archive));
    zip_discard(archive);  // the temporary file is removed; the target stays as it was
    target.RethrowError();
    throw EWriteError("Stream write error on \"" + FFileName + "\": " + reason);
  };

  for (const TEntry& entry : FEntries) {
    auto* state = new TDeflatedSource;
    state->Stream = entry.Source;
    zip_error_init(&state->Error);
    zip_source_t* source = zip_source_function(archive, DeflatedSourceCallback, state);
    if (!source) {
      zip_error_fini(&state->Error);
      delete state;
      fail();
    }
    if (zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);  // frees state through ZIP_SOURCE_FREE
      fail();
    }
  }

  if (zip_close(archive) != 0) fail();
}
