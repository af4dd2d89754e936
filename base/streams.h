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

 protected:
  // Flushes nothing (writes are unbuffered) but reports a failing close.
  void CloseHandle();

 private:
  void DropReadBuffer();

  std::string FFileName;
  int FHandle = -1;
  std::vector<char> FReadBuffer;
  size_t FReadPos = 0;   // next unread byte in FReadBuffer
  size_t FReadEnd = 0;   // bytes valid in FReadBuffer
};

// Writes to a temporary file in the target's folder; Commit() renames it over the target.
// Destroyed without Commit() (an error on the way), it removes the temporary file, so an
// existing target stays exactly as it was.
class TSafeFileStream : public TStream {
 public:
  // Throws EFCreateError when the temporary file cannot be created.
  explicit TSafeFileStream(const std::string& FileName);
  ~TSafeFileStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  void Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  // Flushes to disk and renames the temporary file over the target; throws EWriteError.
  void Commit();

  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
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
