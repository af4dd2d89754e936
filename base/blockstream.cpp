/*
 * Buffers writes for a target stream. Write, Reserve and Commit fill FBlock, while Flush and
 * MakeRoom hand it on. FTargetPosition counts where the held bytes will land, so Seek can answer a
 * position query without touching the target.
 */
#include "base/blockstream.h"

#include <cstring>

TBlockWriteStream::TBlockWriteStream(TStream& Target, size_t BlockSize)
    : FTarget(Target),
      FOwnBlock(std::make_unique_for_overwrite<char[]>(BlockSize)),
      FBlock(FOwnBlock.get(), BlockSize),
      FTargetPosition(Target.Position()) {}

TBlockWriteStream::TBlockWriteStream(TStream& Target, std::span<char> Block)
    : FTarget(Target), FBlock(Block), FTargetPosition(Target.Position()) {}

int64_t TBlockWriteStream::Read(void*, int64_t) {
  throw EReadError("Stream read error: a block write stream cannot be read");
}

void TBlockWriteStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return;
  const auto count = static_cast<size_t>(Count);
  // Held bytes go first so the target gets everything in order; a piece at least a block long then
  // bypasses the emptied block.
  if (FBlock.size() - FLength < count) Flush();
  if (count >= FBlock.size()) {
    FTarget.Write(Buffer, Count);
    FTargetPosition += Count;
    return;
  }
  std::memcpy(FBlock.data() + FLength, Buffer, count);
  FLength += count;
}

int64_t TBlockWriteStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // A position query adds the held bytes to FTargetPosition; any other seek flushes first, or the
  // held bytes would land at the new place.
  if (Origin == TSeekOrigin::soCurrent && Offset == 0) return FTargetPosition + static_cast<int64_t>(FLength);
  Flush();
  FTargetPosition = FTarget.Seek(Offset, Origin);
  return FTargetPosition;
}

void TBlockWriteStream::Flush() {
  if (FLength == 0) return;
  FTarget.Write(FBlock.data(), static_cast<int64_t>(FLength));
  FTargetPosition += static_cast<int64_t>(FLength);
  FLength = 0;
}

void TBlockWriteStream::MakeRoom(size_t Bound) {
  Flush();
  if (FBlock.size() >= Bound) return;
  FOwnBlock = std::make_unique_for_overwrite<char[]>(Bound);
  FBlock = std::span<char>(FOwnBlock.get(), Bound);
}
