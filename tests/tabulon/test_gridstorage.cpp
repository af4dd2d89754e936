#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "tabulon/model/gridstorage.h"

using tabulon_detail::AllocateLargeSegment;
using tabulon_detail::FreeLargeSegment;
using tabulon_detail::kLargeSegmentBytes;
using tabulon_detail::PrefaultLargeSegment;
using tabulon_detail::TPageAdvice;
using tabulon_detail::TSegmentedArray;

namespace {

// Whether the page at Address belongs to the process: mincore fails with ENOMEM where nothing is
// mapped.
bool IsMapped(const void* Address) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(Address) & ~(page - 1);
  unsigned char resident = 0;
  return mincore(reinterpret_cast<void*>(start), page, &resident) == 0;
}

bool IsZeroFilled(const void* Memory, size_t Bytes) {
  const auto* bytes = static_cast<const unsigned char*>(Memory);
  for (size_t i = 0; i < Bytes; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

struct TAdviceCall {
  void* Address;
  size_t Length;
  int Advice;
};
std::vector<TAdviceCall> gAdviceCalls;

// The kernel's advice call as a test sees it: recorded and taken, or recorded and refused as by a
// kernel without transparent huge pages (or, for prefaulting, one older than 5.14).
int TakeAdvice(void* Address, size_t Length, int Advice) {
  gAdviceCalls.push_back({Address, Length, Advice});
  return 0;
}
int RefuseAdvice(void* Address, size_t Length, int Advice) {
  gAdviceCalls.push_back({Address, Length, Advice});
  errno = EINVAL;
  return -1;
}

}  // namespace

TEST(LargeSegment, AlignedZeroFilledWritableAndGivenBack) {
  const struct {
    bool HugePages;
    TPageAdvice Advise;
  } kinds[] = {{true, nullptr}, {false, nullptr}, {true, RefuseAdvice}};
  for (const auto& kind : kinds) {
    gAdviceCalls.clear();
    void* segment = AllocateLargeSegment(kind.HugePages, kind.Advise);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(segment) % kLargeSegmentBytes, 0u);
    EXPECT_TRUE(IsZeroFilled(segment, kLargeSegmentBytes));
    // Every byte is usable, whatever the kernel made of the advice.
    std::memset(segment, 0x5A, kLargeSegmentBytes);
    EXPECT_EQ(static_cast<unsigned char*>(segment)[kLargeSegmentBytes - 1], 0x5A);
    FreeLargeSegment(segment);
    EXPECT_FALSE(IsMapped(segment));
    EXPECT_FALSE(IsMapped(static_cast<char*>(segment) + kLargeSegmentBytes - 1));
  }
  // A segment mapped where a dirty one was given back is zero-filled again.
  void* first = AllocateLargeSegment(false);
  std::memset(first, 0xFF, kLargeSegmentBytes);
  FreeLargeSegment(first);
  void* second = AllocateLargeSegment(false);
  EXPECT_TRUE(IsZeroFilled(second, kLargeSegmentBytes));
  FreeLargeSegment(second);
}

TEST(LargeSegment, HugePagesAndPrefaultingAreAdviceOnly) {
  gAdviceCalls.clear();
  void* huge = AllocateLargeSegment(true, TakeAdvice);
  ASSERT_EQ(gAdviceCalls.size(), 1u);
  EXPECT_EQ(gAdviceCalls[0].Address, huge);
  EXPECT_EQ(gAdviceCalls[0].Length, kLargeSegmentBytes);
  EXPECT_EQ(gAdviceCalls[0].Advice, MADV_HUGEPAGE);
  FreeLargeSegment(huge);

  gAdviceCalls.clear();
  void* small = AllocateLargeSegment(false, TakeAdvice);
  EXPECT_TRUE(gAdviceCalls.empty()) << "ordinary pages need no advice";

  // Prefaulting covers whole pages of the part in use, never more than the segment.
  PrefaultLargeSegment(small, 5000, TakeAdvice);
  PrefaultLargeSegment(small, 3 * kLargeSegmentBytes, TakeAdvice);
  ASSERT_EQ(gAdviceCalls.size(), 2u);
  EXPECT_EQ(gAdviceCalls[0].Length, 8192u);
  EXPECT_EQ(gAdviceCalls[0].Advice, MADV_POPULATE_WRITE);
  EXPECT_EQ(gAdviceCalls[1].Length, kLargeSegmentBytes);

  // Refused, the pages fault in as they are touched.
  PrefaultLargeSegment(small, kLargeSegmentBytes, RefuseAdvice);
  std::memset(small, 1, kLargeSegmentBytes);
  FreeLargeSegment(small);
}

namespace {

// An element that counts the live ones and knows the value it was made with. 48 bytes, as a cell.
struct TCounted {
  static inline int Live = 0;
  explicit TCounted(size_t AValue) : Value(AValue) { ++Live; }
  ~TCounted() { --Live; }
  TCounted(const TCounted&) = delete;
  TCounted& operator=(const TCounted&) = delete;

  size_t Value;
  char Payload[40] = {};
};

void GrowNumbered(TSegmentedArray<TCounted>& Array, size_t Size) {
  Array.Grow(Size, [](void* Place) { return new (Place) TCounted(0); });
}

constexpr size_t kSmallEnd = 8192;  // elements in the small segments
constexpr size_t kLargeCapacity = kLargeSegmentBytes / sizeof(TCounted);

}  // namespace

TEST(SegmentedArray, ElementsKeepTheirAddressesAsTheArrayGrows) {
  const size_t probes[] = {0, 15, 16, 31, 32, 4095, 4096, kSmallEnd - 1, kSmallEnd,
                           kSmallEnd + kLargeCapacity - 1, kSmallEnd + kLargeCapacity};
  {
    TSegmentedArray<TCounted> array;
    size_t size = 0;
    std::vector<TCounted*> seen;
    for (const size_t probe : probes) {
      const size_t grown = probe + 1;
      GrowNumbered(array, grown);
      EXPECT_EQ(array.Size(), grown);
      array[probe].Value = probe;
      seen.push_back(&array[probe]);
      size = grown;
    }
    // Grown to well past the last probe: nothing moved, every element is distinct and made once.
    GrowNumbered(array, size + 3 * kLargeCapacity);
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(&array[probes[i]], seen[i]);
      EXPECT_EQ(array[probes[i]].Value, probes[i]);
    }
    EXPECT_EQ(&array[kSmallEnd] + 1, &array[kSmallEnd + 1]);
    EXPECT_EQ(TCounted::Live, static_cast<int>(array.Size()));
  }
  EXPECT_EQ(TCounted::Live, 0) << "the destructor destroys every element";
}

TEST(SegmentedArray, ShrinkingDestroysTheTailAndGivesEmptySegmentsBack) {
  TSegmentedArray<TCounted> array;
  GrowNumbered(array, kSmallEnd + 2 * kLargeCapacity);
  const TCounted* firstLarge = &array[kSmallEnd];
  const TCounted* secondLarge = &array[kSmallEnd + kLargeCapacity];
  array[kSmallEnd].Value = 7;

  array.Shrink(kSmallEnd + 1);
  EXPECT_EQ(array.Size(), kSmallEnd + 1);
  EXPECT_EQ(TCounted::Live, static_cast<int>(kSmallEnd + 1));
  EXPECT_FALSE(IsMapped(secondLarge)) << "an emptied large segment is unmapped at once";
  EXPECT_TRUE(IsMapped(firstLarge));
  EXPECT_EQ(array[kSmallEnd].Value, 7u);

  // Grown again, the array holds new elements where the old ones were.
  array.Grow(kSmallEnd + kLargeCapacity + 1, [](void* Place) { return new (Place) TCounted(1); });
  EXPECT_EQ(array[kSmallEnd].Value, 7u);
  EXPECT_EQ(array[kSmallEnd + 1].Value, 1u);
  EXPECT_EQ(array[kSmallEnd + kLargeCapacity].Value, 1u);

  array.Shrink(0);
  EXPECT_EQ(array.Size(), 0u);
  EXPECT_EQ(TCounted::Live, 0);
  EXPECT_FALSE(IsMapped(firstLarge));
  // Shrinking to a size above the current one changes nothing.
  array.Shrink(10);
  EXPECT_EQ(array.Size(), 0u);
}

TEST(SegmentedArray, AFailedGrowthKeepsTheElementsMadeBeforeIt) {
  TSegmentedArray<TCounted> array;
  size_t made = 0;
  auto failAt = [&made](size_t Limit) {
    return [&made, Limit](void* Place) {
      if (made == Limit) throw std::runtime_error("no more");
      return new (Place) TCounted(made++);
    };
  };
  EXPECT_THROW(array.Grow(kSmallEnd + 100, failAt(kSmallEnd + 10)), std::runtime_error);
  EXPECT_EQ(array.Size(), kSmallEnd + 10);
  EXPECT_EQ(TCounted::Live, static_cast<int>(kSmallEnd + 10));
  EXPECT_EQ(array[kSmallEnd + 9].Value, kSmallEnd + 9);
  array.Grow(kSmallEnd + 100, failAt(SIZE_MAX));
  EXPECT_EQ(array.Size(), kSmallEnd + 100);
  EXPECT_EQ(array[kSmallEnd + 99].Value, kSmallEnd + 99);
  array.Shrink(0);
  EXPECT_EQ(TCounted::Live, 0);
}
