// Unattended runs that must write nothing: a player stub that deciphers to
// no complete executable (a wrong key phrase, a stub enciphered under
// another key, a stub cut short) and an executable that would be the
// settings file itself. Each shows one warning, leaves the files as they
// were and ends with code 1. Runs under code page 932 and again under 1252.

#include <gtest/gtest.h>

#include <algorithm>

#include "converter_harness.h"
#include "expected_output.h"
#include "tools/stub_tool.h"

using namespace cwvtest;
using Texts = std::vector<std::string>;

namespace {

using Refusal = Installation;

std::string Forward(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

TEST_F(Refusal, AStubThatDeciphersToNoExecutableIsNamedAndNothingIsWritten) {
  CopyInto(ExampleFile("demo.cwv"), data + "demo.cwv");
  WriteBytes(data + "demo.exe", "earlier executable");
  const std::string shipped = ReadBytes(install + "Cwvcom.dat");
  const std::string shipped_ini = ReadBytes(install + "Cwvpack.ini");
  const std::string player = DecipheredStub(install, "Cwvcom.dat", root + "player.plain");
  ASSERT_GT(shipped.size(), 8192u);
  std::string typo = stubcipher::ReadKeyPhrase(install);
  typo.back() = typo.back() == 'x' ? 'y' : 'x';

  struct Case {
    const char* name;
    std::string stub;
    std::string ini;
  };
  const Case cases[] = {
      {"a typo in the key phrase", shipped, "[Stub]\r\nKeyPhrase=" + typo + "\r\n"},
      {"enciphered under another key", tools::PackStub(player, "Another Phrase"), shipped_ini},
      // At a chunk boundary the final chunk holds any pad that the noise of
      // its last block asks for, so the cipher itself cannot tell.
      {"cut short at a block boundary", shipped.substr(0, 8192), shipped_ini},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WriteBytes(install + "Cwvcom.dat", k.stub);
    WriteBytes(install + "Cwvpack.ini", k.ini);
    ConverterRun run = RunConverter("-s \"" + data + "demo.cwv\"");
    EXPECT_EQ(run.exit_code, 5u);  // the stub is refused
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "警告");
    EXPECT_EQ(run.boxes[0].buttons, Texts{"OK"});
    EXPECT_EQ(run.boxes[0].text, "プレイヤーファイル " + install +
                                     "Cwvcom.dat を復号しても実行ファイルになりません。\r\n"
                                     "キーフレーズ（Cwvpack.ini）か、プレイヤーファイルが間違っています。");
    EXPECT_EQ(ReadBytes(data + "demo.exe"), "earlier executable");
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(base::PathFromUtf8(data)))
    left.push_back(base::PathToUtf8(e.path().filename()));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Texts{"demo.cwv", "demo.exe"}));

  // The shipped stubs pass the check.
  WriteBytes(install + "Cwvcom.dat", shipped);
  WriteBytes(install + "Cwvpack.ini", shipped_ini);
  CopyInto(ExampleFile("demo_uac.cwvu"), data + "uac.cwvu");
  for (const char* name : {"demo.cwv", "uac.cwvu"}) {
    ConverterRun run = RunConverter("-s \"" + data + name + "\"");
    EXPECT_EQ(run.exit_code, 0u) << name;
    EXPECT_TRUE(run.boxes.empty()) << name;
  }
  EXPECT_EQ(ReadBytes(data + "demo.exe"), player + WithDefaultMarks(ReadBytes(data + "demo.cwv")));
}

TEST_F(Refusal, ASettingsFileThatWouldBecomeItsOwnExecutableIsLeftAsItWas) {
  const std::string bytes = ReadBytes(ExampleFile("demo.cwv"));
  WriteBytes(data + "x.exe", bytes);
  WriteBytes(data + "a long macro name.exe", bytes);  // a name with a short name of its own
  struct Case {
    std::string args;
    std::string cwd;
    std::string target;  // as the box names it
    std::string file;
  };
  std::vector<Case> cases = {
      {"-s \"" + data + "x.exe\"", "", data + "x.exe", data + "x.exe"},
      {"-s x.exe", data, "x.exe", data + "x.exe"},
      {"-s \"" + data + "X.EXE\"", "", data + "X.exe", data + "x.exe"},
      {"-s \"" + Forward(data) + "x.exe\"", "", Forward(data) + "x.exe", data + "x.exe"},
  };
  wchar_t short_path[MAX_PATH];
  const DWORD n = GetShortPathNameW(base::Widen(data + "a long macro name.exe").c_str(), short_path, MAX_PATH);
  const std::string short_name = base::Narrow(std::wstring(short_path, n < MAX_PATH ? n : 0));
  ASSERT_FALSE(short_name.empty());
  EXPECT_EQ(short_name.find("a long"), std::string::npos) << short_name;
  cases.push_back({"-s " + short_name, "", short_name.substr(0, short_name.rfind('.')) + ".exe",
                   data + "a long macro name.exe"});

  for (const auto& k : cases) {
    SCOPED_TRACE(k.args);
    ConverterRun run = RunConverter(k.args, {}, 180s, k.cwd);
    EXPECT_EQ(run.exit_code, 6u);  // the output cannot be written
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "警告");
    EXPECT_EQ(run.boxes[0].text, "作成する実行ファイル " + k.target +
                                     " は、設定ファイルと同じファイルです。\r\n"
                                     "設定ファイルを上書きしないよう、別の名前にして下さい。");
    EXPECT_TRUE(ReadBytes(k.file) == bytes);
  }
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(base::PathFromUtf8(data)))
    left.push_back(base::PathToUtf8(e.path().filename()));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Texts{"a long macro name.exe", "x.exe"}));
}
