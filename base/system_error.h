#pragma once
// What the system says about a failed call, in its own words, and what it
// says about a path before anything is opened.
//
// A refusal names the failing call's own error: "missing" only when the
// system says that the file or a folder on its way is not there, and the
// system's text for every other failure. So a file that exists but cannot be
// reached (held by another program, a name the system rejects, a device
// that is not ready) is never reported as missing.

#include <cstdint>
#include <optional>
#include <string>

namespace base {

// The system's text for an error code (a Win32 code on Windows, in Japanese
// where the system has its Japanese texts, else in the system's language;
// errno elsewhere), on one line, without a trailing line break. Never empty:
// a code the system has no text for is given by its number.
std::string SystemErrorText(int code);

// What kind of failure an error code is, for what a person can do about it.
enum class ErrorKind {
  Other,
  DiskFull,  // no room left on the disk (on Windows ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL)
  InUse,     // another program holds the file (ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION)
};
ErrorKind KindOfError(int code);

// The bytes that the caller may still write on the disk of the folder;
// nothing when the system cannot tell.
std::optional<uint64_t> AvailableSpace(const std::string& folder);

enum class PathKind {
  File,     // an existing file
  Folder,   // an existing folder
  Missing,  // the system says no such file or folder (on Windows
            // ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND); also the empty path
  Unknown,  // the system could not tell: Error holds its code
};

struct PathState {
  PathKind Kind = PathKind::Missing;
  int Error = 0;  // the system's code for Missing and Unknown
};

// Asks the system what the path names; never opens the file, never raises.
PathState ProbePath(const std::string& path);

}  // namespace base
