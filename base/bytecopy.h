// Copying the short pieces of text that writers put together by the million.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace bytecopy_detail {
// N bytes (sizeof(TWord) <= N <= 2 * sizeof(TWord)) as two word moves from both ends, which
// overlap in the middle.
template <class TWord>
[[gnu::always_inline]] inline void MoveEnds(char* Dest, const char* Src, size_t N) {
  TWord head;
  TWord tail;
  std::memcpy(&head, Src, sizeof head);
  std::memcpy(&tail, Src + N - sizeof tail, sizeof tail);
  std::memcpy(Dest, &head, sizeof head);
  std::memcpy(Dest + N - sizeof tail, &tail, sizeof tail);
}
}  // namespace bytecopy_detail

// Copies Bytes. Most pieces are a few bytes long (names, short values, a line break with its
// indentation), so those are copied with a few overlapping word moves instead of a call of memcpy;
// always inline, so that the copy of a fixed text folds to the moves its length needs.
[[gnu::always_inline]] inline char* PutBytes(char* Dest, std::string_view Bytes) {
  const char* src = Bytes.data();
  const size_t n = Bytes.size();
  if (n >= 8 && n <= 16) {
    bytecopy_detail::MoveEnds<uint64_t>(Dest, src, n);
  } else if (n >= 4 && n < 8) {
    bytecopy_detail::MoveEnds<uint32_t>(Dest, src, n);
  } else if (n > 0 && n < 4) {
    Dest[0] = src[0];
    Dest[n / 2] = src[n / 2];
    Dest[n - 1] = src[n - 1];
  } else if (n > 16) {
    std::memcpy(Dest, src, n);
  }
  return Dest + n;
}
