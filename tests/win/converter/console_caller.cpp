// A caller with a console: runs a program that it starts without handing
// it any standard handle, as a script in a console window would, waits for
// it, and saves what that program wrote into this console.
//
//   console_caller.exe <dump file> <program> [arguments...]
//
// The dump file gets the console's text as UTF-8, each row without its
// trailing blanks, rows that end the buffer empty left out. The exit code is
// the program's, or 200 when it could not be started or the console could
// not be read. Started by the tests with a console of its own
// (CREATE_NEW_CONSOLE).

#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/utf.h"

namespace {

// The command line after the first two arguments (this program, the dump
// file), as it was written.
std::wstring Rest(const wchar_t* line, int skip) {
  const wchar_t* p = line;
  for (int i = 0; i < skip; ++i) {
    while (*p == L' ' || *p == L'\t') ++p;
    bool quoted = false;
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p)
      if (*p == L'"') quoted = !quoted;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

std::wstring DumpPath(const wchar_t* line) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(line, &argc);
  std::wstring path = argc > 1 ? argv[1] : L"";
  LocalFree(argv);
  return path;
}

}  // namespace

int wmain() {
  const wchar_t* line = GetCommandLineW();
  const std::wstring dump = DumpPath(line);
  std::wstring child = Rest(line, 2);
  if (dump.empty() || child.empty()) return 200;

  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 200;
  // Rows wide enough that no line of the program wraps.
  SetConsoleScreenBufferSize(out, COORD{1000, 200});

  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, child.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 200;
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 200;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);

  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return 200;
  std::vector<std::wstring> rows;
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
    row.resize(read);
    while (!row.empty() && (row.back() == L' ' || row.back() == L'\0')) row.pop_back();
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (const auto& row : rows) text += base::Narrow(row) + "\n";
  std::ofstream(dump.c_str(), std::ios::binary | std::ios::trunc) << text;
  return static_cast<int>(code);
}
