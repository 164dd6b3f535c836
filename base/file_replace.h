#pragma once
// Moving a finished file onto its final name, replacing what is there.
//
// On Windows a file that was just written, or the one it replaces, is often
// still held for a moment by another program (a virus scanner reads every
// new executable) and the move then fails with a sharing violation or denied
// access. Such a move is tried again until the patience runs out.

#include <chrono>
#include <string>

namespace base {

// How long a held file is waited for by default: a scanner is done in well
// under a second; a file still held after this is held for good.
inline constexpr std::chrono::milliseconds kReplacePatience{5000};

// Renames `from` to `to`, replacing a file named `to`. Returns 0 when moved,
// else the system's error code of the last attempt (a Win32 code on Windows,
// errno elsewhere); `from` then still exists. Retries while the error is one
// of a held file, for up to `patience`. Never raises.
int MoveReplacing(const std::string& from, const std::string& to,
                  std::chrono::milliseconds patience = kReplacePatience);

}  // namespace base
