#pragma once
// A thin file stream over the C runtime that raises the system's error texts.
//
// Paths are UTF-8; on Windows they are opened through the wide API, so any
// character works. The stream is unbuffered: callers move data in chunks of
// their own size, and a short transfer is seen at once.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace base {

// What other programs may do with the file while it is open. Enforced on
// Windows; POSIX has no mandatory sharing modes.
enum class Share { DenyNone, DenyWrite, DenyAll };

class FileStream {
 public:
  // Opens an existing file for reading. Raises EFOpenError naming the path.
  static FileStream OpenRead(const std::string& path, Share share);
  // Creates a file for writing, emptying one that exists. Raises
  // EFCreateError naming the path.
  static FileStream Create(const std::string& path, Share share);
  // The same, reporting failure as an empty result instead of raising.
  static std::optional<FileStream> TryOpenRead(const std::string& path, Share share);
  static std::optional<FileStream> TryCreate(const std::string& path, Share share);

  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(FileStream&& other) noexcept;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  ~FileStream();

  const std::string& Path() const { return path_; }
  int64_t Size() const;
  int64_t Position() const;
  void Seek(int64_t position);

  // Reads up to count bytes; returns how many were read (0 at the end).
  // Raises EInOutError when the operating system refuses the read.
  size_t ReadSome(void* buffer, size_t count);
  // Reads exactly count bytes; raises EReadError when they cannot all be read.
  void ReadBuffer(void* buffer, size_t count);
  // Writes up to count bytes and returns how many were written. Raises
  // EInOutError when the operating system refuses the write.
  size_t WriteSome(const void* buffer, size_t count);
  // Writes exactly count bytes; raises EWriteError when they cannot all be
  // written (a full disk, a refused write).
  void WriteBuffer(const void* buffer, size_t count);

  // Closes the file. Raises EInOutError when the system reports an error on
  // closing (data that could not be written). The destructor closes silently.
  void Close();

 private:
  FileStream(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  size_t RawRead(void* buffer, size_t count, int& code);
  size_t RawWrite(const void* buffer, size_t count, int& code);
  std::FILE* file_;
  std::string path_;
};

// The error code of the last failed C runtime call: the Win32 code on
// Windows, errno elsewhere.
int LastSystemError();

// True when the path names an existing file; a folder does not count.
bool FileExists(const std::string& path);

}  // namespace base
