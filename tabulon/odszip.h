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
#include <vector>

#include "tabulon/streams.h"

// zlib's level for the package entries, chosen from measurements of a report sheet of
// 15 x 100,020 cells (240 MB of content.xml) on the target machines:
//   levels 1, 2, 3: ~610 MB/s each, 8.94 / 8.83 / 8.59 MB
//   level 4: ~1.5 times the time of level 3 for 7.30 MB; level 6: ~2.1 times for 5.69 MB
// Levels 1 to 3 share zlib's fast match finder and cost the same, and 3 gives the smallest file
// of them. Deflate runs beside the production of the XML and takes about as long, so any higher
// level would make it the slow half of a save: 15-35 % less file for 50-110 % more time.
constexpr int kOdsDeflateLevel = 3;

// A write-only stream that keeps the raw deflate form (no zlib or gzip header) of the bytes
// written to it, with their CRC-32 and count. Bytes are collected in chunks; a full chunk is
// compressed by a worker thread (when the machine has a second core) while the writer goes on,
// so producing a large document and deflating it overlap. Finish() ends the data; the
// compressed form can be read only after it.
class TOdsDeflateStream : public TStream {
 public:
  // Level: zlib's 1 (fastest) to 9; 0 stores. UseWorker false keeps everything on the caller's
  // thread.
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
  bool Finished() const { return FFinished; }

  // Valid after Finish().
  uint64_t UncompressedSize() const { return FTotalIn; }
  uint32_t Crc32() const { return FCrc; }
  uint64_t CompressedSize() const { return FCompressedSize; }
  // Copies up to Count compressed bytes from Offset into Buffer; returns the count copied.
  uint64_t ReadCompressed(uint64_t Offset, void* Buffer, uint64_t Count) const;

 private:
  struct TChunk {
    std::unique_ptr<char[]> Data;
    size_t Length = 0;
    bool Last = false;
  };

  void StartChunk();
  // Hands the current chunk to the worker, or compresses it here.
  void Dispatch(bool Last);
  // Compresses one chunk into the output blocks (worker or caller thread, never both).
  void Compress(const char* Data, size_t Length, bool Last);
  void WorkerLoop();
  void StopWorker();
  void RethrowWorkerError();

  static constexpr size_t kChunkSize = size_t{1} << 20;
  static constexpr size_t kBlockSize = size_t{1} << 20;

  struct TZStream;
  std::unique_ptr<TZStream> FZ;
  bool FUseWorker;
  bool FFinished = false;
  uint64_t FTotalIn = 0;
  uint32_t FCrc = 0;

  TChunk FCurrent;  // being filled by Write

  // Compressed output: full blocks of kBlockSize, the last one FLastBlockUsed bytes long.
  std::vector<std::unique_ptr<char[]>> FBlocks;
  size_t FLastBlockUsed = kBlockSize;
  uint64_t FCompressedSize = 0;

  // Worker hand-off; FQueue and FSpare hold at most a few chunks, so memory stays bounded when
  // the writer runs ahead of the compressor.
  std::thread FWorker;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TChunk> FQueue;
  std::vector<std::unique_ptr<char[]>> FSpare;
  bool FWorkerDone = false;
  bool FStopWorker = false;
  std::exception_ptr FWorkerError;
};

// Writes a ZIP archive of already deflated entries. Nothing touches the file system before
// Write(): libzip then writes a temporary file beside the target and renames it over the target
// when complete, so a failure leaves an existing file exactly as it was.
class TOdsArchive {
 public:
  explicit TOdsArchive(std::string FileName) : FFileName(std::move(FileName)) {}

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
  std::vector<TEntry> FEntries;
};
