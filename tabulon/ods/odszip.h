// The ZIP side of the .ods package: an in-memory stream that deflates what is written to it, and
// an archive writer that stores such streams as entries of a new file.
//
// A report sheet makes content.xml a few hundred megabytes of very repetitive XML that deflates
// to a few percent of that. Holding it uncompressed would cost more in first-touch page faults
// than producing it, so the package documents are deflated while they are written, in chunks,
// and only the compressed bytes stay in memory. The archive writer hands them to libzip as
// already-deflated data, so libzip only copies them into the file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/streams.h"
#include "tabulon/core/datetime.h"

// igzip's (ISA-L's) level for the package entries, chosen from measurements of a report sheet of
// 15 x 100,020 cells (239 MB of content.xml) on the target machines, one thread each:
//   igzip level 1: ~50 ms, 7.14 MB; levels 0 / 2: as fast, 9.74 / 7.12 MB; level 3: 9x the time
//   zlib level 3: ~490 ms, 7.50 MB; level 1 no faster; libdeflate level 1: ~320 ms, 7.26 MB
// igzip's fast levels deflate this very repetitive XML about ten times as fast as zlib and still
// to a smaller file, so the compression no longer outweighs writing the XML.
constexpr int kOdsDeflateLevel = 1;

// A write-only stream that keeps the raw deflate form (no zlib or gzip header) of the bytes
// written to it, with their CRC-32 and count. Bytes are collected in chunks of 1 MB, and each
// chunk is deflated on its own, primed with the 32 KB before it and ended on a byte boundary
// (a sync flush), so that the pieces join into one deflate stream and can be compressed on two
// cores at once: a worker thread compresses chunks while the writer goes on producing, and the
// writer compresses the oldest waiting chunk itself whenever the worker falls behind. Finish()
// ends the data; the compressed form can be read only after it.
class TOdsDeflateStream : public TStream {
 public:
  // Level: igzip's 0 (fastest, static codes) to 3 (smallest). UseWorker false keeps everything
  // on the caller's thread.
  explicit TOdsDeflateStream(int Level = kOdsDeflateLevel, bool UseWorker = true);
  ~TOdsDeflateStream() override;

  // Reading back is not supported: throws EReadError.
  int64_t Read(void* Buffer, int64_t Count) override;
  // Appends Count bytes. Throws EWriteError after Finish() and rethrows a failure of the
  // compressor.
  void Write(const void* Buffer, int64_t Count) override;
  // Only reports the position (the count of bytes written): any move throws EStreamError.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FTotalIn); }

  // Compresses what is left and ends the deflate data. Further calls do nothing.
  void Finish();

  // Valid after Finish().
  uint64_t UncompressedSize() const { return FTotalIn; }
  uint32_t Crc32() const { return FCrc; }
  uint64_t CompressedSize() const { return FCompressedSize; }
  // Copies up to Count compressed bytes from Offset into Buffer; returns the count copied.
  uint64_t ReadCompressed(uint64_t Offset, void* Buffer, uint64_t Count) const;

  // One compressor per compressing thread; kept for later streams once a stream is done (see
  // TDeflatePool in odszip.cpp).
  class TCompressor;

 private:
  static constexpr size_t kChunkSize = size_t{1} << 20;
  static constexpr size_t kWindow = size_t{1} << 15;  // deflate's window: the priming dictionary

  // kWindow bytes of room for the end of the previous chunk, then up to kChunkSize new bytes.
  struct TChunk {
    std::unique_ptr<char[]> Buffer;
    size_t Dictionary = 0;  // bytes of the previous chunk right before the data
    size_t Length = 0;      // new bytes
    size_t Index = 0;       // the chunk's place in the stream
    bool Last = false;
    char* Data() const { return Buffer.get() + kWindow; }
  };

  // A fresh chunk whose dictionary is the end of Previous (none for the first chunk).
  TChunk NewChunk(const TChunk* Previous);
  // Queues the current chunk for the worker (compressing waiting chunks here while the worker
  // is behind), or compresses it here without a worker.
  void Dispatch(bool Last);
  // Deflates one chunk, stores its piece of the output and its checksum and keeps its buffer for
  // a later chunk; a Queued chunk also counts as done. Any thread; pieces are independent.
  void CompressChunk(TCompressor& Compressor, TChunk& Chunk, bool Queued);
  // Compresses queued chunks on the caller's thread while more than Keep are waiting.
  void HelpWhileQueued(size_t Keep);
  // Hands the compressor and the chunk buffers on for later streams.
  void ReturnToPool();
  void WorkerLoop();
  void StopWorker();
  void RethrowError();

  int FLevel;
  bool FUseWorker;
  bool FFinished = false;
  uint64_t FTotalIn = 0;
  uint32_t FCrc = 0;
  size_t FNextIndex = 0;
  TChunk FCurrent;  // being filled by Write
  std::unique_ptr<TCompressor> FOwnCompressor;

  // One piece of deflate data per chunk, in stream order; after Finish, FPieceEnds[i] is the
  // offset where piece i ends.
  std::vector<std::string> FPieces;
  std::vector<uint64_t> FPieceEnds;
  // The CRC-32 and length of each chunk's bytes, joined into FCrc by Finish.
  std::vector<std::pair<uint32_t, size_t>> FPieceChecksums;
  uint64_t FCompressedSize = 0;

  // Shared with the worker under FMutex: the waiting chunks, spare buffers, the count of chunks
  // handed over but not yet compressed, and the first error.
  std::thread FWorker;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TChunk> FQueue;
  std::vector<std::unique_ptr<char[]>> FSpare;
  size_t FPending = 0;
  bool FStopWorker = false;
  std::exception_ptr FError;
};

// A ZIP entry's modification time as the archive stores it (MS-DOS form, local time, two-second
// steps): Time is hour << 11 | minute << 5 | second / 2, Date is (year - 1980) << 9 | month << 5 |
// day. A value before 1980 gives 1980-01-01 00:00:00 and one after 2107 gives 2107-12-31 23:59:58,
// the ends of what the form holds.
struct TZipDosTime {
  uint16_t Time = 0;
  uint16_t Date = 0;
  bool operator==(const TZipDosTime&) const = default;
};
TZipDosTime ZipDosTime(TDateTime Value);

// Writes a ZIP archive of already deflated entries. Nothing touches the file system before
// Write(): libzip then lays out the archive into a TSafeFileStream (a temporary file beside the
// target, renamed over it when complete, in large writes), so a failure leaves an existing file
// exactly as it was.
class TOdsArchive {
 public:
  // Modified: the time every entry carries as its modification time (ZipDosTime).
  TOdsArchive(std::string FileName, TDateTime Modified)
      : FFileName(std::move(FileName)), FModified(ZipDosTime(Modified)) {}

  const std::string& FileName() const { return FFileName; }
  // Adds an entry; entries are stored in the order added. Source must be finished and must live
  // until Write() returns.
  void AddEntry(const std::string& Name, const TOdsDeflateStream& Source);
  // Creates or replaces the file. Throws EFCreateError when the file cannot be created and
  // EWriteError when writing or replacing it fails; the message names the file and the reason.
  void Write();

 private:
  struct TEntry {
    std::string Name;
    const TOdsDeflateStream* Source;
  };
  std::string FFileName;
  TZipDosTime FModified;
  std::vector<TEntry> FEntries;
};
