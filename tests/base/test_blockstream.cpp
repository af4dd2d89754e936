// The block stream: what reaches the target, in what order and in how many writes, and where it
// says it stands.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/blockstream.h"

namespace {

// A memory stream that remembers the size of each write it got.
class TCountingStream : public TMemoryStream {
 public:
  void Write(const void* Buffer, int64_t Count) override {
    Writes.push_back(Count);
    TMemoryStream::Write(Buffer, Count);
  }
  std::vector<int64_t> Writes;
};

std::string Bytes(size_t Count, char First) {
  std::string bytes(Count, ' ');
  for (size_t i = 0; i < Count; ++i) bytes[i] = static_cast<char>(First + i % 26);
  return bytes;
}

}  // namespace

TEST(BlockWriteStream, PiecesReachTheTargetInOrderAndInWholeBlocks) {
  // Writes and in-place pieces of 16-byte blocks: small ones collect, one that does not fit sends
  // the block on first, one of a block or more goes straight through after what is held.
  TCountingStream target;
  TBlockWriteStream blocks(target, 16);
  std::string expected;
  auto write = [&](const std::string& Piece) {
    blocks.WriteString(Piece);
    expected += Piece;
  };
  auto put = [&](const std::string& Piece, size_t Bound) {
    char* out = blocks.Reserve(Bound);
    Piece.copy(out, Piece.size());
    blocks.Commit(out + Piece.size());
    expected += Piece;
  };
  write(Bytes(5, 'a'));
  put(Bytes(6, 'A'), 10);
  EXPECT_TRUE(target.Writes.empty()) << "nothing before a block is full";
  write(Bytes(7, 'k'));   // 11 + 7 > 16: the 11 go first
  write(Bytes(40, 'a'));  // a block or more: the 7 held, then the 40 at once
  put(Bytes(3, 'x'), 16);
  put(Bytes(2, 'y'), 13);   // room of exactly what is left behind the 3
  put(Bytes(20, 'z'), 20);  // more than a block: the 5 go, the block grows
  blocks.Flush();
  EXPECT_EQ(target.DataString(), expected);
  EXPECT_EQ(target.Writes, (std::vector<int64_t>{11, 7, 40, 5, 20}));
}

TEST(BlockWriteStream, SeekWritesWhatIsHeldFirst) {
  TCountingStream target;
  TBlockWriteStream blocks(target, 1024);
  blocks.WriteString("header");
  EXPECT_EQ(blocks.Position(), 6);
  blocks.SetPosition(0);
  blocks.WriteString("HEAD");
  blocks.Flush();
  EXPECT_EQ(target.DataString(), "HEADer");
}

// A block of the caller's.
TEST(BlockWriteStream, SmallWritesReachTheTargetInWholeBlocks) {
  TCountingStream target;
  std::vector<char> block(10);
  TBlockWriteStream blocks(target, std::span<char>(block));
  for (const char* piece : {"abcd", "efgh", "ij", "klm"}) blocks.Write(piece, static_cast<int64_t>(std::strlen(piece)));
  EXPECT_EQ(target.Writes, (std::vector<int64_t>{10}));  // "abcdefghij": the block was full
  EXPECT_EQ(blocks.Position(), 13);             // the position counts what is still collected
  EXPECT_EQ(target.Writes, (std::vector<int64_t>{10}));
  blocks.Write("0123456789AB", 12);  // at least a block: the collected bytes first, then it directly
  EXPECT_EQ(target.Writes, (std::vector<int64_t>{10, 3, 12}));
  blocks.Write("z", 1);
  blocks.Flush();
  blocks.Flush();
  EXPECT_EQ(target.Writes, (std::vector<int64_t>{10, 3, 12, 1}));
  EXPECT_EQ(target.DataString(), "abcdefghijklm0123456789ABz");
  EXPECT_EQ(blocks.Position(), 26);
}

TEST(BlockWriteStream, SeekingFlushesFirstAndReadingIsRefused) {
  TMemoryStream target;
  target.WriteString("head:");
  std::vector<char> block(64);
  TBlockWriteStream blocks(target, std::span<char>(block));
  EXPECT_EQ(blocks.Position(), 5);  // starts where the target stands
  blocks.Write("12345678", 8);
  EXPECT_EQ(target.Size(), 5);
  EXPECT_EQ(blocks.Seek(7, TSeekOrigin::soBeginning), 7);
  EXPECT_EQ(target.DataString(), "head:12345678");
  blocks.Write("xy", 2);
  EXPECT_EQ(blocks.Seek(0, TSeekOrigin::soEnd), 13);
  blocks.Write("!", 1);
  blocks.Flush();
  EXPECT_EQ(target.DataString(), "head:12xy5678!");
  char byte;
  EXPECT_THROW(blocks.Read(&byte, 1), EReadError);
}
