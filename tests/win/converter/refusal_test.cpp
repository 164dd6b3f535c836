// Unattended runs that must write nothing: a player stub that deciphers to
// no complete executable (a wrong key phrase, a stub enciphered under
// another key, a stub cut short) or to one whose checksum does not hold, an
// executable that would be the settings file itself, and one marked
// read-only. Each shows one warning that names the file, leaves the files as
// they were and ends with the code of its class. Runs under code page 932
// and again under 1252.

#include <windows.h>
#include <imagehlp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "converter_harness.h"
#include "expected_output.h"
#include "tools/stub_tool.h"

using namespace cwvtest;
using Texts = std::vector<std::string>;

namespace {

using Refusal = Installation;

uint32_t Get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void Put32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Where the player's CheckSum field lies, and the file offset and size of
// its first section's raw data (the code).
size_t ChecksumAt(const std::string& player) { return Get32(player, 0x3C) + 24 + 64; }
std::pair<size_t, size_t> FirstSection(const std::string& player) {
  const size_t pe = Get32(player, 0x3C);
  const size_t table = pe + 24 + (static_cast<uint8_t>(player[pe + 20]) | static_cast<uint8_t>(player[pe + 21]) << 8);
  return {Get32(player, table + 20), Get32(player, table + 16)};
}

// The player with the checksum that the system's own routine gives it.
std::string Signed(std::string player, const std::string& scratch) {
  Put32(player, ChecksumAt(player), 0);
  WriteBytes(scratch, player);
  DWORD header = 0;
  DWORD sum = 0;
  EXPECT_EQ(MapFileAndCheckSumW(base::Widen(scratch).c_str(), &header, &sum), DWORD{CHECKSUM_SUCCESS});
  EXPECT_NE(sum, 0u);
  Put32(player, ChecksumAt(player), sum);
  return player;
}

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

TEST_F(Refusal, AStubWhoseChecksumDoesNotHoldIsNamedAndAReadOnlyTargetIsLeftAlone) {
  CopyInto(ExampleFile("demo.cwv"), data + "demo.cwv");
  const std::string phrase = stubcipher::ReadKeyPhrase(install);
  const std::string player = DecipheredStub(install, "Cwvcom.dat", root + "player.plain");
  const std::string signed_player = Signed(player, root + "signed.plain");
  const size_t code_at = FirstSection(signed_player).first;
  const size_t code_size = FirstSection(signed_player).second;
  ASSERT_GT(code_size, 64u);
  // One cipher block of the code changed, in the middle of the section.
  const auto flipped = [&](std::string p) {
    for (size_t i = 0; i < 8; ++i) p[code_at + code_size / 2 + i] = static_cast<char>(p[code_at + code_size / 2 + i] ^ 0x5A);
    return p;
  };
  std::string unsigned_player = player;
  Put32(unsigned_player, ChecksumAt(unsigned_player), 0);

  WriteBytes(data + "demo.exe", "earlier executable");
  WriteBytes(install + "Cwvcom.dat", tools::PackStub(flipped(signed_player), phrase));
  ConverterRun run = RunConverter("-s \"" + data + "demo.cwv\"");
  EXPECT_EQ(run.exit_code, 5u);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "プレイヤーファイル " + install +
                                   "Cwvcom.dat は壊れています（復号した実行ファイルのチェックサムが合いません）。\r\n"
                                   "プレイヤーファイルを入れ直して下さい。");
  EXPECT_EQ(ReadBytes(data + "demo.exe"), "earlier executable");

  // The player with its checksum converts; so does one whose field is 0,
  // changed or not (a change there is what the check cannot see).
  for (const std::string& p : {signed_player, flipped(unsigned_player)}) {
    WriteBytes(install + "Cwvcom.dat", tools::PackStub(p, phrase));
    run = RunConverter("-s \"" + data + "demo.cwv\"");
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(ReadBytes(data + "demo.exe") == p + WithDefaultMarks(ReadBytes(data + "demo.cwv")));
  }

  // A read-only executable is refused, whatever the file system allows.
  const std::wstring exe = base::Widen(data + "demo.exe");
  WriteBytes(data + "demo.exe", "earlier executable");
  ASSERT_TRUE(SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_READONLY));
  run = RunConverter("-s \"" + data + "demo.cwv\"");
  SetFileAttributesW(exe.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(run.exit_code, 6u);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0].text, "作成する実行ファイル " + data +
                                   "demo.exe は読み取り専用のため、上書きできません。\r\n"
                                   "読み取り専用を外すか、別の名前にして下さい。");
  EXPECT_EQ(ReadBytes(data + "demo.exe"), "earlier executable");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(base::PathFromUtf8(data)))
    left.push_back(base::PathToUtf8(e.path().filename()));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Texts{"demo.cwv", "demo.exe"}));
}
