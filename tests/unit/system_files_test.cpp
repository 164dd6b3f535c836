// Moving a finished file onto its name while another program holds a file,
// and loading a system library by a path that nothing planted can take.

#include <gtest/gtest.h>

#include "base/file_replace.h"
#include "test_support.h"
#ifdef _WIN32
#include <windows.h>

#include "base/utf.h"
#include "base/win32/system_library.h"
#endif

using namespace testing_support;
using namespace std::chrono_literals;

TEST(MoveReplacing, ReplacesTheTargetAndReportsAMissingSourceWithoutTouchingIt) {
  TempDir dir;
  WriteFile(dir.File("new.part"), "new");
  WriteFile(dir.File("demo.exe"), "old");
  EXPECT_EQ(base::MoveReplacing(dir.File("new.part"), dir.File("demo.exe")), 0);
  EXPECT_EQ(ReadFile(dir.File("demo.exe")), "new");
  EXPECT_FALSE(std::filesystem::exists(base::PathFromUtf8(dir.File("new.part"))));
  // Not an error of a held file: reported as it is, the target left alone.
  EXPECT_NE(base::MoveReplacing(dir.File("new.part"), dir.File("demo.exe")), 0);
  EXPECT_EQ(ReadFile(dir.File("demo.exe")), "new");
}

#ifdef _WIN32
// A target held without sharing: the move fails when patience runs out,
// with both files as they were; let go while waited for, it succeeds.
TEST(MoveReplacing, WaitsForAHeldTargetAndGivesUpWithBothFilesIntact) {
  TempDir dir;
  const std::string part = dir.File("demo.exe.part");
  const std::string target = dir.File("demo.exe");
  WriteFile(part, "new");
  WriteFile(target, "old");
  HANDLE held = CreateFileW(base::Widen(target).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const int error = base::MoveReplacing(part, target, 0ms);
  EXPECT_TRUE(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) << error;
  CloseHandle(held);
  EXPECT_EQ(ReadFile(part), "new");
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(base::MoveReplacing(part, target, 0ms), 0);
  EXPECT_EQ(ReadFile(target), "new");
}

namespace {

std::wstring FolderOf(HMODULE module) {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH + 1);
  std::wstring p(path, n);
  p.resize(p.find_last_of(L"\\/"));
  return p;
}

}  // namespace

// Both ways of loading find the library in the system folder, and neither
// takes a library of the same name from the current folder.
TEST(SystemLibrary, LoadsFromTheSystemFolderOnlyWithAndWithoutTheSearchFlags) {
  wchar_t system[MAX_PATH + 1];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH + 1);
  const std::wstring system_folder(system, n);
  TempDir dir;
  // A copy of a system library under a name the system folder lacks.
  ASSERT_TRUE(CopyFileW((system_folder + L"\\version.dll").c_str(), base::Widen(dir.File("cwvplanted.dll")).c_str(), FALSE));
  wchar_t saved[MAX_PATH + 1];
  GetCurrentDirectoryW(MAX_PATH + 1, saved);
  SetCurrentDirectoryW(base::Widen(dir.Folder()).c_str());
  for (const bool flags : {true, false}) {
    SCOPED_TRACE(flags ? "search flags" : "full path");
    HMODULE help = win32::LoadSystemLibrary(L"hhctrl.ocx", flags);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(_wcsicmp(FolderOf(help).c_str(), system_folder.c_str()), 0);
    EXPECT_NE(GetProcAddress(help, "HtmlHelpW"), nullptr);
    FreeLibrary(help);
    EXPECT_EQ(win32::LoadSystemLibrary(L"cwvplanted.dll", flags), nullptr);
  }
  EXPECT_NE(win32::LoadSystemLibrary(L"hhctrl.ocx"), nullptr);
  SetCurrentDirectoryW(saved);
}
#endif
