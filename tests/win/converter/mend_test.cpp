// Unattended runs at the edges that users reach: a settings file that is
// one of the converter's own temporary files, and Cwvpack.ini saved by an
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
