/*
 * Collects writes in one heap block, handing them to the target when the next write would not fit,
 * on Flush, or before a Seek.
 */
#include "export/blockstream.h"

#include <cstring>

TBlockWriteStream::TBlockWriteStream(TStream& Target, size_t BlockSize)
    : FTarget(Target), FBlock(std::make_unique_for_overwrite<char[]>(BlockSize)), FSize(BlockSize) {}

int64_t TBlockWriteStream::Read(void*, int64_t) { return 0; }

void TBlockWriteStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return;
  const auto count = static_cast<size_t>(Count);
  // Flushing first keeps the bytes in order; afterwards the block is empty, so any write smaller
  // than the block fits.
  if (FSize - FLength < count) Flush();
  if (count >= FSize) {
    FTarget.Write(Buffer, Count);
    return;
  }
  std::memcpy(FBlock.get() + FLength, Buffer, count);
  FLength += count;
}

int64_t TBlockWriteStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  Flush();
  return FTarget.Seek(Offset, Origin);
}

void TBlockWriteStream::Flush() {
  if (FLength == 0) return;
  FTarget.Write(FBlock.get(), static_cast<int64_t>(FLength));
  FLength = 0;
}

void TBlockWriteStream::MakeRoom(size_t Bound) {
  Flush();
  if (FSize >= Bound) return;
  // The held bytes were just flushed, so the new block starts empty and nothing is lost.
  FBlock = std::make_unique_for_overwrite<char[]>(Bound);
  FSize = Bound;
}
