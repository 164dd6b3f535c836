// Unattended runs at the edges that users reach: a settings file that is
// one of the converter's own temporary files, what a killed run left in the
// temporary folder when the next run is refused, and Cwvpack.ini saved by an
// editor that writes a byte-order mark or old Mac line ends, and an earlier
// executable that another program (a virus scanner) holds open when the new
// one takes its place. Runs under code page 932 and again under 1252.

#include <gtest/gtest.h>

#include <thread>

#include "converter_harness.h"
#include "expected_output.h"
#include "tools/stub_tool.h"

using namespace cwvtest;
using Texts = std::vector<std::string>;

namespace {

using Mend = Installation;

// The UTF-16 LE form of an ASCII text, with its byte-order mark.
std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// True once the converter has written and closed the file, which it keeps
// open without sharing while it writes.
bool WrittenAndClosed(const std::string& path) {
  HANDLE h = CreateFileW(base::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

// The earlier executable is held open without sharing by this program while
// the converter puts the new one in its place: let go once the new one is
// written (the converter is then at the rename, which it tries again for a
// while), the conversion succeeds; held until the converter gives up, it
// fails with code 6, and the earlier executable and nothing else is there.
TEST_F(Mend, TheRenameWaitsForAHeldExecutableAndGivesUpLeavingTheEarlierOne) {
  CopyInto(ExampleFile("demo.cwv"), data + "demo.cwv");
  const std::string player = DecipheredStub(install, "Cwvcom.dat", root + "player.plain");
  const std::string exe = data + "demo.exe";
  const std::string part = exe + ".part";
  for (const bool let_go : {true, false}) {
    SCOPED_TRACE(let_go ? "let go once written" : "held throughout");
    WriteBytes(exe, "earlier executable");
    HANDLE held = CreateFileW(base::Widen(exe).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread holder([&] {
      if (let_go && harness::WaitUntil([&] { return WrittenAndClosed(part); }, 180s)) CloseHandle(std::exchange(held, nullptr));
    });
    ConverterRun run = RunConverter("-s \"" + data + "demo.cwv\" /quiet");
    holder.join();
    if (held) CloseHandle(held);
    EXPECT_FALSE(FileThere(part));
    if (let_go) {
      EXPECT_EQ(run.exit_code, 0u);
      EXPECT_TRUE(ReadBytes(exe) == player + WithDefaultMarks(ReadBytes(data + "demo.cwv")));
    } else {
      EXPECT_EQ(run.exit_code, 6u);
      EXPECT_EQ(ReadBytes(exe), "earlier executable");
    }
  }
}

TEST_F(Mend, ATemporaryFileAsSettingsIsRefusedAndLeftAsItWas) {
  const std::string settings = ReadBytes(ExampleFile("demo.cwv"));
  for (const char* name : {"Attach.cwv", "Player.dat"}) {
    SCOPED_TRACE(name);
    WriteBytes(temp + name, settings);
    // Spelt another way than the converter spells it: the same file.
    const std::string path = temp + "..\\tmp\\" + name;
    ConverterRun run = RunConverter("-s \"" + path + "\"");
    EXPECT_NE(run.exit_code, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "警告");
    EXPECT_EQ(run.boxes[0].text, "設定ファイル " + path +
                                     " は、変換中に書き換える一時ファイルと同じファイルです。\r\n"
                                     "設定ファイルを上書きしないよう、一時フォルダ以外の場所にコピーしてから指定して下さい。");
    EXPECT_EQ(ReadBytes(temp + name), settings);
    std::filesystem::remove(base::PathFromUtf8(temp + name));
  }
  EXPECT_TRUE(std::filesystem::is_empty(base::PathFromUtf8(temp)));
}

// A killed run leaves "Attach.cwv" (a copy of its settings) and the
// deciphered "Player.dat" in the temporary folder. A run refused before it
// converts (codes 2, 3 and 4) deletes them as every other unattended run
// does, but only under the conversion lock: while another conversion holds
// it (this test, here), they stay, and the refused run waits for it.
TEST_F(Mend, ARefusedRunDeletesAKilledRunsTemporaryFilesUnderTheConversionLock) {
  WriteBytes(data + "garbage.cwv", "not a settings file");
  CopyInto(ExampleFile("demo.cwv"), data + "demo.cwv");
  const auto leave = [&] {
    WriteBytes(temp + "Attach.cwv", std::string(1 << 20, 'A'));
    WriteBytes(temp + "Player.dat", std::string(1 << 20, 'P'));
  };
  struct Case {
    std::string tail;
    DWORD code;
  };
  const Case cases[] = {
      {"-s \"" + data + "demo.cwv\" /quiet /loud", 2},
      {"-s \"" + data + "none.cwv\" /quiet", 3},
      {"-s \"" + data + "garbage.cwv\" /quiet", 4},
      {"-s \"" + data + "none.cwv\"", 3},  // with its box, answered
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.tail);
    leave();
    ConverterRun run = RunConverter(k.tail);
    EXPECT_EQ(run.exit_code, k.code);
    EXPECT_FALSE(FileThere(temp + "Attach.cwv"));
    EXPECT_FALSE(FileThere(temp + "Player.dat"));
  }

  // Another conversion holds the lock: the refused run has said why and
  // waits, and the files are the holder's until it lets go.
  leave();
  HANDLE lock = CreateMutexW(nullptr, TRUE, L"WeavepackerConversionMutex");
  ASSERT_TRUE(lock);
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  const std::string log = root + "refused.log";
  HANDLE err = CreateFileW(base::Widen(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::wstring cmd = L"\"" + base::Widen(install + "Cwvpack.exe") + L"\" -s \"" + base::Widen(data + "none.cwv") +
                     L"\" /quiet";
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(err);
  CloseHandle(pi.hThread);
  harness::Process refused(pi.hProcess, pi.dwProcessId);
  EXPECT_TRUE(harness::WaitUntil([&] { return ReadBytes(log).find("\r\n") != std::string::npos; }, 180s));
  EXPECT_TRUE(refused.Running());
  EXPECT_EQ(ReadBytes(temp + "Attach.cwv").size(), 1u << 20);
  EXPECT_EQ(ReadBytes(temp + "Player.dat").size(), 1u << 20);
  ReleaseMutex(lock);
  CloseHandle(lock);
  EXPECT_EQ(refused.Wait(180s), 3u);
  EXPECT_FALSE(FileThere(temp + "Attach.cwv"));
  EXPECT_FALSE(FileThere(temp + "Player.dat"));
}

// The ini names a phrase other than the shipped one, under which the stub
// is enciphered: a converter that missed the setting would refuse the stub.
TEST_F(Mend, TheKeyPhraseIsReadFromCwvpackIniInEveryEncodingWindowsReads) {
  const std::string player = DecipheredStub(install, "Cwvcom.dat", root + "player.plain");
  WriteBytes(install + "Cwvcom.dat", tools::PackStub(player, "Quill Tandem"));
  CopyInto(ExampleFile("demo.cwv"), data + "demo.cwv");
  const std::string ini = "; Cwvpack\r\n[Stub]\r\nKeyPhrase=Quill Tandem\r\n";
  std::string cr_only = ini;
  std::erase(cr_only, '\n');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + ini},
      {"UTF-16 LE with its mark", Utf16Le(ini)},
      {"CR only", cr_only},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WriteBytes(install + "Cwvpack.ini", k.bytes);
    std::filesystem::remove(base::PathFromUtf8(data + "demo.exe"));
    ConverterRun run = RunConverter("-s \"" + data + "demo.cwv\"");
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(run.boxes.empty()) << (run.boxes.empty() ? "" : run.boxes[0].text);
    EXPECT_TRUE(ReadBytes(data + "demo.exe") == player + WithDefaultMarks(ReadBytes(data + "demo.cwv")));
  }
}
