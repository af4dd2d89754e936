#include "tabulon/model/gridstorage.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tabulon_detail {

namespace {

#if defined(__linux__)
int SystemAdvice(void* Address, size_t Length, int Advice) { return madvise(Address, Length, Advice); }
#endif

}  // namespace

void* AllocateLargeSegment(bool HugePages, TPageAdvice Advise) {
#if defined(__linux__)
  // Twice the size, then the unaligned head and tail go back: what stays is aligned to its size,
  // as a huge page must be.
  const size_t span = 2 * kLargeSegmentBytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kLargeSegmentBytes - 1) & ~(kLargeSegmentBytes - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t tail = aligned + kLargeSegmentBytes;
  if (start + span > tail) munmap(reinterpret_cast<void*>(tail), start + span - tail);
  // Advice only: a refusal leaves ordinary pages, which serve as well.
  if (HugePages) (Advise ? Advise : SystemAdvice)(reinterpret_cast<void*>(aligned), kLargeSegmentBytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
#else
  (void)HugePages;
  (void)Advise;
  void* memory = ::operator new(kLargeSegmentBytes, std::align_val_t{kLargeSegmentBytes});
  return std::memset(memory, 0, kLargeSegmentBytes);
#endif
}

void PrefaultLargeSegment(void* Segment, size_t Bytes, TPageAdvice Advise) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr size_t kPage = 4096;
  const size_t length = std::min(kLargeSegmentBytes, (Bytes + kPage - 1) / kPage * kPage);
  // A kernel before 5.14 refuses the call; the pages then fault in as they are touched.
  if (length > 0) (Advise ? Advise : SystemAdvice)(Segment, length, MADV_POPULATE_WRITE);
#else
  (void)Segment;
  (void)Bytes;
  (void)Advise;
#endif
}

void FreeLargeSegment(void* Segment) {
#if defined(__linux__)
  munmap(Segment, kLargeSegmentBytes);
#else
  ::operator delete(Segment, std::align_val_t{kLargeSegmentBytes});
#endif
}

}  // namespace tabulon_detail
