#include "base/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadBufferSize = 64 * 1024;

std::string SystemReason(int Error) { return std::strerror(Error); }

// Writes every byte or returns false with errno set.
bool WriteAll(int Handle, const char* Data, int64_t Count) {
  while (Count > 0) {
    const ssize_t written = ::write(Handle, Data, static_cast<size_t>(Count));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    Data += written;
    Count -= written;
  }
  return true;
}

int64_t SeekHandle(int Handle, int64_t Offset, TSeekOrigin Origin) {
  const int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t result = ::lseek(Handle, static_cast<off_t>(Offset), whence);
  if (result < 0) throw EStreamError("Stream seek error: " + SystemReason(errno));
  return static_cast<int64_t>(result);
}

// Writes every byte or throws EWriteError naming the file.
void WriteToFile(int Handle, const std::string& FileName, const void* Buffer, int64_t Count) {
  if (Handle < 0) throw EWriteError("Stream write error on \"" + FileName + "\": file is closed");
  if (!WriteAll(Handle, static_cast<const char*>(Buffer), Count))
    throw EWriteError("Stream write error on \"" + FileName + "\": " + SystemReason(errno));
}

[[noreturn]] void ThrowReadError(const std::string& FileName) {
  throw EReadError("Stream read error on \"" + FileName + "\": " + SystemReason(errno));
}

[[noreturn]] void ThrowCreateError(const std::string& FileName, const std::string& Reason) {
  throw EFCreateError("Cannot create file \"" + FileName + "\". " + Reason);
}

// The file a save replaces: FileName with its symbolic links followed, one link at a time (a
// relative link counts from the link's folder). A name that does not exist, a new file or the
// name a dangling link holds, is the file itself.
fs::path FollowLinks(const std::string& FileName) {
  fs::path path = FileName;
  for (int links = 0;; ++links) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
    if (links == TSafeFileStream::kMaxLinks) ThrowCreateError(FileName, SystemReason(ELOOP));
    const fs::path target = fs::read_symlink(path, error);
    if (error) ThrowCreateError(FileName, error.message());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

// The process's umask. The kernel tells it in /proc/self/status; the only other way is to set it
// and put it back, and for that moment another thread's new file would get the wrong one
// (several saves run at once in a batch conversion), so that way is taken only without /proc.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

int64_t TStream::Size() {
  const int64_t position = Position();
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName) {
  if (Mode == TFileMode::fmOpenRead) {
    FHandle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (FHandle < 0) throw EFOpenError("Cannot open file \"" + FileName + "\". " + SystemReason(errno));
    struct stat info {};
    if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
      ::close(FHandle);
      FHandle = -1;
      throw EFOpenError("Cannot open file \"" + FileName + "\". " + SystemReason(EISDIR));
    }
    FReadBuffer.resize(kReadBufferSize);
  } else {
    FHandle = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) ThrowCreateError(FileName, SystemReason(errno));
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

void TFileStream::DropReadBuffer() {
  // The kernel's position is ahead of ours by the unread part of the buffer.
  if (FReadEnd > FReadPos) ::lseek(FHandle, -static_cast<off_t>(FReadEnd - FReadPos), SEEK_CUR);
  FReadPos = FReadEnd = 0;
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  char* out = static_cast<char*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    if (FReadPos == FReadEnd) {
      if (FReadBuffer.empty()) FReadBuffer.resize(kReadBufferSize);
      // Large reads bypass the buffer.
      if (Count - done >= static_cast<int64_t>(FReadBuffer.size())) {
        const ssize_t got = ::read(FHandle, out + done, static_cast<size_t>(Count - done));
        if (got < 0) {
          if (errno == EINTR) continue;
          ThrowReadError(FFileName);
        }
        if (got == 0) break;
        done += got;
        continue;
      }
      const ssize_t got = ::read(FHandle, FReadBuffer.data(), FReadBuffer.size());
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowReadError(FFileName);
      }
      if (got == 0) break;
      FReadPos = 0;
      FReadEnd = static_cast<size_t>(got);
    }
    const size_t take = std::min(FReadEnd - FReadPos, static_cast<size_t>(Count - done));
    std::memcpy(out + done, FReadBuffer.data() + FReadPos, take);
    FReadPos += take;
    done += static_cast<int64_t>(take);
  }
  return done;
}

void TFileStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return;
  DropReadBuffer();
  WriteToFile(FHandle, FFileName, Buffer, Count);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Origin == TSeekOrigin::soCurrent && Offset == 0)
    return SeekHandle(FHandle, 0, TSeekOrigin::soCurrent) - static_cast<int64_t>(FReadEnd - FReadPos);
  DropReadBuffer();
  return SeekHandle(FHandle, Offset, Origin);
}

int64_t TFileStream::Size() {
  struct stat info {};
  if (::fstat(FHandle, &info) != 0) return TStream::Size();
  return static_cast<int64_t>(info.st_size);
}

// ------------------------------------------------------------ TSafeFileStream

TSafeFileStream::TSafeFileStream(const std::string& FileName)
    : FFileName(FileName), FTargetName(FollowLinks(FileName).string()) {
  mode_t mode = 0666 & ~CurrentUmask();
  struct stat info {};
  if (::stat(FTargetName.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) ThrowCreateError(FileName, SystemReason(EISDIR));
    // Renaming over a FIFO or a device would replace it with a regular file.
    if (!S_ISREG(info.st_mode)) ThrowCreateError(FileName, "Not a regular file");
    mode = info.st_mode & 0777;
  }
  // The temporary file lives beside the target so that the final rename stays on one file system.
  const fs::path folder = fs::path(FTargetName).parent_path();
  std::string name = ((folder.empty() ? fs::path(".") : folder) / ".ventorel-XXXXXX").string();
  FHandle = ::mkostemp(name.data(), O_CLOEXEC);
  if (FHandle < 0) ThrowCreateError(FileName, SystemReason(errno));
  FTempName = name;
  // mkostemp creates 0600. A file system without permission bits refuses, and the file keeps
  // what that file system gives every file.
  ::fchmod(FHandle, mode);
}

TSafeFileStream::~TSafeFileStream() {
  if (FHandle >= 0) ::close(FHandle);
  if (!FCommitted) ::unlink(FTempName.c_str());
}

int64_t TSafeFileStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0 || FHandle < 0) return 0;
  const ssize_t got = ::read(FHandle, Buffer, static_cast<size_t>(Count));
  if (got < 0) ThrowReadError(FFileName);
  return got;
}

void TSafeFileStream::Write(const void* Buffer, int64_t Count) {
  if (Count > 0) WriteToFile(FHandle, FFileName, Buffer, Count);
}

int64_t TSafeFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (FHandle < 0) throw EStreamError("Stream seek error on \"" + FFileName + "\": file is closed");
  return SeekHandle(FHandle, Offset, Origin);
}

void TSafeFileStream::Commit() {
  if (FCommitted || FHandle < 0) return;
  const int handle = FHandle;
  FHandle = -1;
  // Write errors that a file system defers (quota, network folders) surface at close. No fsync:
  // the rename already guarantees that a failed save never replaces the old file, and flushing
  // every save to the disk would cost more than writing it.
  if (::close(handle) != 0)
    throw EWriteError("Stream write error on \"" + FFileName + "\": " + SystemReason(errno));
  if (::rename(FTempName.c_str(), FTargetName.c_str()) != 0)
    throw EWriteError("Cannot replace file \"" + FFileName + "\". " + SystemReason(errno));
  FCommitted = true;
}

// -------------------------------------------------------------- TMemoryStream

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0 || FPosition >= FData.size()) return 0;
  const size_t take = std::min(FData.size() - FPosition, static_cast<size_t>(Count));
  std::memcpy(Buffer, FData.data() + FPosition, take);
  FPosition += take;
  return static_cast<int64_t>(take);
}

void TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return;
  const size_t count = static_cast<size_t>(Count);
  if (FPosition == FData.size()) {
    const char* bytes = static_cast<const char*>(Buffer);
    FData.insert(FData.end(), bytes, bytes + count);
  } else {
    if (FPosition + count > FData.size()) FData.resize(FPosition + count);
    std::memcpy(FData.data() + FPosition, Buffer, count);
  }
  FPosition += count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = static_cast<int64_t>(FPosition);
  if (Origin == TSeekOrigin::soEnd) base = static_cast<int64_t>(FData.size());
  const int64_t target = base + Offset;
  if (target < 0) throw EStreamError("Stream seek error: negative position");
  FPosition = static_cast<size_t>(target);
  if (FPosition > FData.size()) FData.resize(FPosition);
  return target;
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::LoadFromString(const std::string& Data) {
  FData.assign(Data.begin(), Data.end());
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  TFileStream file(FileName, TFileMode::fmCreate);
  file.Write(FData.data(), static_cast<int64_t>(FData.size()));
}
