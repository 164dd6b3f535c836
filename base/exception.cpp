/*
 * Composes each error's text before the base constructor runs, so a thrown object already holds
 * its complete message; a code or path is stored as well where a getter returns it.
 */
#include "base/exception.h"

namespace base {

EInOutError::EInOutError(int code)
    : Exception("I/O エラー " + std::to_string(code)), code_(code) {}

EFCreateError::EFCreateError(const std::string& path)
    : Exception("ファイル " + path + " を作成できません"), path_(path) {}

EFOpenError::EFOpenError(const std::string& path)
    : Exception("ファイル " + path + " は開けません"), path_(path) {}

EReadError::EReadError() : Exception("ストリームからの読み込みエラー") {}

EWriteError::EWriteError() : Exception("ストリームへの書き込みエラー") {}

EOutOfMemory::EOutOfMemory(const std::string& path)
    : Exception("ファイル " + path + " の処理中にメモリが足りなくなりました。") {}

}  // namespace base
