#pragma once
// The common base of every error that this system raises and shows. Its text
// is what the default error box displays, so it is always UTF-8 and complete.

#include <stdexcept>
#include <string>

namespace base {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message), message_(message) {}
  std::string Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // A caller that knows more (which file, why, what to do) adds it on a line
  // of its own after the text, and passes the error on as it was.
  void AddLine(const std::string& line) { message_ += "\r\n" + line; }
  // The first line: the text as raised, before any line was added.
  std::string FirstLine() const { return message_.substr(0, message_.find("\r\n")); }

 private:
  std::string message_;
};

// A read or write that the operating system refused. Carries the system's own
// error code (on Windows the Win32 code behind the C runtime's errno).
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  int ErrorCode() const { return code_; }

 private:
  int code_;
};

// Raised by FileStream when a file cannot be created or opened, and by the
// callers that refuse a name before the system is asked. The sentence names
// the path; the reason follows on a line of its own: the system's text for
// the failing call's error code, or a reason of the caller's own where no
// call failed. Without either (code 0) the sentence stands alone.
class EFCreateError : public Exception {
 public:
  EFCreateError(const std::string& path, int code);
  EFCreateError(const std::string& path, const std::string& reason);
  // The file that could not be created.
  const std::string& Path() const { return path_; }
  // The system's error code; 0 when the reason is the caller's own.
  int ErrorCode() const { return code_; }

 private:
  std::string path_;
  int code_ = 0;
};
class EFOpenError : public Exception {
 public:
  EFOpenError(const std::string& path, int code);
  // The file that could not be opened.
  const std::string& Path() const { return path_; }
  int ErrorCode() const { return code_; }

 private:
  std::string path_;
  int code_ = 0;
};
class EReadError : public Exception {
 public:
  EReadError();
};
class EWriteError : public Exception {
 public:
  // code: the system's error code of the short write, 0 when it gave none.
  explicit EWriteError(int code = 0);
  int ErrorCode() const { return code_; }

 private:
  int code_ = 0;
};

// Memory ran out while a file was being worked on. The text names the file,
// so that the user learns what was too much for the program.
class EOutOfMemory : public Exception {
 public:
  explicit EOutOfMemory(const std::string& path);
};

}  // namespace base
