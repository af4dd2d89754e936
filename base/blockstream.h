// A write-only stream that passes what it is given on to a target stream in large blocks.
//
// Writers that hand on a few kilobytes at a time (the XML writer, libzip) or build a row at a
// time (CSV) would otherwise cost a system call per few kilobytes; with blocks of a megabyte a
// save of hundreds of megabytes takes hundreds of system calls rather than tens of thousands.
// Builders of pieces can also write straight into the block: Reserve room, fill it, Commit the
// end of what they wrote.
//
// Nothing reaches the target before a block is full or Flush is called: Flush before committing
// the target. Bytes still held when the stream is destroyed are dropped (the save failed anyway).
// Asking for the position answers without flushing; any other seek flushes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "base/streams.h"

class TBlockWriteStream : public TStream {
 public:
  static constexpr size_t kDefaultBlockSize = size_t{1} << 20;

  // A block of its own of BlockSize bytes. The stream starts at Target's current position.
  explicit TBlockWriteStream(TStream& Target, size_t BlockSize = kDefaultBlockSize);
  // The caller's block storage (kept for the next save), which must outlive the stream.
  TBlockWriteStream(TStream& Target, std::span<char> Block);

  // Write only: throws EReadError.
  int64_t Read(void* Buffer, int64_t Count) override;
  // Writes of a block or more go to the target at once, after what is held.
  void Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  // Room for Bound bytes at the end of the block, valid until the next call; Commit then takes the
  // bytes up to End. A Bound larger than the block sends what is held on and gets a larger block.
  char* Reserve(size_t Bound) {
    if (FBlock.size() - FLength < Bound) [[unlikely]]
      MakeRoom(Bound);
    return FBlock.data() + FLength;
  }
  void Commit(const char* End) { FLength = static_cast<size_t>(End - FBlock.data()); }

  // Writes what is held to the target.
  void Flush();

 private:
  void MakeRoom(size_t Bound);

  TStream& FTarget;
  std::unique_ptr<char[]> FOwnBlock;  // the block when the stream owns it; not zeroed first
  std::span<char> FBlock;
  size_t FLength = 0;       // bytes held in FBlock
  int64_t FTargetPosition;  // where the first held byte goes in the target
};
