#include "converter/assembly.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "base/exception.h"
#include "base/system_error.h"
#include "base/file_stream.h"
#include "stubcipher/Blowfish.h"
#include "fakes.h"
#include "settings_fixtures.h"
#include "test_support.h"
#include "tools/stub_tool.h"

using namespace testing_support;
using Lines = std::vector<std::string>;
using Result = converter::AssemblyResult;

namespace {

// A converter folder with both stubs, a temporary folder and a data folder
// with "Attach.cwv" already written, as step 3 has it when it builds.
class Assembly : public testing::Test {
 protected:
  TempDir root;
  std::string program = Sub("program");
  std::string temp = Sub("temp");
  std::string data = Sub("data");
  // Players that span several copy chunks and a partial one.
  std::string player = PeImage(2 * converter::kCopyChunk + 1234, 7);
  std::string uac_player = PeImage(5000, 8);
  std::string attach = fixtures::Bytes(fixtures::Lines());
  fakes::Converter c{program, temp};

  Assembly() {
    WriteFile(program + "Cwvcom.dat", tools::PackStub(player, "Tandem Quills"));
    WriteFile(program + "Cwvcomu.dat", tools::PackStub(uac_player, "Tandem Quills"));
    WriteFile(temp + "Attach.cwv", attach);
    c.run.SettingsFolder = data;
    c.view.executable_name = "demo.exe";
  }

  std::string Sub(const std::string& name) {
    std::filesystem::create_directory(base::PathFromUtf8(root.File(name)));
    return root.File(name) + "/";
  }

  std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(base::PathFromUtf8(folder)))
      names.push_back(base::PathToUtf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace

TEST_F(Assembly, TheStubFollowsTheSettingsFileExtensionAndTheKeyIsBurned) {
  ASSERT_TRUE(converter::DecryptPlayerStub(c.run));
  EXPECT_EQ(ReadFile(temp + "Player.dat"), player);
  EXPECT_FALSE(c.blowfish.KeySet());

  // A ".cwvu" file needs only "Cwvcomu.dat".
  std::filesystem::remove(base::PathFromUtf8(program + "Cwvcom.dat"));
  c.run.IsUacSettings = true;
  ASSERT_TRUE(converter::DecryptPlayerStub(c.run));
  EXPECT_EQ(ReadFile(temp + "Player.dat"), uac_player);

  // A failure inside the cipher passes on; the key is burned all the same.
  c.run.TempFolder = root.File("no-temp") + "/";
  EXPECT_THROW(converter::DecryptPlayerStub(c.run), stubcipher::EFileError);
  EXPECT_FALSE(c.blowfish.KeySet());
}

TEST_F(Assembly, TheExecutableIsThePlayerFollowedByTheSettingsByteForByte) {
  // An earlier, larger file at the target is replaced whole.
  WriteFile(data + "demo.exe", std::string(player.size() + attach.size() + 999, 'x'));
  ASSERT_EQ(converter::AssembleExecutable(c.run), Result::Written);
  EXPECT_EQ(ReadFile(data + "demo.exe"), player + attach);
  EXPECT_EQ(c.view.TakeLog(), (Lines{"progress 66", "progress 100"}));
  EXPECT_EQ(FilesIn(data), (Lines{"demo.exe"}));  // no temporary file left
  EXPECT_TRUE(c.boxes.shown.empty());
}

TEST_F(Assembly, WithoutStubOrSettingsNothingIsWritten) {
  WriteFile(temp + "Player.dat", "earlier player");
  WriteFile(data + "demo.exe", "earlier executable");

  c.run.IsUacSettings = true;
  std::filesystem::remove(base::PathFromUtf8(program + "Cwvcomu.dat"));
  EXPECT_EQ(converter::AssembleExecutable(c.run), Result::MissingFiles);
  EXPECT_EQ(ReadFile(temp + "Player.dat"), "earlier player");  // not touched

  c.run.IsUacSettings = false;
  std::filesystem::remove(base::PathFromUtf8(temp + "Attach.cwv"));
  EXPECT_EQ(converter::AssembleExecutable(c.run), Result::MissingFiles);
  EXPECT_EQ(ReadFile(temp + "Player.dat"), player);  // deciphered before "Attach.cwv" was looked for

  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");
  EXPECT_TRUE(c.view.log.empty());
  EXPECT_TRUE(c.boxes.shown.empty());
}

TEST_F(Assembly, AnExecutableThatCannotBeWrittenRaisesTheCreationErrorNamingIt) {
  struct Case {
    std::string settings_folder;
    std::string name;
    std::string named;   // the path that the error names
    std::string reason;  // on the line after it
  };
  std::filesystem::create_directory(base::PathFromUtf8(data + "folder.exe"));
  const std::string no_folder = base::SystemErrorText(kNoSuchFolder);
  const Case cases[] = {
      {data, "", data, "ファイル名がありません。"},                          // an empty name leaves the folder
      {data, "folder.exe", data + "folder.exe", "同じ名前のフォルダがあります。"},  // a folder of that name
      {data, "sub/", data + "sub/", "ファイル名がありません。"},              // a name that is a folder
      {data, "missing/demo.exe", data + "missing/demo.exe", no_folder},     // a folder that does not exist
      {root.File("gone") + "/", "demo.exe", root.File("gone") + "/demo.exe", no_folder},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.named);
    c.run.SettingsFolder = k.settings_folder;
    c.view.executable_name = k.name;
    try {
      converter::AssembleExecutable(c.run);
      ADD_FAILURE() << "no error";
    } catch (const base::EFCreateError& e) {
      EXPECT_EQ(e.Message(), WithReason("ファイル " + k.named + " を作成できません", k.reason));
    }
  }
  EXPECT_EQ(FilesIn(data), (Lines{"folder.exe"}));
  EXPECT_TRUE(c.boxes.shown.empty());
}

TEST_F(Assembly, AStubThatCannotBeDecipheredRaisesTheCipherError) {
  c.run.TempFolder = root.File("no-temp") + "/";
  try {
    converter::AssembleExecutable(c.run);
    FAIL() << "no error";
  } catch (const stubcipher::EFileError& e) {
    // The cipher's text, then the file, and what to do.
    EXPECT_EQ(e.Message(), "Blowfish: Could not open output file\r\n一時ファイル " + root.File("no-temp") +
                               "/Player.dat を書き込めません。一時フォルダ（環境変数 TEMP の場所）に書き込めるか確かめて下さい。");
  }
  EXPECT_TRUE(FilesIn(data).empty());
}

TEST_F(Assembly, AStubThatDeciphersToNoCompleteExecutableWritesNothing) {
  const std::string stub = tools::PackStub(player, "Tandem Quills");
  // Cut at a chunk boundary, so that the final chunk holds any pad the
  // noise of its last block asks for.
  const std::string cut = stub.substr(0, 2 * stubcipher::TBlowfish::kChunkSize);
  struct Case {
    const char* name;
    std::string stub;
    std::string key_phrase;
  };
  const Case cases[] = {
      {"a typo in the key phrase", stub, "Tandem Quils"},
      {"enciphered under another key", tools::PackStub(player, "Another Phrase"), "Tandem Quills"},
      {"cut short at a block boundary", cut, "Tandem Quills"},
  };
  WriteFile(data + "demo.exe", "earlier executable");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WriteFile(program + "Cwvcom.dat", k.stub);
    c.system.key_phrase = k.key_phrase;
    EXPECT_EQ(converter::AssembleExecutable(c.run), Result::StubNotExecutable);
    EXPECT_NE(ReadFile(temp + "Player.dat").size(), 0u);  // it was deciphered
  }
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");
  EXPECT_EQ(FilesIn(data), (Lines{"demo.exe"}));
  EXPECT_TRUE(c.view.log.empty());
  EXPECT_EQ(converter::PlayerStubPath(c.run), program + "Cwvcom.dat");
}

TEST_F(Assembly, AnExecutableThatWouldBeTheSettingsFileIsRefusedBeforeAnythingIsWritten) {
  // The settings file as it was analysed, and the name of the executable
  // spelt in ways that all reach it.
  const std::string settings_bytes = fixtures::Bytes(fixtures::Lines());
  WriteFile(data + "x.exe", settings_bytes);
  c.run.SettingsPath = data + "x.exe";
  std::filesystem::create_directory(base::PathFromUtf8(data + "sub"));
  struct Case {
    std::string folder;
    std::string name;
  };
  std::vector<Case> cases = {
      {data, "x.exe"},
      {data + "sub/../", "x.exe"},
      {data + ".//", "x.exe"},
      {data + "sub/", "../x.exe"},
  };
#ifdef _WIN32
  cases.push_back({data, "X.EXE"});
  std::string back = data, forward = data;
  for (char& ch : back)
    if (ch == '/') ch = '\\';
  for (char& ch : forward)
    if (ch == '\\') ch = '/';
  cases.push_back({back, "x.exe"});
  cases.push_back({forward, "x.exe"});
#else
  std::filesystem::create_hard_link(base::PathFromUtf8(data + "x.exe"), base::PathFromUtf8(data + "linked.exe"));
  std::filesystem::create_symlink(base::PathFromUtf8(data + "x.exe"), base::PathFromUtf8(data + "sub/x.exe"));
  cases.push_back({data, "linked.exe"});
  cases.push_back({data + "sub/", "x.exe"});
#endif
  for (const auto& k : cases) {
    SCOPED_TRACE(k.folder + k.name);
    c.run.SettingsFolder = k.folder;
    c.view.executable_name = k.name;
    EXPECT_EQ(converter::AssembleExecutable(c.run), Result::OutputIsSettings);
    EXPECT_EQ(ReadFile(data + "x.exe"), settings_bytes);
  }
  EXPECT_FALSE(Exists(temp + "Player.dat"));  // refused before the stub was deciphered
  EXPECT_TRUE(c.view.log.empty());

  // Another file of the same name elsewhere is no reason to refuse.
  c.run.SettingsFolder = Sub("other");
  WriteFile(c.run.SettingsFolder + "x.exe", "earlier executable");
  c.view.executable_name = "x.exe";
  EXPECT_EQ(converter::AssembleExecutable(c.run), Result::Written);
  EXPECT_EQ(ReadFile(data + "x.exe"), settings_bytes);
}

// A conversion killed while writing leaves "<target>.part"; the next
// conversion of the same target takes it over and leaves nothing behind,
// whether it writes the executable or fails while writing it.
TEST_F(Assembly, APartialFileLeftByAKilledConversionIsTakenOverByTheNextOne) {
  EXPECT_EQ(converter::PartialPath(data + "demo.exe"), data + "demo.exe.part");
  WriteFile(data + "demo.exe", "earlier executable");
  WriteFile(data + "demo.exe.part", std::string(player.size() + attach.size() + 5000, 'k'));  // longer than the new one
  ASSERT_EQ(converter::AssembleExecutable(c.run), Result::Written);
  EXPECT_EQ(ReadFile(data + "demo.exe"), player + attach);
  EXPECT_EQ(FilesIn(data), (Lines{"demo.exe"}));
  // A failure while writing removes it as well: see the tests of files in
  // use and of a full disk below, which start with one.
}

// An executable of 2 GB or more is refused before anything is written. The
// big file is sparse: it costs no disk.
TEST_F(Assembly, AnExecutableBeyondTheCeilingIsRefusedBeforeAnythingIsWritten) {
  WriteFile(data + "demo.exe", "earlier executable");
  const auto big = [&](uint64_t size) {
    std::filesystem::resize_file(base::PathFromUtf8(temp + "Attach.cwv"), size);
  };
  big(converter::kLargestExecutable - player.size() + 1);
  EXPECT_EQ(converter::AssembleExecutable(c.run), Result::TooLarge);
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");
  EXPECT_EQ(FilesIn(data), (Lines{"demo.exe"}));
  EXPECT_TRUE(c.view.log.empty());

  // One byte less fits; written for real it would take 2 GB, so the check
  // is only shown to let it through by the progress it makes until the
  // write fails on a target that cannot be created.
  big(converter::kLargestExecutable - player.size());
  c.view.executable_name = "missing/demo.exe";
  EXPECT_THROW(converter::AssembleExecutable(c.run), base::EFCreateError);
  std::filesystem::remove(base::PathFromUtf8(temp + "Attach.cwv"));
}

#ifdef _WIN32
// Windows enforces sharing, so files in use can be shown to fail as they do
// for users: the earlier executable survives and no partial file remains.
TEST_F(Assembly, FilesInUseLeaveTheEarlierExecutableAsItWas) {
  WriteFile(data + "demo.exe", "earlier executable");
  WriteFile(data + "demo.exe.part", "left by a killed conversion");
  {
    auto held = base::FileStream::OpenRead(temp + "Attach.cwv", base::Share::DenyNone);
    try {
      converter::AssembleExecutable(c.run);
      ADD_FAILURE() << "no error";
    } catch (const base::EFOpenError& e) {
      EXPECT_EQ(e.Message(), WithReason("ファイル " + temp + "Attach.cwv は開けません", 32));  // a sharing violation
    }
  }
  EXPECT_EQ(c.view.TakeLog(), (Lines{"progress 66"}));
  {
    auto running = base::FileStream::OpenRead(data + "demo.exe", base::Share::DenyWrite);
    try {
      converter::AssembleExecutable(c.run);
      ADD_FAILURE() << "no error";
    } catch (const base::EFCreateError& e) {
      // In use, whatever the move's own error (a denied access where the
      // holder does not let it be replaced), and what to do about it.
      EXPECT_EQ(e.ErrorCode(), 32);
      EXPECT_EQ(e.Message(), WithReason("ファイル " + data + "demo.exe を作成できません", 32) +
                                 "\r\nこのファイルを使っているプログラム（実行中のこの実行ファイルなど）を終了してから、"
                                 "もう一度変換して下さい。以前の実行ファイルはそのままです。");
    }
  }
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");
  EXPECT_EQ(FilesIn(data), (Lines{"demo.exe"}));
}
#endif

#ifndef _WIN32
// A full disk, made with a limit on the size of files that this process
// writes: the player fits, the executable does not.
TEST_F(Assembly, AFullDiskRaisesTheWriteErrorAndLeavesTheEarlierExecutable) {
  WriteFile(data + "demo.exe", "earlier executable");
  WriteFile(data + "demo.exe.part", "left by a killed conversion");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = player.size() + 100;
  auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  try {
    converter::AssembleExecutable(c.run);
    ADD_FAILURE() << "no error";
  } catch (const base::EWriteError& e) {
    // The fixed text, then the executable and the system's reason.
    EXPECT_EQ(e.Message(), "ストリームへの書き込みエラー\r\n実行ファイル " + data + "demo.exe を書き込めません。" +
                               base::SystemErrorText(EFBIG));
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, saved_handler);
  EXPECT_EQ(c.view.TakeLog(), (Lines{"progress 66"}));
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");
  EXPECT_EQ(FilesIn(data), (Lines{"demo.exe"}));
}
#endif

// --- Companion files -----------------------------------------------------------

namespace {

const std::string kNotepopText =
    "この設定ファイルは『再生中にメッセージを表示する』機能が使われているため\r\n"
    "作成したexeと同じ場所にNotepop.exeを置く必要があります。\r\n\r\n"
    "デモ.exeと同時にNotepop.exeも作成しますか？";
const std::string kPwrnapText =
    "この設定ファイルは『スタンバイ』または『休止』機能が使われているため\r\n"
    "作成したexeと同じ場所にPwrnap.exeを置く必要があります。\r\n\r\n"
    "デモ.exeと同時にPwrnap.exeも作成しますか？";
const std::string kWebjumpText =
    "この設定ファイルは『ＵＲＬ』機能が使われているため\r\n"
    "作成したexeと同じ場所にWebjump.exeを置く必要があります。\r\n\r\n"
    "デモ.exeと同時にWebjump.exeも作成しますか？";
const std::string kLinkageText =
    "この設定ファイルは『連携』機能が使われていますが、\r\n"
    "連携先の設定ファイルをexeに含めることはできません。\r\n\r\n"
    "指定した設定ファイルのみexe化しました";
const std::string kImageFinderText =
    "この設定ファイルは『画像認識』機能が使われているため\r\n"
    "作成したexeと同じ場所に必要ファイル(計1個)を置く\r\n必要があります。\r\n\r\n"
    "デモ.exeと同じ場所に必要ファイルも出力しますか？";

}  // namespace

TEST_F(Assembly, CompanionOffersComeInOrderAndOnlyYesCopies) {
  for (const char* name : {"Notepop.exe", "Pwrnap.exe", "Webjump.exe", "Pixseek.exe", "highgui200.dll"})
    WriteFile(program + name, std::string("new ") + name);
  WriteFile(data + "Notepop.exe", "the user's own");  // never overwritten
  c.run.FeatureFlags = {true, true, true, true, true};
  c.view.executable_name = "デモ.exe";
  c.boxes.answers = {true, false, true, true};  // Notepop, Pwrnap, Webjump, image finder

  ASSERT_EQ(converter::AssembleExecutable(c.run), Result::Written);
  converter::OfferCompanionFiles(c.run);
  // The last box says what the Yes answers did: Notepop.exe was there already.
  const std::string copied =
      "デモ.exeと同じ場所に、次のファイルをコピーしました。\r\n\r\nWebjump.exe\r\nPixseek.exe\r\n"
      "\r\n次のファイルはコピーしませんでした（同じ名前のファイルが既にあるか、コピー元が見つかりません）。\r\n"
      "\r\nNotepop.exe";
  EXPECT_EQ(c.boxes.shown, (Lines{"confirm: " + kNotepopText, "confirm: " + kPwrnapText, "confirm: " + kWebjumpText,
                                  "information: " + kLinkageText, "confirm: " + kImageFinderText,
                                  "information: " + copied}));
  Lines tried;
  for (const char* name : {"Notepop.exe", "Webjump.exe", "Pixseek.exe"})
    tried.push_back(program + name + " -> " + data + name);
  EXPECT_EQ(c.system.copies, tried);
  EXPECT_EQ(FilesIn(data), (Lines{"Notepop.exe", "Pixseek.exe", "Webjump.exe", "デモ.exe"}));
  EXPECT_EQ(ReadFile(data + "Notepop.exe"), "the user's own");
  EXPECT_EQ(ReadFile(data + "Webjump.exe"), "new Webjump.exe");
}

TEST_F(Assembly, AnsweringNoCopiesNothing) {
  c.run.FeatureFlags = {true, true, true, false, true};
  c.boxes.answers = {false, false, false, false};
  converter::OfferCompanionFiles(c.run);
  EXPECT_EQ(c.boxes.shown.size(), 4u);
  EXPECT_TRUE(c.system.copies.empty());

  // Only the flags that are set bring their box.
  c.boxes.shown.clear();
  c.run.FeatureFlags = {false, false, true, false, false};
  c.boxes.answers = {false};
  c.view.executable_name = "デモ.exe";
  converter::OfferCompanionFiles(c.run);
  EXPECT_EQ(c.boxes.shown, (Lines{"confirm: " + kWebjumpText}));

  // Yes with nothing to copy: the last box says so.
  c.boxes.shown.clear();
  c.boxes.answers = {true};
  converter::OfferCompanionFiles(c.run);
  EXPECT_EQ(c.boxes.shown,
            (Lines{"confirm: " + kWebjumpText,
                   "information: デモ.exeと同じ場所にコピーしたファイルはありません。\r\n"
                   "\r\n次のファイルはコピーしませんでした（同じ名前のファイルが既にあるか、コピー元が見つかりません）。\r\n"
                   "\r\nWebjump.exe"}));
}

// The image finder is linked statically: the offer counts and copies the
// one program that ships, whatever else lies in the converter's folder.
TEST_F(Assembly, TheImageFinderOfferCountsAndCopiesWhatShips) {
  EXPECT_EQ(converter::kImageFinderFiles.size(), 1u);
  EXPECT_NE(kImageFinderText.find("(計" + std::to_string(converter::kImageFinderFiles.size()) + "個)"),
            std::string::npos);
  WriteFile(program + "Pixseek.exe", "finder");
  WriteFile(program + "cv100.dll", "not ours");
  c.run.FeatureFlags.NeedsImageFinder = true;
  c.view.executable_name = "デモ.exe";
  c.boxes.answers = {true};
  converter::OfferCompanionFiles(c.run);
  EXPECT_EQ(c.system.copies, (Lines{program + "Pixseek.exe -> " + data + "Pixseek.exe"}));
  EXPECT_EQ(c.boxes.shown.back(), "information: デモ.exeと同じ場所に、次のファイルをコピーしました。\r\n\r\nPixseek.exe");
}
