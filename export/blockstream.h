// A write-only stream that passes what it is given on to a target stream in large blocks.
//
// Outputs made of many small pieces (the XML writer hands on every 4 KB, a CSV writes a row at a
// time) would otherwise cost a system call per few kilobytes: with blocks of a megabyte a large
// file takes a few calls per megabyte. Builders of pieces can also write straight into the block:
// Reserve room, fill it, Commit the end of what they wrote.
//
// Nothing reaches the target before a block is full or Flush is called: Flush before committing
// the target. Bytes still held when the stream is destroyed are dropped (the save failed anyway).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/streams.h"

class TBlockWriteStream : public TStream {
 public:
  static constexpr size_t kDefaultBlockSize = size_t{1} << 20;

  explicit TBlockWriteStream(TStream& Target, size_t BlockSize = kDefaultBlockSize);

  // Write only: reads return 0 bytes.
  int64_t Read(void* Buffer, int64_t Count) override;
  // Writes of a block or more go to the target at once, after what is held.
  void Write(const void* Buffer, int64_t Count) override;
  // Flushes, then moves the target's position.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  // Room for Bound bytes at the end of the block, valid until the next call; Commit then takes the
  // bytes up to End.
  char* Reserve(size_t Bound) {
    if (FSize - FLength < Bound) [[unlikely]]
      MakeRoom(Bound);
    return FBlock.get() + FLength;
  }
  void Commit(const char* End) { FLength = static_cast<size_t>(End - FBlock.get()); }

  // Writes what is held to the target.
  void Flush();

 private:
  void MakeRoom(size_t Bound);

  TStream& FTarget;
  std::unique_ptr<char[]> FBlock;  // FSize bytes, not zeroed first; FLength of them are held
  size_t FSize;
  size_t FLength = 0;
};
