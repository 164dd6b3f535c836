// Cwvpack.exe -s, end to end, as a script would run it: the executable it
// writes, what the generated player reports, the companion offers and what
// stays behind. Runs under code page 932 and again under 1252.

#include <gtest/gtest.h>

#include "converter_harness.h"

// <windows.h> makes DecryptFile a macro of its own; here it is the cipher's.
#undef DecryptFile
#include "stubcipher/Blowfish.h"
#include "stubcipher/KeyPhrase.h"

using namespace cwvtest;
using Texts = std::vector<std::string>;

namespace {

class SilentRun : public Installation {
 protected:
  // The player stub deciphered independently of the converter.
  std::string Deciphered(const std::string& stub) {
    stubcipher::TBlowfish cipher;
    cipher.SetKey(stubcipher::ReadKeyPhrase(install));
    cipher.DecryptFile(install + stub, root + stub + ".plain");
    cipher.Burn();
    return ReadBytes(root + stub + ".plain");
  }
};

// With all forward slashes, as a script may write the path.
std::string Forward(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

TEST_F(SilentRun, WritesThePlayerWithTheSettingsAndThePlayerReportsThem) {
  // Tray icon, not at launch, exit at end, not on the control key.
  const std::map<std::string, std::string> options = {
      {"rad1", "0"}, {"rad2", "1"}, {"Douji", "0"}, {"EndClose", "1"}, {"HotClose", "0"}};
  for (const auto& [name, value] : options) StoreText(name, value);
  const std::string source = ReadBytes(ExampleFile("demo.cwv"));
  WriteBytes(data + "\xE3\x83\x87\xE3\x83\xA2.cwv", source);  // "デモ.cwv"
  WriteBytes(data + "uac.cwvu", ReadBytes(ExampleFile("demo_uac.cwvu")));

  ConverterRun run = RunConverter("-s \"" + Forward(data) + "\xE3\x83\x87\xE3\x83\xA2.cwv\"");
  ASSERT_EQ(run.exit_code, 0u);
  EXPECT_TRUE(run.boxes.empty()) << run.boxes.front().text;

  // The output beside the settings file: the deciphered stub, then the
  // settings with the four marks rewritten and every line ending in CR LF.
  std::string attach = source;
  attach[0] = 'C', attach[56] = '-', attach[69] = '0', attach[70] = '1';
  const std::string output = ReadBytes(data + "\xE3\x83\x87\xE3\x83\xA2.exe");
  EXPECT_TRUE(output == Deciphered("Cwvcom.dat") + attach) << output.size();
  // The temporary files went with the run; the registry is not written.
  EXPECT_FALSE(FileThere(temp + "Player.dat") || FileThere(temp + "Attach.cwv"));
  for (const auto& [name, value] : options) EXPECT_EQ(StoredValue(name), "REG_SZ:" + value);
  EXPECT_EQ(StoredValue("Left"), "missing");
  EXPECT_EQ(StoredValue("Top"), "missing");

  Printed printed = RunConsole(data + "\xE3\x83\x87\xE3\x83\xA2.exe");
  EXPECT_EQ(printed.exit_code, 0u);
  EXPECT_EQ(printed.out,
            "Weavepacker sample player (standard)\n"
            "exit on control key: no\n"
            "visibility: tray icon\n"
            "start at launch: no\n"
            "exit at end: yes\n"
            "lines: 7\n");

  // A ".cwvu" file gets the other stub.
  run = RunConverter("-s \"" + data + "uac.cwvu\"");
  ASSERT_EQ(run.exit_code, 0u);
  EXPECT_EQ(ReadBytes(data + "uac.exe").substr(0, 2048), Deciphered("Cwvcomu.dat").substr(0, 2048));
  printed = RunConsole(data + "uac.exe");
  EXPECT_EQ(printed.exit_code, 0u);
  EXPECT_EQ(printed.out.substr(0, printed.out.find('\n')), "Weavepacker sample player (uac)");
}

TEST_F(SilentRun, OffersTheCompanionFilesInJapaneseAndCopiesOnlyOnYes) {
  for (const char* name : {"Notepop.exe", "Pwrnap.exe", "Webjump.exe", "Pixseek.exe", "highgui200.dll"})
    WriteBytes(install + name, std::string("shipped ") + name);
  WriteBytes(data + "Webjump.exe", "the user's own");
  CopyInto(ExampleFile("all_features.cwv"), data + "all.cwv");

  ConverterRun run = RunConverter("-s \"" + data + "all.cwv\"", {IDYES, IDNO, IDYES, IDOK, IDYES});
  ASSERT_EQ(run.exit_code, 0u);
  ASSERT_EQ(run.boxes.size(), 6u);
  const Texts yes_no = {"はい(&Y)", "いいえ(&N)"};
  const Texts ok = {"OK"};
  struct Expected {
    const char* caption;
    Texts buttons;
    std::string text;
  };
  const Expected expected[] = {
      {"確認", yes_no,
       "この設定ファイルは『再生中にメッセージを表示する』機能が使われているため\r\n"
       "作成したexeと同じ場所にNotepop.exeを置く必要があります。\r\n\r\nall.exeと同時にNotepop.exeも作成しますか？"},
      {"確認", yes_no,
       "この設定ファイルは『スタンバイ』または『休止』機能が使われているため\r\n"
       "作成したexeと同じ場所にPwrnap.exeを置く必要があります。\r\n\r\nall.exeと同時にPwrnap.exeも作成しますか？"},
      {"確認", yes_no,
       "この設定ファイルは『ＵＲＬ』機能が使われているため\r\n"
       "作成したexeと同じ場所にWebjump.exeを置く必要があります。\r\n\r\nall.exeと同時にWebjump.exeも作成しますか？"},
      {"情報", ok,
       "この設定ファイルは『連携』機能が使われていますが、\r\n"
       "連携先の設定ファイルをexeに含めることはできません。\r\n\r\n指定した設定ファイルのみexe化しました"},
      {"確認", yes_no,
       "この設定ファイルは『画像認識』機能が使われているため\r\n"
       "作成したexeと同じ場所に必要ファイル(計1個)を置く\r\n必要があります。\r\n\r\n"
       "all.exeと同じ場所に必要ファイルも出力しますか？"},
      {"情報", ok,
       "all.exeと同じ場所に、次のファイルをコピーしました。\r\n\r\nNotepop.exe\r\nPixseek.exe\r\n\r\n"
       "次のファイルはコピーしませんでした（同じ名前のファイルが既にあるか、コピー元が見つかりません）。\r\n\r\n"
       "Webjump.exe"},
  };
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.boxes[i].caption, expected[i].caption);
    EXPECT_EQ(run.boxes[i].buttons, expected[i].buttons);
    EXPECT_EQ(run.boxes[i].text, expected[i].text);
  }

  EXPECT_TRUE(FileThere(data + "all.exe"));
  EXPECT_EQ(ReadBytes(data + "Notepop.exe"), "shipped Notepop.exe");
  EXPECT_FALSE(FileThere(data + "Pwrnap.exe"));                  // answered No
  EXPECT_EQ(ReadBytes(data + "Webjump.exe"), "the user's own");  // never overwritten
  EXPECT_EQ(ReadBytes(data + "Pixseek.exe"), "shipped Pixseek.exe");
  // The image finder is one program: nothing else in the installation is
  // copied with it.
  EXPECT_FALSE(FileThere(data + "highgui200.dll"));
}

TEST_F(SilentRun, ARelativePathConvertsBesideTheSettingsFileInTheCurrentFolder) {
  const std::string source = ReadBytes(ExampleFile("demo.cwv"));
  MakeFolder(data + "sub");
  WriteBytes(data + "sub\\macro.cwv", source);
  std::string attach = source;
  attach[0] = '1';  // nothing stored: exit on the control key
  for (const std::string& relative : {std::string("sub\\macro.cwv"), std::string("./sub/macro.cwv")}) {
    SCOPED_TRACE(relative);
    DeleteFileW(base::Widen(data + "sub\\macro.exe").c_str());
    ConverterRun run = RunConverter("-s " + relative, {}, 180s, data);
    ASSERT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(ReadBytes(data + "sub\\macro.exe") == Deciphered("Cwvcom.dat") + attach);
  }
  Printed printed = RunConsole(data + "sub\\macro.exe");
  EXPECT_EQ(printed.exit_code, 0u);
  EXPECT_EQ(printed.out.substr(0, printed.out.find('\n')), "Weavepacker sample player (standard)");
}
