// Byte streams: the abstract TStream, a buffered file stream, a growable memory stream and a
// file stream that replaces its target atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// File and stream errors. Messages name the file and the system's reason.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // Reads up to Count bytes; returns how many were read (0 at the end).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  // Writes all Count bytes or throws EWriteError.
  virtual void Write(const void* Buffer, int64_t Count) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }

  void WriteString(const std::string& Text) { Write(Text.data(), static_cast<int64_t>(Text.size())); }
};

enum class TFileMode {
  fmOpenRead,  // existing file, read only
  fmCreate,    // create or truncate, write only
};

// A file stream with a read-ahead buffer, so that many small reads (a 30-byte record each)
// cost one system call per buffer, not per read. Writes go straight to the file.
class TFileStream : public TStream {
 public:
  // Throws EFOpenError (fmOpenRead) or EFCreateError (fmCreate).
  TFileStream(const std::string& FileName, TFileMode Mode);
  ~TFileStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  void Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;

  const std::string& FileName() const { return FFileName; }

 private:
  void DropReadBuffer();

  std::string FFileName;
  int FHandle = -1;
  std::vector<char> FReadBuffer;
  size_t FReadPos = 0;   // next unread byte in FReadBuffer
  size_t FReadEnd = 0;   // bytes valid in FReadBuffer
};

// Saves a file atomically: writes go to a temporary file beside the file that is replaced, and
// Commit() renames the temporary file over it. Destroyed without Commit() (an error on the way),
// it removes the temporary file, so the old file stays exactly as it was and nothing is left.
//
// The file replaced is FileName with its symbolic links followed: a link, or a chain of links,
// stays as it is and the file it names at the end is replaced; a relative link counts from the
// folder the link is in. A dangling link makes the save create the file it names (in its folder,
// which must exist). A replaced file keeps its permission bits (read, write and execute for owner,
// group and others; set-user-ID, set-group-ID and sticky bits are not carried over); a new file
// gets 0666 less the umask. Its owner and group are the saving user's.
class TSafeFileStream : public TStream {
 public:
  // Throws EFCreateError naming FileName when the temporary file cannot be created, and when the
  // target (after its links) is a folder or anything else that is not a regular file, or when
  // more than kMaxLinks links lead to it.
  explicit TSafeFileStream(const std::string& FileName);
  ~TSafeFileStream() override;

  static constexpr int kMaxLinks = 40;  // as the system's own limit for one path

  int64_t Read(void* Buffer, int64_t Count) override;
  void Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  // Renames the temporary file over the target; throws EWriteError (a write error the file
  // system reports only at close, or a failed rename), and the old file then stays.
  void Commit();

  // The name given, and the file that Commit() replaces (FileName with its links followed).
  const std::string& FileName() const { return FFileName; }
  const std::string& TargetName() const { return FTargetName; }

 private:
  std::string FFileName;
  std::string FTargetName;
  std::string FTempName;
  int FHandle = -1;
  bool FCommitted = false;
};

// A growable in-memory stream.
class TMemoryStream : public TStream {
 public:
  int64_t Read(void* Buffer, int64_t Count) override;
  void Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }

  void Clear();
  void Reserve(size_t Bytes) { FData.reserve(Bytes); }
  const char* Memory() const { return FData.data(); }
  std::string DataString() const { return std::string(FData.begin(), FData.end()); }
  // Replaces the contents and rewinds.
  void LoadFromString(const std::string& Data);
  void SaveToFile(const std::string& FileName) const;

 private:
  std::vector<char> FData;
  size_t FPosition = 0;
};
