// A stream that passes what is written to it on to another stream in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/streams.h"

// Collects the bytes written to it in a block buffer and passes each full block on to Target in
// one write, so that a writer that writes a few kilobytes at a time (the XML writer, libzip)
// reaches a file in a few large writes: a save of hundreds of megabytes then costs hundreds of
// system calls rather than tens of thousands. A write at least as long as the buffer goes to
// Target directly. Flush() passes on what is collected; call it before the target is committed.
// Bytes not flushed when the stream dies are dropped (the save failed anyway). Seeking flushes
// first; asking for the position does not. Write only: reading throws EReadError.
class TBlockWriteStream : public TStream {
 public:
  // Buffer is the block storage; it must outlive the stream. The stream starts at Target's
  // current position.
  TBlockWriteStream(TStream& Target, std::span<char> Buffer);

  int64_t Read(void* Buffer, int64_t Count) override;
  void Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void Flush();

 private:
  TStream& FTarget;
  std::span<char> FBuffer;
  size_t FUsed = 0;
  int64_t FTargetPosition;  // where the first collected byte goes in Target
};
