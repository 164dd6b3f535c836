#include "base/exception.h"

#include "base/system_error.h"

namespace base {

EInOutError::EInOutError(int code)
    : Exception("I/O エラー " + std::to_string(code)), code_(code) {}

namespace {

// The sentence, and the reason on a line of its own when there is one.
std::string WithReason(const std::string& sentence, const std::string& reason) {
  return reason.empty() ? sentence : sentence + "。\r\n" + reason;
}
std::string ReasonOf(int code) { return code != 0 ? SystemErrorText(code) : std::string(); }

}  // namespace

EFCreateError::EFCreateError(const std::string& path, int code)
    : Exception(WithReason("ファイル " + path + " を作成できません", ReasonOf(code))), path_(path), code_(code) {}

EFCreateError::EFCreateError(const std::string& path, const std::string& reason)
    : Exception(WithReason("ファイル " + path + " を作成できません", reason)), path_(path) {}

EFOpenError::EFOpenError(const std::string& path, int code)
    : Exception(WithReason("ファイル " + path + " は開けません", ReasonOf(code))), path_(path), code_(code) {}

EReadError::EReadError() : Exception("ストリームからの読み込みエラー") {}

EWriteError::EWriteError(int code) : Exception("ストリームへの書き込みエラー"), code_(code) {}

EOutOfMemory::EOutOfMemory(const std::string& path)
    : Exception("ファイル " + path + " の処理中にメモリが足りなくなりました。") {}

}  // namespace base
