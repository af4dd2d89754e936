#include "tabulon/odszip.h"

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

// ------------------------------------------------------------------ TOdsDeflateStream

struct TOdsDeflateStream::TZStream {
  z_stream Z{};
};

TOdsDeflateStream::TOdsDeflateStream(int Level, bool UseWorker)
    : FZ(std::make_unique<TZStream>()),
      FUseWorker(UseWorker && std::thread::hardware_concurrency() >= 2) {
  // Raw deflate (negative window bits): a ZIP entry carries no zlib header.
  const int rc = deflateInit2(&FZ->Z, std::clamp(Level, 0, 9), Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (rc == Z_MEM_ERROR) throw std::bad_alloc();
  if (rc != Z_OK) throw EStreamError("Cannot start deflate: zlib error " + std::to_string(rc));
}

TOdsDeflateStream::~TOdsDeflateStream() {
  StopWorker();
  deflateEnd(&FZ->Z);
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
    if (!FCurrent.Data) StartChunk();
    const size_t take = std::min(left, kChunkSize - FCurrent.Length);
    std::memcpy(FCurrent.Data.get() + FCurrent.Length, bytes, take);
    // The checksum is taken here rather than by the compressor: deflate is the slower half of a
    // save, and these bytes are in the cache now.
    FCrc = libdeflate_crc32(FCrc, bytes, take);
    FCurrent.Length += take;
    FTotalIn += take;
    bytes += take;
    left -= take;
    if (FCurrent.Length == kChunkSize) Dispatch(false);
  }
}

void TOdsDeflateStream::Finish() {
  if (FFinished) return;
  if (!FCurrent.Data) StartChunk();
  Dispatch(true);
  if (FWorker.joinable()) FWorker.join();
  RethrowWorkerError();
  FFinished = true;
  FCurrent = TChunk();
  FSpare.clear();
}

void TOdsDeflateStream::StartChunk() {
  FCurrent.Data = std::make_unique_for_overwrite<char[]>(kChunkSize);
  FCurrent.Length = 0;
  FCurrent.Last = false;
}

void TOdsDeflateStream::Dispatch(bool Last) {
  FCurrent.Last = Last;
  if (!FWorker.joinable() && FUseWorker && !Last) {
    try {
      FWorker = std::thread(&TOdsDeflateStream::WorkerLoop, this);
    } catch (const std::system_error&) {
      FUseWorker = false;  // no thread to be had: compress here
    }
  }
  if (!FWorker.joinable()) {
    Compress(FCurrent.Data.get(), FCurrent.Length, Last);
    FCurrent.Length = 0;
    return;
  }
  {
    std::unique_lock lock(FMutex);
    // Two chunks waiting is enough to keep the worker busy; more would only cost memory.
    FChanged.wait(lock, [this] { return FQueue.size() < 2 || FWorkerError || FWorkerDone; });
    if (!FWorkerError) {
      FQueue.push_back(std::move(FCurrent));
      if (!FSpare.empty()) {
        FCurrent.Data = std::move(FSpare.back());
        FSpare.pop_back();
      }
    }
  }
  FChanged.notify_all();
  RethrowWorkerError();
  FCurrent.Length = 0;
  FCurrent.Last = false;
  if (!FCurrent.Data && !Last) StartChunk();
}

void TOdsDeflateStream::WorkerLoop() {
  for (;;) {
    TChunk chunk;
    {
      std::unique_lock lock(FMutex);
      FChanged.wait(lock, [this] { return !FQueue.empty() || FStopWorker; });
      if (FStopWorker) return;
      chunk = std::move(FQueue.front());
      FQueue.pop_front();
    }
    FChanged.notify_all();
    try {
      Compress(chunk.Data.get(), chunk.Length, chunk.Last);
    } catch (...) {
      {
        std::lock_guard lock(FMutex);
        FWorkerError = std::current_exception();
      }
      FChanged.notify_all();
      return;
    }
    {
      std::lock_guard lock(FMutex);
      FSpare.push_back(std::move(chunk.Data));
      if (chunk.Last) FWorkerDone = true;
    }
    FChanged.notify_all();
    if (chunk.Last) return;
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

void TOdsDeflateStream::RethrowWorkerError() {
  std::exception_ptr error;
  {
    std::lock_guard lock(FMutex);
    error = FWorkerError;
  }
  if (error) std::rethrow_exception(error);
}

void TOdsDeflateStream::Compress(const char* Data, size_t Length, bool Last) {
  z_stream& z = FZ->Z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data));
  z.avail_in = static_cast<uInt>(Length);
  const int flush = Last ? Z_FINISH : Z_NO_FLUSH;
  for (;;) {
    if (FLastBlockUsed == kBlockSize) {
      FBlocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
      FLastBlockUsed = 0;
    }
    const size_t room = kBlockSize - FLastBlockUsed;
    z.next_out = reinterpret_cast<Bytef*>(FBlocks.back().get() + FLastBlockUsed);
    z.avail_out = static_cast<uInt>(room);
    const int rc = deflate(&z, flush);
    const size_t produced = room - z.avail_out;
    FLastBlockUsed += produced;
    FCompressedSize += produced;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw EWriteError("Stream write error: zlib deflate error " + std::to_string(rc));
    if (!Last && z.avail_in == 0 && z.avail_out != 0) break;
  }
}

uint64_t TOdsDeflateStream::ReadCompressed(uint64_t Offset, void* Buffer, uint64_t Count) const {
  if (Offset >= FCompressedSize) return 0;
  Count = std::min(Count, FCompressedSize - Offset);
  char* out = static_cast<char*>(Buffer);
  uint64_t done = 0;
  while (done < Count) {
    const uint64_t at = Offset + done;
    const size_t block = static_cast<size_t>(at / kBlockSize);
    const size_t within = static_cast<size_t>(at % kBlockSize);
    const size_t take = static_cast<size_t>(std::min<uint64_t>(Count - done, kBlockSize - within));
    std::memcpy(out + done, FBlocks[block].get() + within, take);
    done += take;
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

std::string ZipReasonOfCode(int Code) {
  zip_error_t error;
  zip_error_init_with_code(&error, Code);
  std::string reason = ZipReason(&error);
  zip_error_fini(&error);
  return reason;
}

}  // namespace

void TOdsArchive::AddEntry(const std::string& Name, const TOdsDeflateStream& Source) {
  FEntries.push_back({Name, &Source});
}

void TOdsArchive::Write() {
  int code = 0;
  // ZIP_TRUNCATE: an existing file is neither read nor changed here; zip_close replaces it.
  zip_t* archive = zip_open(FFileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) throw EFCreateError("Cannot create file \"" + FFileName + "\". " + ZipReasonOfCode(code));

  const auto fail = [&](auto Thrower) {
    zip_error_t* error = zip_get_error(archive);
    const int zipCode = zip_error_code_zip(error);
    const std::string reason = ZipReason(error);
    zip_discard(archive);  // removes libzip's temporary file, if any; the target stays as it was
    Thrower(zipCode, reason);
  };
  const auto throwAddError = [this](int, const std::string& reason) -> void {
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
      fail(throwAddError);
    }
    if (zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);  // frees state through ZIP_SOURCE_FREE
      fail(throwAddError);
    }
  }

  if (zip_close(archive) != 0) {
    fail([this](int zipCode, const std::string& reason) -> void {
      if (zipCode == ZIP_ER_TMPOPEN || zipCode == ZIP_ER_OPEN)
        throw EFCreateError("Cannot create file \"" + FFileName + "\". " + reason);
      throw EWriteError("Stream write error on \"" + FFileName + "\": " + reason);
    });
  }
}
