#pragma once
// The outside world of the converter's core, behind small interfaces: the
// message boxes, the option storage, the system's facts, shell actions, the
// caller's lines, the shared locks, the program's own course (together
// SystemServices), and the single-instance probe. converter/win32/
// implements them with the Win32 API; the tests implement them in memory.
// All texts are UTF-8.

#include <memory>
#include <optional>
#include <string>

namespace converter {

// Modal message boxes. The caption and the button labels are the
// converter's own Japanese texts on every system language.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // "警告" with an OK button.
  virtual void Warning(const std::string& text) = 0;
  // "情報" with an OK button.
  virtual void Information(const std::string& text) = 0;
  // "確認" with Yes and No; true for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // The default error box: an error icon, an OK button, the application
  // title as caption and the text of the error that was raised.
  virtual void ShowError(const std::string& text) = 0;
};

// The converter's stored options: string values in the subkey "Form" of
// its key in the current user's settings.
class OptionStore {
 public:
  virtual ~OptionStore() = default;
  // Opens the converter's key, creating it (without values) when missing.
  virtual void Open() = 0;
  // The value, or nothing when the subkey, the value or the key is missing,
  // or the value is not a string.
  virtual std::optional<std::string> Read(const std::string& name) = 0;
  // Writes a string value, creating the subkey when missing. Raises a
  // base::Exception with the platform's text when it cannot.
  virtual void Write(const std::string& name, const std::string& value) = 0;
};

struct ScreenSize {
  int Width = 0;
  int Height = 0;
};

// A lock shared by the processes of the user's session, held until this
// object is destroyed.
class ProcessLock {
 public:
  virtual ~ProcessLock() = default;
};

// Facts about the system: where the program and the temporary files are,
// the screen, the stub key phrase.
class SystemFacts {
 public:
  virtual ~SystemFacts() = default;
  // The running program's folder, ending with a path separator.
  virtual std::string ProgramFolder() = 0;
  // The system's temporary folder, ending with a path separator.
  virtual std::string TempFolder() = 0;
  virtual ScreenSize PrimaryScreenSize() = 0;
  // The text from which the stub cipher's key is set (a secret: never show
  // or log it).
  virtual std::string StubKeyPhrase() = 0;
};

// Actions of the shell and the user interface outside the wizard window.
class ShellActions {
 public:
  virtual ~ShellActions() = default;
  // Copies a file, failing when the destination exists; never overwrites.
  // True when the copy was made.
  virtual bool CopyFileNoOverwrite(const std::string& from, const std::string& to) = 0;
  // Opens the help viewer on the table of contents of the help file.
  virtual void ShowHelpContents(const std::string& help_file) = 0;
  // Closes every help window that this program opened.
  virtual void CloseAllHelp(const std::string& help_file) = 0;
  // Opens a folder in the system's file browser.
  virtual void OpenFolder(const std::string& folder) = 0;
  // The text that the taskbar shows for the program; also the caption of the
  // default error box.
  virtual void SetApplicationTitle(const std::string& title) = 0;
};

// What the program writes for whoever started it.
class CallerLines {
 public:
  virtual ~CallerLines() = default;
  // Writes the text and a line break to whoever started the program and
  // reads what it writes (a redirected standard error, else the console of the
  // parent process). False when there is no such caller: then nothing is
  // written.
  virtual bool WriteToCaller(const std::string& line) = 0;
  // Writes the text and a line break to the standard output handle the
  // program was given when it is valid (a redirect or a pipe), else as
  // WriteToCaller does. For what the caller asked to read (the usage text),
  // not for errors. False when there is nobody to write to.
  virtual bool WriteToCallerOutput(const std::string& text) = 0;
  // Tells the console program that started this one, when one did
  // (starter_report.h), a message of its report; nothing otherwise.
  virtual void TellStarter(const std::string& message) { (void)message; }
};

// The locks that the processes of the session share.
class ProcessLocks {
 public:
  virtual ~ProcessLocks() = default;
  // Waits until no other process holds the lock of the name (a named
  // mutex), then holds it until the result is destroyed. A lock whose holder
  // ended without releasing it (a crashed converter) is taken over. Nothing
  // when the lock cannot be had: the system refused it, or the wait went on
  // far longer than any holder keeps it.
  virtual std::unique_ptr<ProcessLock> AcquireLock(const std::string& name) = 0;
};

// The program's own course: pausing it, ending it.
class ProgramControl {
 public:
  virtual ~ProgramControl() = default;
  // Blocks the calling thread.
  virtual void Pause(int milliseconds) = 0;
  // Asks the program to end with the exit code. It ends as soon as its
  // message loop runs; the wizard window then closes without its closing
  // handlers.
  virtual void EndProgram(int exit_code) = 0;
};

// Everything the run reaches of the outside world besides its boxes, its
// stored options and its window, in one object: the run state hands it to
// the steps, and each part of it can be given alone to what needs only
// that part (the caller's lines, say).
class SystemServices : public SystemFacts,
                       public ShellActions,
                       public CallerLines,
                       public ProcessLocks,
                       public ProgramControl {};

// Named objects that other processes see, for the single-instance probe.
class InstanceProbe {
 public:
  virtual ~InstanceProbe() = default;
  // True when some process holds a mutex of the name.
  virtual bool MutexExists(const std::string& name) = 0;
  // Creates a mutex of the name, not owned, held until the program ends.
  virtual void HoldMutex(const std::string& name) = 0;
  // Brings a top-level window of the class forward, restoring it (or its
  // owner window, when it has one) if minimised. False when none exists.
  virtual bool BringForward(const std::string& window_class) = 0;
};

}  // namespace converter
