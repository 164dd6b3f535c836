// Cwvpack.exe -s … /quiet where no display is, as on a build server that
// makes Windows files under Wine: the script beside this test runs it with
// DISPLAY unset, in a Wine prefix that never had one. /quiet needs no window:
// it converts and writes the bytes a run with a display writes (the
// deciphered player and the settings with their marks, as the runs of the
// other suites check them). Each refusal names its reason as the system
// gives it, and a start that needs a window says that it cannot have one;
// so does the match viewer.
// Runs under code page 932 and again under 1252.

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "base/system_error.h"
#include "expected_output.h"

using namespace cwvtest;
using Lines = std::vector<std::string>;

namespace {

struct Outcome {
  std::optional<DWORD> exit_code;  // nothing: still running at the ceiling
  Lines lines;                     // what it wrote to its standard error
};

class NoDisplay : public Installation {
 protected:
  // Runs the converter with the command-line tail and its standard error on
  // a pipe, until it ends or the ceiling passes (a run that waits on a box
  // never ends).
  Outcome Run(const std::string& tail, const std::string& exe = {}) {
    Outcome outcome;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &sa, 0)) return outcome;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdError = write;
    std::wstring cmd = L"\"" + base::Widen(exe.empty() ? install + "Cwvpack.exe" : exe) + L"\" " + base::Widen(tail);
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(write);
    EXPECT_TRUE(started) << tail;
    std::string text;
    std::thread reader([&] {
      char buf[4096];
      DWORD n = 0;
      while (ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
    });
    if (started) {
      CloseHandle(pi.hThread);
      harness::Process p(pi.hProcess, pi.dwProcessId);
      outcome.exit_code = p.Wait(180s);
      p.Kill();
    }
    reader.join();
    CloseHandle(read);
    std::string line;
    for (char c : text) {
      if (c == '\n') {
        outcome.lines.push_back(line);
        line.clear();
      } else if (c != '\r') {
        line += c;
      }
    }
    if (!line.empty()) outcome.lines.push_back(line);
    return outcome;
  }
};

std::string Q(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

TEST_F(NoDisplay, QuietConvertsAsWithADisplayAndEveryRefusalSaysWhy) {
  // Truly without a display: no window can be made here at all.
  ASSERT_EQ(GetEnvironmentVariableW(L"DISPLAY", nullptr, 0), 0u) << "DISPLAY is set";
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe) DestroyWindow(probe);
  ASSERT_EQ(probe, nullptr) << "a window could be created: the test has a display";

  const std::string example = ReadBytes(ExampleFile("demo.cwv"));
  const std::string player = DecipheredStub(install, "Cwvcom.dat", root + "player.plain");
  MakeFolder(data + "out");
  const std::string settings = data + "demo.cwv";
  WriteBytes(settings, example);
  const std::string held = data + "held.cwv";
  WriteBytes(held, example);
  const std::string rejected = data + "a<b.cwv";
  const std::string no_window =
      "エラー: ウィンドウを作成できません。画面（ディスプレイ）のない所で変換するには、-s <設定ファイル> /quiet で起動して下さい。";

  struct Case {
    const char* what;
    std::string tail;
    DWORD code;
    Lines lines;              // the whole of what the caller reads
    std::string exe = {};     // written: compared with the player and the settings
    std::string marks = "1)11";
  };
  const std::string tray = data + "out\\demo.exe";
  const Case cases[] = {
      {"written", "-s " + Q(settings) + " /quiet", 0, {}, data + "demo.exe"},
      {"with switches, into a folder", "-s " + Q(settings) + " /quiet /visibility:tray /start:off /out:" + Q(data + "out"),
       0, {}, tray, "1-01"},
      {"missing", "-s " + Q(data + "none.cwv") + " /quiet", 3,
       {data + "none.cwv: 警告: 指定されたファイルが存在しません。もう一度ファイルの指定をやり直して下さい。"}},
      // There, but held by another program without sharing: not missing.
      {"held", "-s " + Q(held) + " /quiet", 3,
       {held + ": エラー: ファイル " + held + " は開けません。" + base::SystemErrorText(ERROR_SHARING_VIOLATION)}},
      {"a name the system rejects", "-s " + Q(rejected) + " /quiet", 3,
       {rejected + ": エラー: ファイル " + rejected + " は開けません。" + base::SystemErrorText(ERROR_INVALID_NAME)}},
      // Boxes that would wait for a person cannot be shown: said so, code 1.
      {"without /quiet", "-s " + Q(settings), 1, {settings + ": " + no_window}},
      {"the wizard", "", 1, {no_window}},
  };
  HANDLE holder = CreateFileW(base::Widen(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    DeleteFileW(base::Widen(data + "demo.exe").c_str());
    const Outcome run = Run(k.tail);
    ASSERT_TRUE(run.exit_code.has_value()) << "still running: waiting on a box?";
    EXPECT_EQ(*run.exit_code, k.code);
    Lines expected = k.lines;
    if (!k.exe.empty()) {
      std::string attach = example;
      const int positions[] = {0, 56, 69, 70};
      for (int i = 0; i < 4; ++i) attach[positions[i]] = k.marks[i];
      EXPECT_TRUE(ReadBytes(k.exe) == player + attach) << k.exe;
      expected.push_back(settings + ": 実行ファイル " + k.exe + " を作成しました (" +
                         std::to_string(player.size() + attach.size()) + " バイト)。");
    } else {
      EXPECT_FALSE(FileThere(data + "demo.exe"));
    }
    EXPECT_EQ(run.lines, expected);
    EXPECT_FALSE(FileThere(temp + "Attach.cwv"));
    EXPECT_FALSE(FileThere(temp + "Player.dat"));
  }
  CloseHandle(holder);

  // The usage text needs no window either.
  const Outcome help = Run("/?");
  EXPECT_EQ(help.exit_code, 0u);
  ASSERT_FALSE(help.lines.empty());
  EXPECT_EQ(help.lines.front(), "使い方: Cwvpack.exe -s <設定ファイル> [スイッチ]");
  EXPECT_FALSE(FormKeyExists());
}

// The match viewer is a window and nothing else: where it cannot have one,
// it says so to its caller and ends with a code that is not 0.
TEST_F(NoDisplay, PixcheckSaysThatItCannotHaveAWindow) {
  const Outcome run = Run("", DistFile("Pixcheck.exe"));
  ASSERT_TRUE(run.exit_code.has_value()) << "still running: waiting on a box?";
  EXPECT_EQ(*run.exit_code, 1u);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0].rfind("Pixcheck: エラー: ウィンドウを作成できません。", 0), 0u) << run.lines[0];
  EXPECT_TRUE(run.lines[0].ends_with("Pixcheck は画面（ディスプレイ）のある所で起動して下さい。")) << run.lines[0];
}
