// Cwvpack.com: the converter at home in a console. A console looks for
// "Cwvpack.com" before "Cwvpack.exe" when the user types "Cwvpack", so a
// prompt, a batch file and PowerShell run this small console program, which
// starts Cwvpack.exe from its own folder with the same command-line tail,
// hands it its standard handles, waits for it and ends with its exit code.
//
// A standard handle that is a file or a pipe is passed on as it is; one that
// is this console is not: the converter then writes to the console of its
// parent (this program), as it does for a script in a console window. Ctrl+C
// ends this program and the converter with it.
//
// Success is reported only on proof: the converter reports through a pipe
// that it inherits (converter/starter_report.h), and its last word there is
// the exit code it ends with. A converter that ends without saying it
// (killed, crashed: under Wine a killed process's exit code reads as 0)
// makes this program write a line that says so and what was left, and end
// with a code of its own, ExitCode::Unfinished.

#include <windows.h>

#include <optional>
#include <string>

#include "base/utf.h"
#include "converter/command_line.h"
#include "converter/exit_codes.h"
#include "converter/starter_report.h"
#include "converter/texts.h"

namespace {

// The command line after the program's own name, exactly as written (with
// its leading blanks): the program is the first stretch up to a blank, or in
// quotes up to the next quote.
std::wstring Tail(const wchar_t* line) {
  const wchar_t* p = line;
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  return p;
}

// The folder of this program, ending with a separator.
std::wstring OwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// An inheritable copy of the standard handle when it is a file or a pipe;
// nothing for a console or a missing handle.
HANDLE Passed(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (!h || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN) return nullptr;
  DWORD mode = 0;
  if (GetConsoleMode(h, &mode)) return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

void WriteError(const std::wstring& text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(err, &mode)) {
    WriteConsoleW(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

HANDLE g_converter = nullptr;

// Reads the converter's report until every writer of the pipe is gone.
class ReportReader {
 public:
  explicit ReportReader(HANDLE pipe) : pipe_(pipe) {
    InitializeCriticalSection(&lock_);
    thread_ = CreateThread(nullptr, 0, Read, this, 0, nullptr);
  }
  ReportReader(const ReportReader&) = delete;
  ReportReader& operator=(const ReportReader&) = delete;
  // Not destroyed while a thread that reads might still run: the program
  // ends with it.
  ~ReportReader() = default;

  // What was read once the converter has ended. The converter's end closes
  // the last writer, so the reader ends at once; a writer that a program
  // it started kept open (none should) is not waited for long.
  std::string Bytes() {
    if (thread_) WaitForSingleObject(thread_, 10000);
    EnterCriticalSection(&lock_);
    std::string bytes = bytes_;
    LeaveCriticalSection(&lock_);
    return bytes;
  }

 private:
  static DWORD WINAPI Read(void* self_pointer) {
    auto* self = static_cast<ReportReader*>(self_pointer);
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(self->pipe_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      EnterCriticalSection(&self->lock_);
      self->bytes_.append(buffer, n);
      LeaveCriticalSection(&self->lock_);
    }
    return 0;
  }

  HANDLE pipe_;
  HANDLE thread_ = nullptr;
  CRITICAL_SECTION lock_;
  std::string bytes_;
};

BOOL WINAPI OnControl(DWORD) {
  if (g_converter) TerminateProcess(g_converter, 1);
  return FALSE;  // and this program ends as it would
}

}  // namespace

int wmain() {
  const std::wstring converter = OwnFolder() + L"Cwvpack.exe";
  std::wstring command = L"\"" + converter + L"\"" + Tail(GetCommandLineW());

  // The pipe of the report: its writing end inherited by the converter alone.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE report_read = nullptr;
  HANDLE report_write = nullptr;
  const std::wstring variable = base::Widen(std::string(converter::kStarterReportVariable));
  if (CreatePipe(&report_read, &report_write, &inherited, 0)) {
    SetHandleInformation(report_read, HANDLE_FLAG_INHERIT, 0);
    SetEnvironmentVariableW(variable.c_str(),
                            std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(report_write))).c_str());
  }

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = Passed(STD_INPUT_HANDLE);
  si.hStdOutput = Passed(STD_OUTPUT_HANDLE);
  si.hStdError = Passed(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  const BOOL started =
      CreateProcessW(converter.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError, report_write})
    if (h) CloseHandle(h);
  if (!started) {
    // The same code as an unexpected error of the converter.
    WriteError(base::Widen(std::string(converter::kStartFailedBefore)) + converter +
               base::Widen(std::string(converter::kStartFailedAfter)) + L"\r\n");
    return 1;
  }
  CloseHandle(pi.hThread);
  g_converter = pi.hProcess;
  SetConsoleCtrlHandler(OnControl, TRUE);
  std::optional<ReportReader> reader;
  if (report_read) reader.emplace(report_read);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  // Without a pipe there is no proof either way: the code as it came.
  if (!reader) return static_cast<int>(code);
  const converter::StarterReport report = converter::ReadStarterReport(reader->Bytes());
  if (report.ExitCode) return *report.ExitCode;
  const std::vector<std::string> args = converter::SplitCommandLine(base::Narrow(GetCommandLineW()));
  WriteError(base::Widen(converter::UnfinishedLine(args, report.Leftovers)) + L"\r\n");
  return static_cast<int>(converter::ExitCode::Unfinished);
}
