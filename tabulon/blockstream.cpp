/*
 * Buffers writes in a caller-owned block and passes whole blocks to the target. FTargetPosition
 * marks where the first buffered byte will land, so the current position is FTargetPosition plus
 * FUsed without asking the target.
 */
#include "tabulon/blockstream.h"

#include <cstring>

TBlockWriteStream::TBlockWriteStream(TStream& Target, std::span<char> Buffer)
    : FTarget(Target), FBuffer(Buffer), FTargetPosition(Target.Position()) {}

int64_t TBlockWriteStream::Read(void*, int64_t) {
  throw EReadError("Stream read error: a block write stream cannot be read");
}

void TBlockWriteStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return;
  const auto count = static_cast<size_t>(Count);
  // Flushing before a direct write keeps the bytes in order. Example: with a 64 KiB buffer holding
  // 10 KiB, a 60 KiB write flushes the 10 KiB, then is copied into the buffer.
  if (FUsed + count > FBuffer.size()) Flush();
  if (count >= FBuffer.size()) {
    FTarget.Write(Buffer, Count);
    FTargetPosition += Count;
    return;
  }
  std::memcpy(FBuffer.data() + FUsed, Buffer, count);
  FUsed += count;
}

int64_t TBlockWriteStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Origin == TSeekOrigin::soCurrent && Offset == 0) return FTargetPosition + static_cast<int64_t>(FUsed);
  Flush();
  FTargetPosition = FTarget.Seek(Offset, Origin);
  return FTargetPosition;
}

void TBlockWriteStream::Flush() {
  if (FUsed == 0) return;
  FTarget.Write(FBuffer.data(), static_cast<int64_t>(FUsed));
  FTargetPosition += static_cast<int64_t>(FUsed);
  FUsed = 0;
}
