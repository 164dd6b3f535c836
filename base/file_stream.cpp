#include "base/file_stream.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "base/exception.h"
#include "base/utf.h"

#ifdef _WIN32
#include <share.h>
#endif

namespace base {
namespace {

// Successful runtime calls do not reset errno, so without this a code left by an earlier failure
// could be reported for the next one.
void ClearSystemError() {
  errno = 0;
#ifdef _WIN32
  _doserrno = 0;
#endif
}

std::FILE* OpenFile(const std::string& path, bool write, Share share) {
  ClearSystemError();
  std::FILE* f = nullptr;
  if (path.empty()) {
    // No name names nothing, as the system says of it.
    errno = ENOENT;
#ifdef _WIN32
    _doserrno = 3;  // ERROR_PATH_NOT_FOUND
#endif
    return nullptr;
  }
#ifdef _WIN32
  int shflag = share == Share::DenyNone ? _SH_DENYNO : share == Share::DenyWrite ? _SH_DENYWR : _SH_DENYRW;
  f = _wfsopen(PathFromUtf8(path).c_str(), write ? L"wb" : L"rb", shflag);
#else
  (void)share;
  f = std::fopen(path.c_str(), write ? "wb" : "rb");
  // fopen on POSIX opens folders for reading; a folder is not a file.
  if (f && !write && !FileExists(path)) {
    std::fclose(f);
    f = nullptr;
    errno = EISDIR;
  }
#endif
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

}  // namespace

int LastSystemError() {
#ifdef _WIN32
  // The Win32 code is the more precise one; errno serves when the runtime set no Win32 code.
  if (_doserrno != 0) return static_cast<int>(_doserrno);
#endif
  return errno;
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(PathFromUtf8(path), ec);
}

FileStream FileStream::OpenRead(const std::string& path, Share share) {
  if (auto f = TryOpenRead(path, share)) return std::move(*f);
  throw EFOpenError(path, LastSystemError());
}

FileStream FileStream::Create(const std::string& path, Share share) {
  if (auto f = TryCreate(path, share)) return std::move(*f);
  throw EFCreateError(path, LastSystemError());
}

std::optional<FileStream> FileStream::TryOpenRead(const std::string& path, Share share) {
  std::FILE* f = OpenFile(path, false, share);
  if (!f) return std::nullopt;
  return FileStream(f, path);
}

std::optional<FileStream> FileStream::TryCreate(const std::string& path, Share share) {
  std::FILE* f = OpenFile(path, true, share);
  if (!f) return std::nullopt;
  return FileStream(f, path);
}

// The source keeps a null file_, so its destructor does not close the file a second time.
FileStream::FileStream(FileStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), path_(std::move(other.path_)) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
  // Without this test a self-assignment would close the file and then keep the dead pointer.
  if (this != &other) {
    if (file_) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

FileStream::~FileStream() {
  if (file_) std::fclose(file_);
}

int64_t FileStream::Position() const {
#ifdef _WIN32
  return _ftelli64(file_);
#else
  return ftello(file_);
#endif
}

void FileStream::Seek(int64_t position) {
  ClearSystemError();
#ifdef _WIN32
  int rc = _fseeki64(file_, position, SEEK_SET);
#else
  int rc = fseeko(file_, position, SEEK_SET);
#endif
  if (rc != 0) throw EInOutError(LastSystemError());
}

// Measures by seeking to the end and back: at position 10 of a 100-byte file it returns 100 and
// leaves the position at 10.
int64_t FileStream::Size() const {
  auto* self = const_cast<FileStream*>(this);
  int64_t here = Position();
#ifdef _WIN32
  _fseeki64(file_, 0, SEEK_END);
  int64_t end = _ftelli64(file_);
#else
  fseeko(file_, 0, SEEK_END);
  int64_t end = ftello(file_);
#endif
  self->Seek(here);
  return end;
}

// The raw transfers report the system's error code (0 when none) instead of
// raising, so the byte-count calls and the stream calls can raise differently.
size_t FileStream::RawRead(void* buffer, size_t count, int& code) {
  ClearSystemError();
  size_t n = std::fread(buffer, 1, count, file_);
  code = 0;
  // Reaching the end of the file also gives a short count but leaves ferror unset, so code stays
  // 0.
  if (n < count && std::ferror(file_)) {
    std::clearerr(file_);
    code = LastSystemError();
    // A failed read must not report 0, or ReadSome would pass it off as the end of the file.
    if (code == 0) code = EIO;
  }
  return n;
}

size_t FileStream::RawWrite(const void* buffer, size_t count, int& code) {
  ClearSystemError();
  size_t n = std::fwrite(buffer, 1, count, file_);
  code = 0;
  if (n < count && std::ferror(file_)) {
    std::clearerr(file_);
    code = LastSystemError();
  }
  return n;
}

size_t FileStream::ReadSome(void* buffer, size_t count) {
  int code;
  size_t n = RawRead(buffer, count, code);
  if (code != 0) throw EInOutError(code);
  return n;
}

void FileStream::ReadBuffer(void* buffer, size_t count) {
  int code;
  if (RawRead(buffer, count, code) != count) throw EReadError();
}

size_t FileStream::WriteSome(const void* buffer, size_t count) {
  int code;
  size_t n = RawWrite(buffer, count, code);
  if (code != 0) throw EInOutError(code);
  return n;
}

void FileStream::WriteBuffer(const void* buffer, size_t count) {
  int code;
  if (RawWrite(buffer, count, code) != count) throw EWriteError(code);
}

void FileStream::Close() {
  if (!file_) return;
  ClearSystemError();
  // file_ is given up first because the FILE is gone even when fclose fails; the destructor must
  // not close it again.
  int rc = std::fclose(std::exchange(file_, nullptr));
  if (rc != 0) throw EInOutError(LastSystemError());
}

}  // namespace base
