#pragma once
// The exit codes of an unattended conversion ("-s"), one per class of
// outcome, the same whether its texts went to boxes or to the caller
// (/quiet). Scripts and build pipelines branch on them; the values never
// change once shipped. The README and the help file's command-line page list
// them.

namespace converter {

enum class ExitCode : int {
  Written = 0,             // the executable was written
  Unexpected = 1,          // anything that no other class names
  Usage = 2,               // an unknown, repeated or malformed switch
  SettingsUnreadable = 3,  // the settings file is missing, unreadable or one of the converter's temporary files
  NotSettingsFile = 4,     // the file is not a settings file
  StubUnusable = 5,        // the player stub is missing, unreadable or refused (wrong key phrase, damaged)
  OutputUnwritable = 6,    // the executable cannot be written (folder missing, disk full, locked, the
                           // settings file itself, a temporary file)
  LockTimeout = 7,         // another conversion held the conversion lock too long
  Unfinished = 8,          // Cwvpack.com only: the converter ended without finishing (killed, crashed)
};

}  // namespace converter
