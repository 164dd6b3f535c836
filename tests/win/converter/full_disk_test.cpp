// A conversion that fills its disk, on a small file system mapped as a
// drive (with_small_drive.sh): the executable's drive, and the temporary
// folder's. The fixed text of a short write stays; the file, the reason and
// what to do follow it, the earlier executable stays, and nothing is left on
// the full drive.

#include <windows.h>

#include <gtest/gtest.h>

#include "base/system_error.h"
#include "converter_harness.h"
#include "expected_output.h"

using namespace cwvtest;

namespace {

// A run of Cwvpack.com's converter with its standard error on a pipe.
struct PipedRun {
  std::optional<DWORD> exit_code;
  std::string err;
};

PipedRun RunQuiet(const std::string& exe, const std::string& tail) {
  PipedRun result;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return result;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdError = write;
  PROCESS_INFORMATION pi{};
  std::wstring command = L"\"" + base::Widen(exe) + L"\" " + base::Widen(tail);
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  CloseHandle(write);
  if (started) {
    CloseHandle(pi.hThread);
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) result.err.append(buf, n);
    harness::Process process(pi.hProcess, pi.dwProcessId);
    result.exit_code = process.Wait(std::chrono::seconds(300));
  }
  CloseHandle(read);
  return result;
}

// The files and folders directly in a folder.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(base::Widen(folder + "*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = base::Narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

class FullDisk : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    const char* missing = std::getenv("CWV_SMALL_DRIVE_MISSING");
    const char* drive = std::getenv("CWV_SMALL_DRIVE");
    if (!drive) GTEST_SKIP() << (missing ? missing : "no small drive (run through with_small_drive.sh)");
    small = std::string(drive) + "\\";
    // A settings file larger than the whole drive: its copy and the
    // executable cannot fit.
    settings = data + "big.cwv";
    WriteBytes(settings, SettingsOfSize(ReadBytes(ExampleFile("demo.cwv")), 6u << 20));
  }
  void TearDown() override {
    if (!small.empty()) {
      for (const std::string& name : Entries(small + "out\\")) DeleteFileW(base::Widen(small + "out\\" + name).c_str());
      for (const std::string& name : Entries(small + "tmp\\")) DeleteFileW(base::Widen(small + "tmp\\" + name).c_str());
      RemoveDirectoryW(base::Widen(small + "out").c_str());
      RemoveDirectoryW(base::Widen(small + "tmp").c_str());
    }
    Installation::TearDown();
  }

  // The reason of a write that a full disk cut short.
  static std::string DiskFull() { return "ディスクの空きがありません。"; }

  std::string small;
  std::string settings;
};

TEST_F(FullDisk, TheExecutablesDriveFullKeepsTheFixedTextNamesTheFileAndSaysWhatToDo) {
  MakeFolder(small + "out");
  WriteBytes(small + "out\\big.exe", "earlier executable");
  const PipedRun run = RunQuiet(install + "Cwvpack.exe", "-s \"" + settings + "\" /quiet \"/out:" + small + "out\\\"");
  ASSERT_TRUE(run.exit_code.has_value()) << "still running";
  EXPECT_EQ(*run.exit_code, 6u);
  EXPECT_EQ(run.err, settings + ": エラー: ストリームへの書き込みエラー 実行ファイル " + small + "out\\big.exe を書き込めません。" +
                         DiskFull() + "ディスクの空きを増やすか、空きのあるドライブに作成して下さい。以前の実行ファイルはそのままです。\r\n");
  EXPECT_EQ(ReadBytes(small + "out\\big.exe"), "earlier executable");
  EXPECT_EQ(Entries(small + "out\\"), std::vector<std::string>{"big.exe"});
  EXPECT_TRUE(Entries(temp).empty());
}

TEST_F(FullDisk, TheTemporaryFoldersDriveFullNamesTheTemporaryFileAndTheFolderToChange) {
  MakeFolder(small + "tmp");
  SetEnvironmentVariableW(L"TMP", base::Widen(small + "tmp\\").c_str());
  SetEnvironmentVariableW(L"TEMP", base::Widen(small + "tmp\\").c_str());
  const PipedRun run = RunQuiet(install + "Cwvpack.exe", "-s \"" + settings + "\" /quiet");
  SetEnvironmentVariableW(L"TMP", base::Widen(temp).c_str());
  SetEnvironmentVariableW(L"TEMP", base::Widen(temp).c_str());
  ASSERT_TRUE(run.exit_code.has_value()) << "still running";
  EXPECT_EQ(*run.exit_code, 1u);
  EXPECT_EQ(run.err, settings + ": エラー: ストリームへの書き込みエラー 一時ファイル " + small + "tmp\\Attach.cwv を書き込めません。" +
                         DiskFull() +
                         "一時フォルダ（環境変数 TEMP の場所）のドライブの空きを増やすか、TEMP を空きのあるドライブのフォルダにして下さい。\r\n");
  EXPECT_FALSE(FileThere(data + "big.exe"));
  EXPECT_TRUE(Entries(small + "tmp\\").empty());
}

TEST_F(FullDisk, TheTemporaryFoldersDriveFullWhileThePlayerIsDecipheredNamesThePlayersFile) {
  // Room for the settings' copy, not for the deciphered player.
  MakeFolder(small + "tmp");
  ULARGE_INTEGER available{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(base::Widen(small).c_str(), &available, nullptr, nullptr));
  ASSERT_GT(available.QuadPart, 64u * 1024);
  WriteBytes(small + "tmp\\filler", std::string(static_cast<size_t>(available.QuadPart - 64 * 1024), 'f'));
  const std::string demo = data + "demo.cwv";
  WriteBytes(demo, ReadBytes(ExampleFile("demo.cwv")));
  SetEnvironmentVariableW(L"TMP", base::Widen(small + "tmp\\").c_str());
  SetEnvironmentVariableW(L"TEMP", base::Widen(small + "tmp\\").c_str());
  const PipedRun run = RunQuiet(install + "Cwvpack.exe", "-s \"" + demo + "\" /quiet");
  SetEnvironmentVariableW(L"TMP", base::Widen(temp).c_str());
  SetEnvironmentVariableW(L"TEMP", base::Widen(temp).c_str());
  ASSERT_TRUE(run.exit_code.has_value()) << "still running";
  EXPECT_EQ(*run.exit_code, 1u);
  // The stub cipher's or the stream's own text first, then the file.
  EXPECT_EQ(run.err.rfind(demo + ": エラー: ", 0), 0u) << run.err;
  EXPECT_TRUE(run.err.ends_with(" 一時ファイル " + small + "tmp\\Player.dat を書き込めません。" + DiskFull() +
                                "一時フォルダ（環境変数 TEMP の場所）のドライブの空きを増やすか、"
                                "TEMP を空きのあるドライブのフォルダにして下さい。\r\n"))
      << run.err;
  EXPECT_FALSE(FileThere(data + "demo.exe"));
  EXPECT_EQ(Entries(small + "tmp\\"), std::vector<std::string>{"filler"});
}

}  // namespace
