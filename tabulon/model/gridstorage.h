// Storage of a sheet's grid: a growable array whose elements never move, kept in segments that are
// allocated as it grows and released as it shrinks, the large ones mapped so that the kernel can
// back them with huge pages.
//
// Faulting in fresh memory page by page is what makes growing a large grid slow, not constructing
// the cells: a column of a million cells is some 50 MB. The large segments are therefore 2 MiB
// blocks aligned to their size, one huge page each where the kernel grants it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace tabulon_detail {

// Size and alignment of a large segment: one huge page on x86-64 and arm64 Linux.
constexpr size_t kLargeSegmentBytes = size_t{2} << 20;

// A call that gives the kernel advice about a range of memory, in the form of madvise(2); it
// returns 0 when the advice is taken. nullptr stands for the system's own. Tests pass one that
// refuses, as a kernel without transparent huge pages does.
using TPageAdvice = int (*)(void* Address, size_t Length, int Advice);

// A zero-filled block of kLargeSegmentBytes aligned to its size. With HugePages the kernel is
// asked to back it with one huge page; where it refuses, the block is backed by ordinary pages and
// works the same. Throws std::bad_alloc when no memory can be had.
void* AllocateLargeSegment(bool HugePages, TPageAdvice Advise = nullptr);
// Faults in the first Bytes of a segment in one call instead of one trap per 4 KiB page. A
// kernel without that call leaves the pages to fault in as they are touched.
void PrefaultLargeSegment(void* Segment, size_t Bytes, TPageAdvice Advise = nullptr);
// Gives a segment of AllocateLargeSegment back to the system.
void FreeLargeSegment(void* Segment);

// A growable array whose elements never move. The first segments are small and double in size
// (16, 16, 32, ... 4096 elements), so a short array costs little; from element 8192 on every
// segment is a large one, as many elements as fit into kLargeSegmentBytes.
//
// Growing constructs the new elements in place through a caller's function; shrinking destroys
// them, last first, and releases every segment left empty at once, so a shrunk array holds no
// memory beyond the segments its elements use.
template <class T>
class TSegmentedArray {
 public:
  TSegmentedArray() = default;
  TSegmentedArray(const TSegmentedArray&) = delete;
  TSegmentedArray& operator=(const TSegmentedArray&) = delete;
  ~TSegmentedArray() { Shrink(0); }

  size_t Size() const { return FSize; }

  // The element at Index < Size().
  T& operator[](size_t Index) const {
    const TPosition pos = Locate(Index);
    return FSegments[pos.Segment][pos.Offset];
  }

  // Appends elements made by Make(void* Place) -> T* until the array holds NewSize. If Make or
  // an allocation throws, the elements made so far stay in the array.
  template <class TMake>
  void Grow(size_t NewSize, TMake&& Make) {
    while (FSize < NewSize) {
      const TPosition pos = Locate(FSize);
      if (pos.Segment == FSegments.size()) {
        FSegments.reserve(FSegments.size() + 1);
        FSegments.push_back(AllocateSegment(pos.Segment, std::min(SegmentCapacity(pos.Segment), NewSize - FSize)));
      }
      T* segment = FSegments[pos.Segment];
      const size_t end = std::min(SegmentCapacity(pos.Segment), pos.Offset + (NewSize - FSize));
      for (size_t offset = pos.Offset; offset < end; ++offset) {
        Make(static_cast<void*>(segment + offset));
        ++FSize;
      }
    }
  }

  // Destroys the elements from NewSize on, last first, and releases the segments left empty.
  void Shrink(size_t NewSize) {
    while (FSize > NewSize) {
      --FSize;
      std::destroy_at(&(*this)[FSize]);
    }
    const size_t keep = FSize == 0 ? 0 : Locate(FSize - 1).Segment + 1;
    while (FSegments.size() > keep) {
      FreeSegment(FSegments.size() - 1, FSegments.back());
      FSegments.pop_back();
    }
  }

 private:
  static constexpr unsigned kFirstBits = 4;               // the first segment holds 16
  static constexpr size_t kSmallSegments = 10;            // 16, 16, 32, ..., 4096
  static constexpr size_t kSmallEnd = size_t{1} << (kFirstBits + kSmallSegments - 1);  // 8192
  static constexpr size_t kLargeCapacity = kLargeSegmentBytes / sizeof(T);
  static_assert(alignof(T) <= alignof(std::max_align_t));
  static_assert(kLargeCapacity >= 1);

  struct TPosition {
    size_t Segment;
    size_t Offset;
  };

  static TPosition Locate(size_t Index) {
    if (Index < kSmallEnd) {
      const unsigned width = static_cast<unsigned>(std::bit_width(Index));
      if (width <= kFirstBits) return {0, Index};
      return {width - kFirstBits, Index ^ (size_t{1} << (width - 1))};
    }
    const size_t beyond = Index - kSmallEnd;
    return {kSmallSegments + beyond / kLargeCapacity, beyond % kLargeCapacity};
  }

  static size_t SegmentCapacity(size_t Segment) {
    if (Segment >= kSmallSegments) return kLargeCapacity;
    return Segment == 0 ? size_t{1} << kFirstBits : size_t{1} << (kFirstBits + Segment - 1);
  }

  // Used: how many elements the growth that asks for the segment puts into it.
  static T* AllocateSegment(size_t Segment, size_t Used) {
    if (Segment < kSmallSegments)
      return static_cast<T*>(::operator new(SegmentCapacity(Segment) * sizeof(T)));
    // Huge pages only for a segment that is filled at once: a huge page is resident as a whole
    // from its first touch, so the last, partly used segment of every column would otherwise
    // cost up to 2 MiB of memory no cell uses. That one gets small pages, the used ones at once.
    const bool filled = Used == SegmentCapacity(Segment);
    void* memory = AllocateLargeSegment(filled);
    if (!filled) PrefaultLargeSegment(memory, Used * sizeof(T));
    return static_cast<T*>(memory);
  }

  static void FreeSegment(size_t Segment, T* Memory) {
    if (Segment < kSmallSegments)
      ::operator delete(static_cast<void*>(Memory));
    else
      FreeLargeSegment(Memory);
  }

  std::vector<T*> FSegments;
  size_t FSize = 0;
};

}  // namespace tabulon_detail
