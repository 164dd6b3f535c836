#include "converter/conversion_run.h"
#include "converter/start_up.h"
#include "converter/starter_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "base/exception.h"
#include "converter/pe_image.h"
#include "fakes.h"
#include "settings_fixtures.h"
#include "test_support.h"
#include "tools/stub_tool.h"

using namespace testing_support;
using converter::OptionControl;
using converter::WindowRect;
using Lines = std::vector<std::string>;

namespace {

// The fake view logs a title change as the word title and the new text, so these constants are
// whole log lines.
const std::string kStep0 = "title Clickweaver設定ファイルの選択";
const std::string kStep1 = "title 作成する実行ファイルの設定";
const std::string kStep2 = "title 作成する実行ファイルの名前";
const std::string kStep3 = "title 作成完了！";
// The fake boxes put the kind of box in front of its text. That prefix is how a test tells a
// warning from a default error box.
const std::string kMissing = "warning: " + std::string(converter::kMissingFileWarning);
const std::string kFormat = "warning: " + std::string(converter::kFormatWarning);
const std::string kBuildFailed = "warning: " + std::string(converter::kBuildFailedWarning);

// A box's text as the caller reads it: on one line, as the run writes it.
std::string OneLine(std::string_view text) {
  std::string line;
  bool pending_break = false;
  for (char ch : text) {
    if (ch == '\r' || ch == '\n') {
      pending_break = true;
      continue;
    }
    // A break after a word of ASCII (a file name, a reason in English)
    // stands as a space.
    if (pending_break && !line.empty() && line.back() > ' ' && line.back() < 0x7f) line += ' ';
    pending_break = false;
    line += ch;
  }
  return line;
}

// A converter installed in program/, with its temporary folder, and a
// settings file data/demo.cwv.
class Run : public testing::Test {
 protected:
  // Members are initialised in the order they are declared, and Sub reads root, so root has to
  // stay first. The converter comes last because it takes the program and temp paths.
  TempDir root;
  std::string program = Sub("program");
  std::string temp = Sub("temp");
  std::string data = Sub("data");
  std::string settings = data + "demo.cwv";
  // The plain bytes of the player. Each built executable has to begin with exactly these, followed
  // by the settings text.
  std::string player = PeImage(6000, 3);
  fakes::Converter c{program, temp};

  Run() {
    // The phrase has to equal the one the fake system hands out by default; tests for a wrong
    // phrase change the fake's side instead.
    WriteFile(program + "Cwvcom.dat", tools::PackStub(player, "Tandem Quills"));
    WriteFile(settings, fixtures::Bytes(fixtures::Lines()));
  }

  // The returned path ends in a slash, so callers append file names directly. The folder must not
  // need missing parents, since create_directory makes a single level.
  std::string Sub(const std::string& name) {
    std::filesystem::create_directory(base::PathFromUtf8(root.File(name)));
    return root.File(name) + "/";
  }

  // The wizard as a user drives it: the path typed on page 0, then Next.
  void WalkTo(int step) {
    c.view.SetSettingsPathText(settings);
    // The assertion in the loop also ends it: a step that refuses would leave CurrentStep
    // unchanged and the loop would never finish. It only leaves WalkTo, though, and the calling
    // test goes on after it.
    while (c.run.CurrentStep < step) {
      const int before = c.run.CurrentStep;
      c.run.GoNext();
      ASSERT_EQ(c.run.CurrentStep, before + 1) << testing::PrintToString(c.boxes.shown);
    }
    // Throws away the log of the walk, so that the test's next TakeLog holds only what the test
    // itself caused.
    c.view.TakeLog();
  }
};

}  // namespace

TEST_F(Run, TheWizardWalksThroughItsFourSteps) {
  c.view.SetSettingsPathText(settings);
  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 1);
  // The settings file is compared with the temporary files under the lock.
  EXPECT_EQ(c.view.TakeLog(), (Lines{"lock", "unlock", kStep1, "page 1", "back on"}));
  EXPECT_EQ(c.run.SettingsFolder, data);

  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 2);
  EXPECT_EQ(c.view.TakeLog(), (Lines{"progress 0", kStep2, "page 2"}));
  EXPECT_EQ(c.view.executable_name, "demo.exe");

  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 3);
  // The conversion lock spans the temporary files' use, and nothing else.
  EXPECT_EQ(c.view.TakeLog(), (Lines{"lock", "progress 33", "progress 66", "progress 100", "unlock", kStep3,
                                     "output " + data + "demo.exe", "page 3", "next off", "back off"}));
  EXPECT_EQ(c.system.lock_names, (Lines{"WeavepackerConversionMutex", "WeavepackerConversionMutex"}));
  EXPECT_EQ(c.system.pauses, std::vector<int>{100});
  EXPECT_EQ(ReadFile(data + "demo.exe").substr(0, player.size()), player);

  // Page 3 has no Next and no Back; the link goes back to page 0.
  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 3);
  c.run.RestartWizard();
  EXPECT_EQ(c.run.CurrentStep, 0);
  EXPECT_EQ(c.view.TakeLog(), (Lines{kStep0, "page 0", "back off", "next on"}));
  c.view.settings_path.clear();
  c.run.RestartWizard();
  EXPECT_EQ(c.view.TakeLog().back(), "next off");
  EXPECT_TRUE(c.boxes.shown.empty());
}

TEST_F(Run, BackEntersTheEarlierStepAnewAndTheNameIsProposedAgain) {
  WalkTo(2);
  c.view.executable_name = "changed.exe";
  c.run.GoBack();
  EXPECT_EQ(c.run.CurrentStep, 1);
  EXPECT_EQ(c.view.TakeLog(), (Lines{"lock", "unlock", kStep1, "page 1", "back on"}));
  c.run.GoNext();
  EXPECT_EQ(c.view.executable_name, "demo.exe");
  c.view.TakeLog();

  c.run.GoBack();
  c.run.GoBack();
  EXPECT_EQ(c.run.CurrentStep, 0);
  EXPECT_EQ(c.view.TakeLog(), (Lines{"lock", "unlock", kStep1, "page 1", "back on", kStep0, "page 0", "back off"}));
  EXPECT_TRUE(c.view.next_enabled);  // untouched by step 0
  EXPECT_EQ(c.view.settings_path, settings);
  c.run.GoBack();  // nothing before step 0
  EXPECT_TRUE(c.view.TakeLog().empty());
}

TEST_F(Run, FailingStepsWarnAndStayWhereTheyWere) {
  // A missing file, then a file of another format: step 0 stays.
  c.view.SetSettingsPathText(data + "none.cwv");
  c.run.GoNext();
  WriteFile(data + "short.cwv", "C\r\n");
  c.view.SetSettingsPathText(data + "short.cwv");
  c.run.GoNext();
  EXPECT_EQ(c.boxes.shown, (Lines{kMissing, kFormat}));
  EXPECT_EQ(c.run.CurrentStep, 0);
  EXPECT_EQ(c.view.TakeLog(), (Lines{"lock", "unlock"}));  // only the file that is there was compared

  // Step 3 without a player stub: page 2 stays with the progress at 33 and
  // Next enabled; once the stub is back, Next builds.
  c.boxes.shown.clear();
  WalkTo(2);
  std::filesystem::rename(base::PathFromUtf8(program + "Cwvcom.dat"), base::PathFromUtf8(program + "kept"));
  c.run.GoNext();
  EXPECT_EQ(c.boxes.shown, (Lines{kBuildFailed}));
  EXPECT_EQ(c.run.CurrentStep, 2);
  EXPECT_EQ(c.view.TakeLog(), (Lines{"lock", "progress 33", "unlock"}));
  EXPECT_TRUE(c.view.next_enabled);
  std::filesystem::rename(base::PathFromUtf8(program + "kept"), base::PathFromUtf8(program + "Cwvcom.dat"));
  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 3);
}

TEST_F(Run, BackFromPage2AfterTheFileWentLeavesThePageButReturnsToStep0) {
  WalkTo(2);
  std::filesystem::remove(base::PathFromUtf8(settings));
  // Going back to step 1 reads the settings file again. With the file gone that fails, and the run
  // falls through to step 0 while the window keeps showing page 2.
  c.run.GoBack();
  EXPECT_EQ(c.boxes.shown, (Lines{kMissing}));
  EXPECT_EQ(c.run.CurrentStep, 0);
  EXPECT_TRUE(c.view.TakeLog().empty());  // page 2 is still on screen
  EXPECT_EQ(c.view.page, 2);
  // At step 0 there is nothing further back, so a second Back neither warns again nor reads the
  // file.
  c.run.GoBack();
  EXPECT_EQ(c.boxes.shown.size(), 1u);

  // CurrentStep and not the visible page decides what Next does: from page 2 it runs step 0's
  // check and lands on page 1.
  WriteFile(settings, fixtures::Bytes(fixtures::Lines()));
  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 1);
  EXPECT_EQ(c.view.page, 1);
}

TEST_F(Run, AnErrorInsideAStepPassesToTheCallerAndTheStepStays) {
  WalkTo(2);
  std::filesystem::create_directory(base::PathFromUtf8(data + "demo.exe"));
  EXPECT_THROW(c.run.GoNext(), base::EFCreateError);
  EXPECT_EQ(c.run.CurrentStep, 2);
  EXPECT_EQ(c.view.TakeLog(), (Lines{"lock", "progress 33", "unlock"}));

  // The window's handlers show such errors in the default error box.
  EXPECT_FALSE(converter::ShowErrors(c.boxes, [&] { c.run.GoNext(); }));
  EXPECT_EQ(c.boxes.shown,
            (Lines{"error: " + WithReason("ファイル " + data + "demo.exe を作成できません", "同じ名前のフォルダがあります。")}));
}

// --- Options -------------------------------------------------------------------

TEST_F(Run, StoredOptionsAreReadInOrderWithTheirDefaults) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> stored;
    // Half of 1280 - 479 is 400.5 and counts as 401; half of 1024 - 308 is 358. Left and Top fall
    // back to the centre separately, so a stored Left of -200 with a Top of abc gives -200, 358.
    WindowRect bounds;
    // With nothing stored, rad1 and the three run options are on and rad2 is off. Any number but 0
    // counts as on, such as 2 or -1, and text that is no number takes the default: a rad2 of " 1"
    // stays off. If both radio buttons are stored on, rad2 wins. While rad1 is on, the run options
    // are forced on and their boxes disabled.
    bool rad1, rad2, douji, end_close, hot_close, boxes_enabled;
  };
  // A 479 x 308 window on a 1280 x 1024 screen is centred at 401, 358.
  const Case cases[] = {
      {"nothing stored", {}, {401, 358, 479, 308}, true, false, true, true, true, false},
      {"tray icon", {{"rad1", "0"}, {"rad2", "1"}, {"Douji", "0"}}, {401, 358, 479, 308}, false, true, false, true, true,
       true},
      {"hidden forces the run options", {{"rad1", "1"}, {"Douji", "0"}, {"EndClose", "0"}}, {401, 358, 479, 308}, true,
       false, true, true, true, false},
      {"both radio buttons", {{"rad1", "1"}, {"rad2", "1"}, {"HotClose", "0"}}, {401, 358, 479, 308}, false, true,
       true, true, false, true},
      {"neither radio button", {{"rad1", "0"}, {"rad2", "0"}}, {401, 358, 479, 308}, false, false, true, true, true,
       true},
      {"positions and odd numbers",
       {{"Left", "-200"}, {"Top", "abc"}, {"rad1", "0"}, {"rad2", "2"}, {"Douji", "-1"}, {"EndClose", ""},
        {"HotClose", "+-0"}},
       {-200, 358, 479, 308}, false, true, true, true, true, true},
      {"not numbers", {{"Left", "12abc"}, {"Top", "+7"}, {"rad2", " 1"}, {"Douji", "99999999999"}},
       {401, 7, 479, 308}, true, false, true, true, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fakes::Converter f{program, temp};
    f.options.values = k.stored;
    f.run.FormCreate({"Cwvpack.exe"});
    EXPECT_TRUE(f.options.opened);
    EXPECT_EQ(f.view.bounds, k.bounds);
    EXPECT_EQ(f.view.states[OptionControl::Rad1], k.rad1);
    EXPECT_EQ(f.view.states[OptionControl::Rad2], k.rad2);
    EXPECT_EQ(f.view.states[OptionControl::Douji], k.douji);
    EXPECT_EQ(f.view.states[OptionControl::EndClose], k.end_close);
    EXPECT_EQ(f.view.states[OptionControl::HotClose], k.hot_close);
    EXPECT_EQ(f.view.check_boxes_enabled, k.boxes_enabled);
    // Starting up only reads: neither a default nor a corrected value is written back to the
    // store.
    EXPECT_TRUE(f.options.writes.empty());
  }
}

TEST_F(Run, ClosingSavesTheSevenValuesDeletesTheTemporaryFilesAndClosesHelp) {
  c.run.FormCreate({"Cwvpack.exe"});
  EXPECT_EQ(c.run.ProgramFolder, program);
  EXPECT_EQ(c.run.HelpFile, program + "CWVPACK.chm");
  EXPECT_EQ(c.run.TempFolder, temp);
  WalkTo(3);
  c.view.bounds = {-5, 20, 479, 308};
  // SetOptionState lets the radio buttons exclude each other, so rad1 is saved as 0 below. The
  // next line writes the state directly and changes that one value only.
  c.view.SetOptionState(OptionControl::Rad2, true);
  c.view.states[OptionControl::EndClose] = false;
  // The wizard keeps its temporary files after a successful build; they go on closing. Without
  // this check the assertions after closing would pass even if the files had never existed.
  ASSERT_TRUE(Exists(temp + "Player.dat") && Exists(temp + "Attach.cwv"));

  EXPECT_TRUE(c.run.FormCloseQuery());
  c.run.FormClose();
  // The order of the writes is checked as well as the values. The size is not saved, only the
  // position.
  EXPECT_EQ(c.options.writes, (Lines{"Left", "Top", "rad1", "rad2", "Douji", "EndClose", "HotClose"}));
  EXPECT_EQ(c.options.values, (std::map<std::string, std::string>{{"Left", "-5"},
                                                                   {"Top", "20"},
                                                                   {"rad1", "0"},
                                                                   {"rad2", "1"},
                                                                   {"Douji", "1"},
                                                                   {"EndClose", "0"},
                                                                   {"HotClose", "1"}}));
  EXPECT_FALSE(Exists(temp + "Player.dat"));
  EXPECT_FALSE(Exists(temp + "Attach.cwv"));
  EXPECT_EQ(c.system.help_closed, Lines{program + "CWVPACK.chm"});

  // A store that refuses the values: the error is shown, the files still go
  // and closing is still allowed.
  WriteFile(temp + "Attach.cwv", "x");
  // The fake refuses from the first value on, and the saving stops there: one box for Left, none
  // for the six values after it.
  c.options.fail_writes = true;
  EXPECT_TRUE(c.run.FormCloseQuery());
  EXPECT_EQ(c.boxes.shown, Lines{"error: cannot write Left"});
  EXPECT_FALSE(Exists(temp + "Attach.cwv"));
}

// A user's own "Attach.cwv" in the temporary folder, chosen as the settings
// file: refused, and closing the wizard leaves it where it is.
TEST_F(Run, ATemporaryFileChosenAsSettingsIsRefusedAndKeptOnClosing) {
  // Kept to prove that the file's content, and not just its presence, survives the refusal and the
  // closing.
  const std::string users = fixtures::Bytes(fixtures::Lines());
  WriteFile(temp + "Attach.cwv", users);
  // With both temporary names present, closing has to tell them apart: the one that is the
  // settings file stays, the other is deleted.
  WriteFile(temp + "Player.dat", "left by an earlier run");
  c.run.FormCreate({"Cwvpack.exe"});
  c.view.SetSettingsPathText(temp + "Attach.cwv");
  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 0);
  ASSERT_EQ(c.boxes.shown.size(), 1u);
  EXPECT_NE(c.boxes.shown[0].find("一時ファイルと同じファイルです"), std::string::npos);
  // Failure holds the class of the last refusal even in the wizard, where no exit code is set.
  EXPECT_EQ(c.run.Failure, converter::ExitCode::SettingsUnreadable);
  EXPECT_TRUE(c.run.FormCloseQuery());
  EXPECT_EQ(ReadFile(temp + "Attach.cwv"), users);
  EXPECT_FALSE(Exists(temp + "Player.dat"));  // ours: deleted as ever

  // The unattended run refuses it the same way and writes nothing.
  fakes::Converter f{program, temp};
  // On the unattended path FormCreate both refuses the file and does the cleaning up, so no
  // closing call follows.
  f.run.FormCreate({"Cwvpack.exe", "-s", temp + "Attach.cwv"});
  EXPECT_EQ(f.boxes.shown, c.boxes.shown);
  EXPECT_NE(f.system.exit_code, 0);
  EXPECT_EQ(ReadFile(temp + "Attach.cwv"), users);
  EXPECT_FALSE(Exists(temp + "Player.dat"));
  EXPECT_FALSE(Exists(temp + "Attach.exe"));
}

// --- The unattended run --------------------------------------------------------

TEST_F(Run, SilentRunConvertsWithTheLoadedOptionsAndEndsWithCode0) {
  c.options.values = {{"rad1", "0"}, {"rad2", "1"}, {"Douji", "0"}, {"Left", "10"}};
  c.run.FormCreate({"Cwvpack.exe", "-s", settings});
  EXPECT_EQ(c.system.exit_code, 0);
  // The silent run goes through the same steps as the wizard and ends on the same last step.
  EXPECT_EQ(c.run.CurrentStep, 3);
  EXPECT_EQ(c.system.application_title, "EXE生成中…");
  EXPECT_EQ(c.view.caption, "EXE生成中…");
  // The stored position is loaded as usual, but the window gets no size.
  EXPECT_EQ(c.view.bounds.Left, 10);
  EXPECT_EQ(c.view.bounds.Width, 0);
  EXPECT_EQ(c.view.bounds.Height, 0);
  // Tray icon, not at launch, exit at end, exit on the control key.
  std::string header = fixtures::Header();
  header[0] = '1', header[56] = '-', header[69] = '0', header[70] = '1';
  // The executable is the player, the header rewritten for the loaded options, and the rest of the
  // settings file byte for byte. The + 2 skips the line break after the original header, which has
  // the same length as the rewritten one.
  EXPECT_EQ(ReadFile(data + "demo.exe"), player + header + "\r\n" +
                                             fixtures::Bytes(fixtures::Lines()).substr(header.size() + 2));
  // No options saved, and the temporary files went before the lock did.
  EXPECT_TRUE(c.options.writes.empty());
  EXPECT_FALSE(Exists(temp + "Player.dat") || Exists(temp + "Attach.cwv"));
  EXPECT_TRUE(c.boxes.shown.empty());
}

// What a run killed in the middle would leave, as the console program that
// started it learns it: the temporary files and the partial executable
// while the lock is held, nothing after an unattended run, the temporary
// files after a conversion in the wizard, which keeps them until it closes.
TEST_F(Run, TheStarterLearnsWhatAKilledRunWouldLeave) {
  const std::string while_held = "leave " + temp + "Attach.cwv\nleave " + temp + "Player.dat\nleave " + data +
                                 "demo.exe.part\nclear\n";
  c.run.FormCreate({"Cwvpack.exe", "-s", settings, "/quiet"});
  EXPECT_EQ(c.system.starter, while_held);
  EXPECT_EQ(converter::ReadStarterReport(c.system.starter).Leftovers, Lines{});

  fakes::Converter wizard{program, temp};
  wizard.view.SetSettingsPathText(settings);
  for (int step = 1; step <= 3; ++step) wizard.run.GoNext();
  ASSERT_EQ(wizard.run.CurrentStep, 3);
  EXPECT_EQ(wizard.system.starter, while_held + "leave " + temp + "Attach.cwv\nleave " + temp + "Player.dat\n");
  EXPECT_EQ(converter::ReadStarterReport(wizard.system.starter).Leftovers, (Lines{temp + "Attach.cwv", temp + "Player.dat"}));
}

TEST(StarterReport, OnlyALastWordOfDoneIsProofAndTheLinesSayWhatIsLeft) {
  struct Case {
    std::string bytes;
    std::optional<int> code;
    Lines leftovers;
  };
  const Case cases[] = {
      {"", std::nullopt, {}},
      {converter::DoneMessage(0), 0, {}},
      {converter::LeaveMessage("a") + converter::LeaveMessage("b") + converter::DoneMessage(6), 6, {"a", "b"}},
      {converter::LeaveMessage("a") + converter::LeaveMessage("b") + converter::LeaveMessage("a"), std::nullopt,
       {"a", "b"}},
      {converter::LeaveMessage("a") + std::string(converter::kClearMessage) + converter::LeaveMessage("c"),
       std::nullopt, {"c"}},
      // Killed in the middle of a message: the part said nothing.
      {converter::LeaveMessage("a") + "done 0", std::nullopt, {"a"}},
      {"leave b", std::nullopt, {}},
      {"done x\n", std::nullopt, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bytes);
    const converter::StarterReport report = converter::ReadStarterReport(k.bytes);
    EXPECT_EQ(report.ExitCode, k.code);
    EXPECT_EQ(report.Leftovers, k.leftovers);
  }
  const std::string unfinished =
      "エラー: Cwvpack.exe が変換の途中で終了しました（強制終了されたか、異常終了しました）。実行ファイルは作成されていません。";
  EXPECT_EQ(converter::UnfinishedLine({"Cwvpack.exe", "-s", "C:\\d\\big.cwv", "/quiet"},
                                      {"C:\\t\\Attach.cwv", "C:\\d\\big.exe.part"}),
            "C:\\d\\big.cwv: " + unfinished + "残っている可能性のあるファイル: C:\\t\\Attach.cwv、C:\\d\\big.exe.part。"
            "これらは次の変換が削除します（.part は同じ実行ファイルを次に作成したとき）。もう一度変換して下さい。");
  EXPECT_EQ(converter::UnfinishedLine({"Cwvpack.exe"}, {}), unfinished + "残ったファイルはありません。もう一度変換して下さい。");
}

TEST_F(Run, SilentRunThatWritesNothingEndsWithTheCodeOfItsClassAfterOneBox) {
  WriteFile(data + "other.cwv", "not a settings file");
  std::filesystem::create_directory(base::PathFromUtf8(data + "locked.exe"));
  WriteFile(data + "locked.cwv", fixtures::Bytes(fixtures::Lines()));
  struct Case {
    Lines args;
    std::string box;
    converter::ExitCode code;
  };
  using enum converter::ExitCode;
  const Case cases[] = {
      {{"Cwvpack.exe", "-s"}, kMissing, SettingsUnreadable},
      {{"Cwvpack.exe", "-s", data + "none.cwv"}, kMissing, SettingsUnreadable},
      {{"Cwvpack.exe", "-s", data + "other.cwv"}, kFormat, NotSettingsFile},
      {{"Cwvpack.exe", "-s", data + "locked.cwv"},
       "error: " + WithReason("ファイル " + data + "locked.exe を作成できません", "同じ名前のフォルダがあります。"),
       OutputUnwritable},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.box);
    fakes::Converter f{program, temp};
    f.run.FormCreate(k.args);
    EXPECT_EQ(f.boxes.shown, Lines{k.box});
    EXPECT_EQ(f.system.exit_code, static_cast<int>(k.code));
  }
  std::filesystem::remove(base::PathFromUtf8(program + "Cwvcom.dat"));
  fakes::Converter f{program, temp};
  f.run.FormCreate({"Cwvpack.exe", "-s", settings});
  EXPECT_EQ(f.boxes.shown, Lines{"warning: プレイヤーファイル " + program + "Cwvcom.dat がありません。\r\n" +
                                 "実行ファイルの作成に失敗しました。"});
  EXPECT_EQ(f.system.exit_code, static_cast<int>(StubUnusable));
  EXPECT_FALSE(Exists(data + "demo.exe"));
}

TEST_F(Run, WithoutTheConversionLockNothingIsWrittenAndTheRunFails) {
  WriteFile(data + "demo.exe", "earlier executable");
  WalkTo(2);
  c.system.refuse_lock = true;
  c.run.GoNext();
  EXPECT_EQ(c.boxes.shown, Lines{"warning: " + std::string(converter::kLockWarning)});
  EXPECT_EQ(c.run.CurrentStep, 2);
  // Not even the lock line or the first progress step appears: without the lock the step gives up
  // before it touches a file.
  EXPECT_TRUE(c.view.TakeLog().empty());
  EXPECT_FALSE(Exists(temp + "Attach.cwv"));
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");

  // Closing without the lock leaves the temporary files to their user.
  WriteFile(temp + "Attach.cwv", "another converter's");
  // Deleting the temporary files needs the same lock as the conversion, since another converter
  // may be using them. Closing itself is allowed all the same.
  EXPECT_TRUE(c.run.FormCloseQuery());
  EXPECT_EQ(ReadFile(temp + "Attach.cwv"), "another converter's");

  fakes::Converter f{program, temp};
  f.system.refuse_lock = true;
  f.run.FormCreate({"Cwvpack.exe", "-s", settings});
  EXPECT_EQ(f.boxes.shown, Lines{"warning: " + std::string(converter::kLockWarning)});
  EXPECT_EQ(f.system.exit_code, static_cast<int>(converter::ExitCode::LockTimeout));
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");
}

TEST_F(Run, SilentRunRefusesABadStubAndAnOutputThatIsTheSettingsFile) {
  // Saved because a block below overwrites the stub with a cut version and has to put it back.
  const std::string stub = ReadFile(program + "Cwvcom.dat");
  const std::string bad_stub_box = "warning: プレイヤーファイル " + program +
                                   "Cwvcom.dat を復号しても実行ファイルになりません。\r\n"
                                   "キーフレーズ（Cwvpack.ini）か、プレイヤーファイルが間違っています。";
  WriteFile(data + "demo.exe", "earlier executable");
  {
    fakes::Converter f{program, temp};
    // One letter short of the phrase the stub was packed with. The run must notice that the
    // decrypted bytes are no executable before it replaces the earlier one.
    f.system.key_phrase = "Tandem Quils";
    f.run.FormCreate({"Cwvpack.exe", "-s", settings});
    EXPECT_EQ(f.boxes.shown, Lines{bad_stub_box});
    EXPECT_EQ(f.system.exit_code, static_cast<int>(converter::ExitCode::StubUnusable));
  }
  {
    // A stub cut off after 4096 bytes ends in the same message as a wrong phrase, since neither
    // yields an executable.
    WriteFile(program + "Cwvcom.dat", stub.substr(0, 4096));
    fakes::Converter f{program, temp};
    f.run.FormCreate({"Cwvpack.exe", "-s", settings});
    EXPECT_EQ(f.boxes.shown, Lines{bad_stub_box});
    EXPECT_EQ(f.system.exit_code, static_cast<int>(converter::ExitCode::StubUnusable));
    WriteFile(program + "Cwvcom.dat", stub);
  }
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");

  // A settings file named like the executable it would become, reached
  // directly and through the current folder.
  const std::string bytes = fixtures::Bytes(fixtures::Lines());
  // The output name is the settings name with the extension exe, so x.exe would be written over
  // itself.
  WriteFile(data + "x.exe", bytes);
  // The current folder belongs to the whole process, so it is kept here and set back once the
  // relative paths have been tried.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(base::PathFromUtf8(data));
  // Three spellings of one file. A comparison of the path texts alone would have to cope with all
  // of them, and the settings must survive each time.
  for (const std::string& path : {data + "x.exe", std::string("x.exe"), std::string("./x.exe")}) {
    SCOPED_TRACE(path);
    fakes::Converter f{program, temp};
    f.run.FormCreate({"Cwvpack.exe", "-s", path});
    EXPECT_EQ(f.boxes.shown, Lines{"warning: 作成する実行ファイル " + converter::FolderOf(path) +
                                   "x.exe は、設定ファイルと同じファイルです。\r\n"
                                   "設定ファイルを上書きしないよう、別の名前にして下さい。"});
    EXPECT_EQ(f.system.exit_code, static_cast<int>(converter::ExitCode::OutputUnwritable));
    EXPECT_EQ(ReadFile(data + "x.exe"), bytes);
  }
  // A relative path that is not the output converts beside itself.
  fakes::Converter f{program, temp};
  // Has to run before the current folder is set back, as demo.cwv is looked up in the data folder.
  f.run.FormCreate({"Cwvpack.exe", "-s", "demo.cwv"});
  std::filesystem::current_path(saved);
  EXPECT_EQ(f.system.exit_code, 0);
  EXPECT_TRUE(f.boxes.shown.empty());
  EXPECT_EQ(ReadFile(data + "demo.exe").substr(0, player.size()), player);
}

TEST_F(Run, TheWizardRefusesANameThatIsTheSettingsFileAndStaysOnPage2) {
  const std::string bytes = ReadFile(settings);
  WalkTo(2);
  c.view.executable_name = "demo.cwv";
  c.run.GoNext();
  EXPECT_EQ(c.boxes.shown, Lines{"warning: 作成する実行ファイル " + data +
                                 "demo.cwv は、設定ファイルと同じファイルです。\r\n"
                                 "設定ファイルを上書きしないよう、別の名前にして下さい。"});
  EXPECT_EQ(c.run.CurrentStep, 2);
  EXPECT_EQ(c.view.TakeLog(), (Lines{"lock", "progress 33", "unlock"}));
  EXPECT_EQ(ReadFile(settings), bytes);

  // A settings file kept in the converter's folder: the names of the
  // converter's own files are refused alike, whatever their case.
  const std::string stub = ReadFile(program + "Cwvcom.dat");
  WriteFile(program + "demo.cwv", bytes);
  c.view.SetSettingsPathText(program + "demo.cwv");
  c.run.GoBack();
  c.run.GoBack();
  c.run.GoNext();
  c.run.GoNext();
  ASSERT_EQ(c.run.CurrentStep, 2);
  for (const char* name : {"Cwvcom.dat", "CWVPACK.INI", "cwvpack.exe"}) {
    c.boxes.shown.clear();
    c.view.executable_name = name;
    c.run.GoNext();
    EXPECT_EQ(c.boxes.shown, Lines{"warning: 作成する実行ファイル " + program + name +
                                   " は、変換プログラム（Cwvpack）自身のファイルです。\r\n"
                                   "上書きしないよう、別の名前か、別のフォルダにして下さい。"});
    EXPECT_EQ(c.run.CurrentStep, 2);
  }
  EXPECT_EQ(ReadFile(program + "Cwvcom.dat"), stub);
  EXPECT_FALSE(Exists(program + "CWVPACK.INI") || Exists(program + "cwvpack.exe"));

  // Another name builds.
  c.boxes.shown.clear();
  c.view.executable_name = "demo.exe";
  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 3);
}

TEST_F(Run, OnlyAnExactMinusSStartsTheSilentRun) {
  for (const Lines& args : {Lines{"Cwvpack.exe", "-S", settings}, Lines{"Cwvpack.exe", "/s", settings},
                            Lines{"Cwvpack.exe", "-s" + settings}, Lines{"Cwvpack.exe", settings, "-s"},
                            Lines{"Cwvpack.exe", settings}}) {
    fakes::Converter f{program, temp};
    f.run.FormCreate(args);
    // An exit code that was never set means that the program goes on as the wizard.
    EXPECT_FALSE(f.system.exit_code.has_value());
    EXPECT_EQ(f.view.settings_path, "");  // a path given alone does not fill the field
    EXPECT_EQ(f.run.CurrentStep, 0);
  }
}

// --- The unattended run's switches and exit codes ------------------------------

namespace {

// The executable the run writes for the fixture's settings file with the
// options given.
std::string Expected(const std::string& player, const converter::ConversionOptions& o,
                     const Lines& lines = fixtures::Lines()) {
  Lines rewritten = lines;
  // Only the first line depends on the options; the other lines go into the executable unchanged.
  rewritten[0] = converter::RewriteHeader(rewritten[0], o);
  return player + fixtures::Bytes(rewritten);
}

// The usage text's lines.
Lines UsageLines() {
  Lines lines;
  const std::string usage = converter::UsageText();
  // The condition is <= so that a text ending in a line break gives a last empty line. For an a
  // with a CRLF, size 3, the first round yields a and sets the position to 3, the second yields an
  // empty line and sets it to 5.
  for (size_t at = 0; at <= usage.size();) {
    size_t end = usage.find("\r\n", at);
    if (end == std::string::npos) end = usage.size();
    lines.push_back(usage.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Marks a file read-only (as the file system of this machine does), or
// takes the mark off.
void MakeReadOnly(const std::string& path, bool on) {
  // The overload with an error code does not throw, and the code is not looked at, so the call
  // also passes for a file that is not there.
  std::error_code ec;
  std::filesystem::permissions(base::PathFromUtf8(path), std::filesystem::perms::owner_write,
                               on ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add, ec);
}

std::string Written(const std::string& settings, const std::string& exe, size_t size) {
  return settings + ": 実行ファイル " + exe + " を作成しました (" + std::to_string(size) + " バイト)。";
}

}  // namespace

TEST_F(Run, QuietRunWritesLinesForTheCallerAndNeverABox) {
  c.run.FormCreate({"Cwvpack.exe", "-s", settings, "/quiet"});
  EXPECT_EQ(c.system.exit_code, 0);
  EXPECT_TRUE(c.boxes.shown.empty());
  const std::string exe = ReadFile(data + "demo.exe");
  // With nothing stored the run uses the default options, which an empty ConversionOptions stands
  // for.
  EXPECT_EQ(exe, Expected(player, {}));
  EXPECT_EQ(c.system.caller, Lines{Written(settings, data + "demo.exe", exe.size())});
  EXPECT_TRUE(c.options.writes.empty());
}

TEST_F(Run, TheSizeReportedIsThatOfTheExecutableThisRunWroteUnderTheLock) {
  // Another converter replaces the executable the moment the lock is free.
  c.system.on_unlock = [&] {
    // The hook may run when there is no executable yet, and must not create one then.
    if (Exists(data + "demo.exe")) WriteFile(data + "demo.exe", "another run's executable");
  };
  c.run.FormCreate({"Cwvpack.exe", "-s", settings, "/quiet"});
  EXPECT_EQ(c.system.exit_code, 0);
  EXPECT_EQ(ReadFile(data + "demo.exe"), "another run's executable");
  // The size has to be taken before the lock is released. Measured afterwards it would be the 24
  // bytes of the other run's text.
  EXPECT_EQ(c.system.caller, Lines{Written(settings, data + "demo.exe", Expected(player, {}).size())});
}

TEST_F(Run, EveryFailureHasItsExitCodeAndItsLineWithAndWithoutQuiet) {
  using enum converter::ExitCode;
  const std::string stub = ReadFile(program + "Cwvcom.dat");
  WriteFile(data + "other.cwv", "not a settings file");
  WriteFile(data + "demo.exe", "earlier executable");
  const std::string usage_error = "スイッチ 「/loud」 は使えません。";
  // A player that carries its checksum, with one byte of a section changed.
  std::string signed_player = player;
  const uint32_t sum = converter::ComputePeChecksum(signed_player.size(), 0x80 + 24 + 64,
                                                    [&](uint64_t o, void* out, size_t n) {
                                                      std::memcpy(out, signed_player.data() + o, n);
                                                    });
  std::memcpy(signed_player.data() + 0x80 + 24 + 64, &sum, 4);
  std::string damaged_player = signed_player;
  damaged_player[3000] = static_cast<char>(damaged_player[3000] ^ 0x40);
  const std::string damaged_stub = tools::PackStub(damaged_player, "Tandem Quills");
  const std::string key_advice =
      "プレイヤーファイルを暗号化したときのキーフレーズ（1 から 56 バイト）を書くか、KeyPhrase の行を消して出荷時のキーフレーズに戻して下さい。";
  struct Case {
    const char* what;
    Lines tail;  // after "-s"
    std::function<void(fakes::Converter&)> arrange;
    converter::ExitCode code;
    bool warning;      // else the default error box
    std::string text;  // as the box shows it
  };
  const Case cases[] = {
      {"no path", {}, {}, SettingsUnreadable, true, std::string(converter::kMissingFileWarning)},
      {"no file", {data + "none.cwv"}, {}, SettingsUnreadable, true, std::string(converter::kMissingFileWarning)},
      {"not settings", {data + "other.cwv"}, {}, NotSettingsFile, true, std::string(converter::kFormatWarning)},
      {"no stub", {settings}, [&](auto&) { std::filesystem::remove(base::PathFromUtf8(program + "Cwvcom.dat")); },
       StubUnusable, true, "プレイヤーファイル " + program + "Cwvcom.dat がありません。\r\n実行ファイルの作成に失敗しました。"},
      {"damaged stub", {settings}, [&](auto&) { WriteFile(program + "Cwvcom.dat", damaged_stub); }, StubUnusable,
       true,
       "プレイヤーファイル " + program + "Cwvcom.dat は壊れています（復号した実行ファイルのチェックサムが合いません）。\r\n" +
           "プレイヤーファイルを入れ直して下さい。"},
      {"read-only", {settings}, [&](auto&) { MakeReadOnly(data + "demo.exe", true); }, OutputUnwritable, true,
       "作成する実行ファイル " + data + "demo.exe は読み取り専用のため、上書きできません。\r\n" +
           "読み取り専用を外すか、別の名前にして下さい。"},
      // Stubs that no key deciphers: Japanese warnings of their own.
      {"empty stub", {settings}, [&](auto&) { WriteFile(program + "Cwvcom.dat", ""); }, StubUnusable, true,
       "プレイヤーファイル " + program + "Cwvcom.dat は空（0 バイト）のため、復号できません。\r\n" +
           "プレイヤーファイルを入れ直して下さい。"},
      {"truncated stub", {settings}, [&](auto&) { WriteFile(program + "Cwvcom.dat", stub.substr(0, stub.size() - 3)); },
       StubUnusable, true,
       "プレイヤーファイル " + program + "Cwvcom.dat の大きさが 8 バイトの倍数ではないため、復号できません（ファイルが途中で切れています）。\r\n" +
           "プレイヤーファイルを入れ直して下さい。"},
      {"wrong key phrase", {settings}, [](auto& f) { f.system.key_phrase = "Tandem Quils"; }, StubUnusable, true,
       "プレイヤーファイル " + program + "Cwvcom.dat を復号しても実行ファイルになりません。\r\n" +
           "キーフレーズ（Cwvpack.ini）か、プレイヤーファイルが間違っています。"},
      // The cipher's text, then where the phrase is set and what to do.
      {"key phrase too long", {settings}, [](auto& f) { f.system.key_phrase = std::string(57, 'k'); },
       StubUnusable, false,
       "Blowfish: Key must be between 1 and 56 bytes\r\nキーフレーズは " + program +
           "Cwvpack.ini の [Stub] にある KeyPhrase で、いまは 56 バイトより長くなっています。" + key_advice},
      {"key phrase empty", {settings}, [](auto& f) { f.system.key_phrase = ""; }, StubUnusable, false,
       "Blowfish: Key must be between 1 and 56 bytes\r\nキーフレーズは " + program +
           "Cwvpack.ini の [Stub] にある KeyPhrase で、いまは空です。" + key_advice},
      {"no such folder", {settings, "/out:" + data + "none/x.exe"}, {}, OutputUnwritable, false,
       WithReason("ファイル " + data + "none/x.exe を作成できません", kNoSuchFolder)},
      {"no such folder, as a folder", {settings, "/out:" + data + "none/"}, {}, OutputUnwritable, false,
       WithReason("ファイル " + data + "none/demo.exe を作成できません", kNoSuchFolder)},
      {"the settings file", {settings, "/out:" + settings}, {}, OutputUnwritable, true,
       "作成する実行ファイル " + settings + " は、設定ファイルと同じファイルです。\r\n" +
           "設定ファイルを上書きしないよう、別の名前にして下さい。"},
      {"a temporary file", {settings, "/out:" + temp + "Player.dat"}, {}, OutputUnwritable, true,
       "作成する実行ファイル " + temp + "Player.dat は、変換に使う一時ファイルです。\r\n" +
           "別の名前か、別のフォルダにして下さい。"},
      {"the other temporary file", {settings, "/out:" + temp + "Attach.cwv"}, {}, OutputUnwritable, true,
       "作成する実行ファイル " + temp + "Attach.cwv は、変換に使う一時ファイルです。\r\n" +
           "別の名前か、別のフォルダにして下さい。"},
      // The converter's own files, the stub it converts with first.
      {"the stub", {settings, "/out:" + program + "Cwvcom.dat"}, {}, OutputUnwritable, true,
       "作成する実行ファイル " + program + "Cwvcom.dat は、変換プログラム（Cwvpack）自身のファイルです。\r\n" +
           "上書きしないよう、別の名前か、別のフォルダにして下さい。"},
      {"the help, not there", {settings, "/out:" + program + "cwvpack.CHM"}, {}, OutputUnwritable, true,
       "作成する実行ファイル " + program + "cwvpack.CHM は、変換プログラム（Cwvpack）自身のファイルです。\r\n" +
           "上書きしないよう、別の名前か、別のフォルダにして下さい。"},
      {"lock", {settings}, [](auto& f) { f.system.refuse_lock = true; }, LockTimeout, true,
       std::string(converter::kLockWarning)},
      {"unknown switch", {settings, "/loud"}, {}, Usage, true, usage_error},
  };
  for (const bool quiet : {true, false}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.what) + (quiet ? " /quiet" : ""));
      fakes::Converter f{program, temp};
      if (k.arrange) k.arrange(f);
      // What a killed run left in the temporary folder.
      WriteFile(temp + "Attach.cwv", "left by a killed run");
      WriteFile(temp + "Player.dat", "left by a killed run");
      Lines args = {"Cwvpack.exe", "-s"};
      args.insert(args.end(), k.tail.begin(), k.tail.end());
      if (quiet) args.push_back("/quiet");
      f.run.FormCreate(args);
      MakeReadOnly(data + "demo.exe", false);
      EXPECT_EQ(f.system.exit_code, static_cast<int>(k.code));
      const std::string path = k.tail.empty() ? "" : k.tail.front() + ": ";
      if (quiet) {
        EXPECT_TRUE(f.boxes.shown.empty()) << f.boxes.shown.front();
        // One line, and after a usage error the usage text, each of its
        // lines starting with the settings path too.
        Lines expected = {path + (k.warning ? "警告: " : "エラー: ") + OneLine(k.text)};
        if (k.code == Usage)
          for (const std::string& usage : UsageLines()) expected.push_back(path + usage);
        EXPECT_EQ(f.system.caller, expected);
      } else {
        EXPECT_TRUE(f.system.caller.empty());
        const std::string text = k.code == Usage ? k.text + "\r\n\r\n" + converter::UsageText() : k.text;
        EXPECT_EQ(f.boxes.shown, Lines{(k.warning ? "warning: " : "error: ") + text});
      }
      EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");
      // Whatever the outcome, refused before converting or not, the run
      // leaves no temporary file, its own or a killed run's; only a run
      // that never had the lock touches none.
      if (k.code == LockTimeout) {
        EXPECT_EQ(ReadFile(temp + "Attach.cwv") + ReadFile(temp + "Player.dat"),
                  "left by a killed runleft by a killed run");
        std::filesystem::remove(base::PathFromUtf8(temp + "Attach.cwv"));
        std::filesystem::remove(base::PathFromUtf8(temp + "Player.dat"));
      } else {
        EXPECT_FALSE(Exists(temp + "Player.dat") || Exists(temp + "Attach.cwv"));
      }
      WriteFile(program + "Cwvcom.dat", stub);
    }
  }
  // The player with its checksum converts, and so does one whose field is 0
  // (the fixture's own).
  WriteFile(program + "Cwvcom.dat", tools::PackStub(signed_player, "Tandem Quills"));
  fakes::Converter f{program, temp};
  f.run.FormCreate({"Cwvpack.exe", "-s", settings, "/quiet"});
  EXPECT_EQ(f.system.exit_code, 0);
  EXPECT_EQ(ReadFile(data + "demo.exe").substr(0, signed_player.size()), signed_player);
}

// A refused run mends under the conversion lock: what a killed run left is
// deleted while the lock is held, so never the files of a conversion that
// runs at the time; without the lock it touches nothing, and a settings
// argument that is one of the names is the user's own file.
TEST_F(Run, ARefusedRunDeletesAKilledRunsTemporaryFilesOnlyUnderTheLock) {
  struct Case {
    const char* what;
    Lines tail;  // after "-s"
    bool refuse_lock;
    Lines kept;  // of Attach.cwv and Player.dat
  };
  const Case cases[] = {
      {"usage", {settings, "/loud"}, false, {}},
      {"missing", {data + "none.cwv"}, false, {}},
      {"no lock", {settings, "/loud"}, true, {"Attach.cwv", "Player.dat"}},
      {"the settings argument", {temp + "Attach.cwv", "/loud"}, false, {"Attach.cwv"}},
  };
  for (const bool quiet : {true, false}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.what) + (quiet ? " /quiet" : ""));
      fakes::Converter f{program, temp};
      Lines events;
      f.system.events = &events;
      f.system.refuse_lock = k.refuse_lock;
      Lines present_at_unlock;
      f.system.on_unlock = [&] {
        for (const char* name : {"Attach.cwv", "Player.dat"})
          if (Exists(temp + name)) present_at_unlock.push_back(name);
      };
      WriteFile(temp + "Attach.cwv", "left by a killed run");
      WriteFile(temp + "Player.dat", "left by a killed run");
      Lines args = {"Cwvpack.exe", "-s"};
      args.insert(args.end(), k.tail.begin(), k.tail.end());
      if (quiet) args.push_back("/quiet");
      f.run.FormCreate(args);
      EXPECT_NE(f.system.exit_code, 0);
      EXPECT_EQ(events, k.refuse_lock ? Lines{} : (Lines{"lock", "unlock"}));
      if (!k.refuse_lock) {
        EXPECT_EQ(present_at_unlock, k.kept);  // gone before the lock was
      }
      Lines kept;
      for (const char* name : {"Attach.cwv", "Player.dat"})
        if (Exists(temp + name)) kept.push_back(name);
      EXPECT_EQ(kept, k.kept);
    }
  }
}

TEST_F(Run, OutGoesToAFileOrIntoAFolderAndTheCompanionsGoBesideIt) {
  const std::string out = Sub("out");
  WriteFile(program + "Notepop.exe", "shipped Notepop.exe");
  const Lines lines = fixtures::Lines({}, fixtures::Header(200, '1'));  // shows messages: Notepop
  WriteFile(settings, fixtures::Bytes(lines));
  struct Case {
    std::string out;
    std::string exe;
  };
  // A folder named without its last separator gets the one that the path
  // uses.
  const std::string bare = out.substr(0, out.size() - 1);
  // Takes the backslash if the path contains one and the slash otherwise, so the expected name
  // matches on either kind of path.
  const char separator = bare.find('\\') == std::string::npos ? '/' : '\\';
  const Case cases[] = {
      {out + "named.exe", out + "named.exe"},
      {out, out + "demo.exe"},
      {bare, bare + separator + "demo.exe"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.out);
    // Each round has to copy the companion itself; a copy left by the round before would hide a
    // failure.
    std::filesystem::remove(base::PathFromUtf8(out + "Notepop.exe"));
    fakes::Converter f{program, temp};
    f.run.FormCreate({"Cwvpack.exe", "-s", settings, "/out:" + k.out, "/quiet", "/companions:yes"});
    EXPECT_EQ(f.system.exit_code, 0);
    EXPECT_EQ(ReadFile(k.exe), Expected(player, {}, lines));
    EXPECT_EQ(ReadFile(out + "Notepop.exe"), "shipped Notepop.exe");
    // The four lines are the offer, the answer taken from the switch, the list of copied files and
    // the success.
    ASSERT_EQ(f.system.caller.size(), 4u);
    // The comparison counts bytes: 2 for the colon and space after the path, and 8 for the label,
    // whose two characters take 3 bytes each in UTF-8 plus a colon and a space.
    EXPECT_EQ(f.system.caller[0].substr(0, settings.size() + 2 + 8), settings + ": 確認: ");
    EXPECT_NE(f.system.caller[0].find(converter::FileNameOf(k.exe) + "と同時にNotepop.exeも作成しますか？"),
              std::string::npos);
    EXPECT_EQ(f.system.caller[1], settings + ": 回答: はい (/companions:yes)");
    // Which files were copied, then the success.
    EXPECT_EQ(f.system.caller[2].substr(0, settings.size() + 2 + 8), settings + ": 情報: ");
    EXPECT_NE(f.system.caller[2].find("コピーしました。Notepop.exe"), std::string::npos) << f.system.caller[2];
    EXPECT_EQ(f.system.caller[3], Written(settings, k.exe, ReadFile(k.exe).size()));
  }
  // With /out nothing may land beside the settings file, neither the executable nor its companion.
  EXPECT_FALSE(Exists(data + "demo.exe"));
  EXPECT_FALSE(Exists(data + "Notepop.exe"));
}

TEST_F(Run, CompanionsAreAnsweredByTheSwitchNoUnderQuietAndAskedOtherwise) {
  WriteFile(program + "Notepop.exe", "shipped Notepop.exe");
  // The linkage command causes the notice about linked files, and the header causes the offer of
  // Notepop.exe, so both messages occur in one run.
  const Lines lines = fixtures::Lines({fixtures::Command(fixtures::kLinkage)}, fixtures::Header(200, '1'));
  WriteFile(settings, fixtures::Bytes(lines));
  const std::string linkage = "情報: この設定ファイルは『連携』機能が使われていますが、"
                              "連携先の設定ファイルをexeに含めることはできません。指定した設定ファイルのみexe化しました";
  struct Case {
    Lines switches;
    std::deque<bool> answers;  // of the boxes
    // The notice is a box in each run without /quiet. Copying adds the box that lists the files,
    // and an open question adds one more: 2 for yes, 1 for no, 3 when asked.
    size_t boxes;
    Lines caller_tail;  // the caller's lines after the offer, before the success
    bool copied;
  };
  const Case cases[] = {
      {{"/quiet"}, {}, 0, {settings + ": 回答: いいえ (/companions:no)", settings + ": " + linkage}, false},
      {{"/quiet", "/companions:no"}, {}, 0, {settings + ": 回答: いいえ (/companions:no)", settings + ": " + linkage},
       false},
      {{"/companions:yes"}, {}, 2, {}, true},  // the linkage notice and the copied files are boxes
      {{"/companions:no"}, {}, 1, {}, false},
      {{}, {true}, 3, {}, true},  // asked, as in the wizard
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.switches));
    std::filesystem::remove(base::PathFromUtf8(data + "Notepop.exe"));
    fakes::Converter f{program, temp};
    f.boxes.answers = k.answers;
    Lines args = {"Cwvpack.exe", "-s", settings};
    args.insert(args.end(), k.switches.begin(), k.switches.end());
    f.run.FormCreate(args);
    EXPECT_EQ(f.system.exit_code, 0);
    EXPECT_EQ(f.boxes.shown.size(), k.boxes);
    EXPECT_EQ(Exists(data + "Notepop.exe"), k.copied);
    if (!k.caller_tail.empty()) {
      // The two extra lines are the offer at the front and the success at the end, which the next
      // comparison cuts off.
      ASSERT_EQ(f.system.caller.size(), k.caller_tail.size() + 2);
      EXPECT_EQ(Lines(f.system.caller.begin() + 1, f.system.caller.end() - 1), k.caller_tail);
    } else {
      // Without /quiet the boxes carry the messages and the caller's output stays empty.
      EXPECT_TRUE(f.system.caller.empty());
    }
  }
}

TEST_F(Run, OptionSwitchesOverrideTheStoredOptionsWithoutStoringThem) {
  using converter::Visibility;
  // Tray icon, not started at launch, exit at the end, no exit on the control key. The first case
  // below, without switches, has to write just that.
  const std::map<std::string, std::string> stored = {
      {"rad1", "0"}, {"rad2", "1"}, {"Douji", "0"}, {"EndClose", "1"}, {"HotClose", "0"}};
  struct Case {
    Lines switches;
    std::optional<converter::ConversionOptions> written;  // nothing: refused, exit 2
  };
  const Case cases[] = {
      {{}, converter::ConversionOptions{Visibility::TrayIcon, false, true, false}},
      {{"/start:on", "/ctrlkey:on"}, converter::ConversionOptions{Visibility::TrayIcon, true, true, true}},
      {{"/exit:off"}, converter::ConversionOptions{Visibility::TrayIcon, false, false, false}},
      {{"/visibility:hidden"}, converter::ConversionOptions{}},
      {{"/visibility:hidden", "/start:off"}, std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.switches));
    std::filesystem::remove(base::PathFromUtf8(data + "demo.exe"));
    fakes::Converter f{program, temp};
    f.options.values = std::map<std::string, std::string>(stored.begin(), stored.end());
    Lines args = {"Cwvpack.exe", "-s", settings, "/quiet"};
    args.insert(args.end(), k.switches.begin(), k.switches.end());
    f.run.FormCreate(args);
    if (k.written) {
      EXPECT_EQ(f.system.exit_code, 0);
      // Compares the whole executable, so an option that changed without a switch would show in
      // the header.
      EXPECT_EQ(ReadFile(data + "demo.exe"), Expected(player, *k.written));
    } else {
      // A contradiction between switches ends like a misspelt one, as a usage error.
      EXPECT_EQ(f.system.exit_code, 2);
      EXPECT_FALSE(Exists(data + "demo.exe"));
    }
    EXPECT_TRUE(f.options.writes.empty());
  }

  // Stored hidden: saying one of the three off is refused, not changed.
  fakes::Converter f{program, temp};
  // This converter has nothing stored and is therefore hidden by default; the contradiction comes
  // from the stored side, not from a second switch.
  f.run.FormCreate({"Cwvpack.exe", "-s", settings, "/quiet", "/ctrlkey:off"});
  EXPECT_EQ(f.system.exit_code, 2);
  ASSERT_EQ(f.system.caller.size(), 1 + UsageLines().size());  // the warning, then the usage
  EXPECT_NE(f.system.caller.front().find("/ctrlkey:off"), std::string::npos);
  EXPECT_FALSE(Exists(data + "demo.exe"));
}

TEST_F(Run, HelpGoesToTheCallerOrIntoABoxAndConvertsNothing) {
  for (const bool caller : {true, false}) {
    fakes::Converter f{program, temp};
    // Without a caller to write to, the help text appears in a box instead.
    f.system.no_caller = !caller;
    // Help stands first and wins, although the -s and the path after it would make a valid
    // conversion.
    f.run.FormCreate({"Cwvpack.exe", "/?", "-s", settings});
    EXPECT_EQ(f.system.exit_code, 0);
    // The out prefix marks the text as regular output. The lines that report a failure arrive
    // without it.
    EXPECT_EQ(f.system.caller, caller ? Lines{"out: " + converter::UsageText()} : Lines{});
    EXPECT_EQ(f.boxes.shown, caller ? Lines{} : Lines{"information: " + converter::UsageText()});
    EXPECT_FALSE(Exists(data + "demo.exe"));
  }
  // A usage error without /quiet: one box with the error and the usage.
  fakes::Converter f{program, temp};
  f.run.FormCreate({"Cwvpack.exe", "-s", settings, "/companions:maybe"});
  EXPECT_EQ(f.system.exit_code, 2);
  ASSERT_EQ(f.boxes.shown.size(), 1u);
  EXPECT_NE(f.boxes.shown[0].find("/companions:maybe"), std::string::npos);
  EXPECT_NE(f.boxes.shown[0].find(converter::UsageText()), std::string::npos);
}

TEST_F(Run, RaisedErrorsAreClassedByTheFileTheyNameOrWhatFailed) {
  using enum converter::ExitCode;
  WalkTo(2);
  struct Case {
    std::function<void()> raise;
    converter::ExitCode code;
  };
  const Case cases[] = {
      {[&] { throw base::EFOpenError(settings, 5); }, SettingsUnreadable},
      {[&] { throw base::EFOpenError(program + "Cwvcom.dat", 5); }, StubUnusable},
      {[&] { throw base::EFCreateError(data + "demo.exe", 5); }, OutputUnwritable},
      {[&] { throw base::EFCreateError(temp + "Attach.cwv", 5); }, Unexpected},
      {[] { throw stubcipher::EKeyError("Blowfish: Key not set"); }, StubUnusable},
      {[] { throw stubcipher::EFileError("Blowfish: Input file has an invalid pad"); }, StubUnusable},
      {[] { throw stubcipher::EFileError("Blowfish: Error writing output file"); }, Unexpected},
      {[] { throw base::EWriteError(); }, Unexpected},
      {[] { throw std::runtime_error("anything"); }, Unexpected},
  };
  for (const auto& k : cases) {
    c.run.Failure = Written;
    EXPECT_FALSE(c.run.ReportErrors(k.raise));
    EXPECT_EQ(static_cast<int>(c.run.Failure), static_cast<int>(k.code)) << c.boxes.shown.back();
  }

  // An allocation that fails is a sentence that names the settings file.
  c.boxes.shown.clear();
  EXPECT_FALSE(c.run.ReportErrors([] { throw std::bad_alloc(); }));
  EXPECT_EQ(c.boxes.shown, Lines{"error: 設定ファイル " + settings + " を変換する途中で、メモリが足りなくなりました。"});
  EXPECT_EQ(static_cast<int>(c.run.Failure), static_cast<int>(Unexpected));
}

// --- Command line and program entry --------------------------------------------

namespace {
class RecordingProbe : public converter::InstanceProbe {
 public:
  std::set<std::string> existing;
  Lines calls;
  bool MutexExists(const std::string& name) override {
    calls.push_back("probe " + name);
    return existing.count(name) > 0;
  }
  void HoldMutex(const std::string& name) override { calls.push_back("hold " + name); }
  bool window = false;  // a window of the class to bring forward
  bool BringForward(const std::string& cls) override {
    calls.push_back("forward " + cls);
    return window;
  }
};
}  // namespace

TEST(ProgramEntry, AnotherHolderOfTheProbedMutexEndsTheStart) {
  RecordingProbe free;
  EXPECT_EQ(converter::ProbeSingleInstance(free, {"Cwvpack.exe", "-s", "demo.cwv"}), std::nullopt);
  EXPECT_EQ(free.calls, (Lines{"probe WeavepackerMutex", "hold WeavepackerProMutex"}));

  // A running converter holds only its own name, which is not probed.
  RecordingProbe running;
  running.existing = {"WeavepackerProMutex"};
  EXPECT_EQ(converter::ProbeSingleInstance(running, {"Cwvpack.exe"}), std::nullopt);

  RecordingProbe held;
  held.existing = {"WeavepackerMutex"};
  EXPECT_EQ(converter::ProbeSingleInstance(held, {"Cwvpack.exe"}), 0);
  EXPECT_EQ(held.calls, (Lines{"probe WeavepackerMutex", "forward TfrmCwvpack"}));
  EXPECT_EQ(converter::ProbeSingleInstance(held, {"Cwvpack.exe", "-s", "demo.cwv"}), 1);  // nothing converted

  // Under /quiet the code 1 comes with a line that says why and what to
  // close: the window brought forward, or the program that holds the name.
  const std::string held_text = "エラー: 他のプログラムが WeavepackerMutex を持っているため、変換しませんでした。";
  const std::string close_program =
      "WeavepackerMutex を持っているプログラム（以前の版の Weavepacker など）を終了してから、もう一度変換して下さい。";
  const std::string close_window = "そのプログラムのウィンドウ（Weavepacker）を前面に出しました。閉じてから、もう一度変換して下さい。";
  EXPECT_EQ(converter::ProbeRefusalLine({"Cwvpack.exe", "-s", "demo.cwv", "/quiet"}, false),
            "demo.cwv: " + held_text + close_program);
  EXPECT_EQ(converter::ProbeRefusalLine({"Cwvpack.exe", "-s", "/quiet"}, true), held_text + close_window);
  EXPECT_EQ(converter::ProbeRefusalLine({"Cwvpack.exe", "-s", "demo.cwv"}, false), std::nullopt);
  EXPECT_EQ(converter::ProbeRefusalLine({"Cwvpack.exe", "/?"}, false), std::nullopt);

  // The start's path: the line comes with the end; the usage text is
  // written whatever holds the name, and probes nothing.
  held.window = true;
  const converter::StartPath refused = converter::ChooseStart(held, {"Cwvpack.exe", "-s", "demo.cwv", "/quiet"});
  EXPECT_EQ(refused.Path, converter::StartPath::Kind::End);
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Line, "demo.cwv: " + held_text + close_window);
  held.calls.clear();
  EXPECT_EQ(converter::ChooseStart(held, {"Cwvpack.exe", "/?"}).Path, converter::StartPath::Kind::Windowless);
  EXPECT_TRUE(held.calls.empty());
  EXPECT_EQ(converter::ChooseStart(free, {"Cwvpack.exe", "-s", "demo.cwv"}).Path, converter::StartPath::Kind::Window);
}

// Which starts open no window, so that they run without a display, and the
// line of one that needs a window where none can be made.
TEST(NoWindow, QuietRunsAndTheUsageTextNeedNoneAndTheOthersSaySo) {
  struct Case {
    Lines args;
    bool needs_none;
  };
  const Case cases[] = {
      {{"Cwvpack.exe", "-s", "demo.cwv", "/quiet"}, true},
      {{"Cwvpack.exe", "-s", "demo.cwv", "/loud", "/quiet"}, true},  // its usage error goes to the caller
      {{"Cwvpack.exe", "/?"}, true},
      {{"Cwvpack.exe", "-s", "demo.cwv"}, false},  // boxes that wait for a person
      {{"Cwvpack.exe", "/quiet"}, false},          // the wizard
      {{"Cwvpack.exe"}, false},
  };
  for (const auto& k : cases) EXPECT_EQ(converter::NeedsNoWindow(k.args), k.needs_none) << k.args.back();

  const std::string advice = "画面（ディスプレイ）のない所で変換するには、-s <設定ファイル> /quiet で起動して下さい。";
  EXPECT_EQ(converter::NoWindowLine({"Cwvpack.exe", "-s", "demo.cwv"}, ""),
            "demo.cwv: エラー: ウィンドウを作成できません。" + advice);
  EXPECT_EQ(converter::NoWindowLine({"Cwvpack.exe"}, "アクセスが拒否されました。"),
            "エラー: ウィンドウを作成できません。アクセスが拒否されました。" + advice);
}
