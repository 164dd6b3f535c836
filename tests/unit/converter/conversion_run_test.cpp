#include "converter/conversion_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/exception.h"
#include "fakes.h"
#include "settings_fixtures.h"
#include "test_support.h"
#include "tools/stub_tool.h"

using namespace testing_support;
using converter::OptionControl;
using converter::WindowRect;
using Lines = std::vector<std::string>;

namespace {

const std::string kStep0 = "title Clickweaver設定ファイルの選択";
const std::string kStep1 = "title 作成する実行ファイルの設定";
const std::string kStep2 = "title 作成する実行ファイルの名前";
const std::string kStep3 = "title 作成完了！";
const std::string kMissing = "warning: " + std::string(converter::kMissingFileWarning);
const std::string kFormat = "warning: " + std::string(converter::kFormatWarning);
const std::string kBuildFailed = "warning: " + std::string(converter::kBuildFailedWarning);

// A converter installed in program/, with its temporary folder, and a
// settings file data/demo.cwv.
class Run : public testing::Test {
 protected:
  TempDir root;
  std::string program = Sub("program");
  std::string temp = Sub("temp");
  std::string data = Sub("data");
  std::string settings = data + "demo.cwv";
  std::string player = PeImage(6000, 3);
  fakes::Converter c{program, temp};

  Run() {
    WriteFile(program + "Cwvcom.dat", tools::PackStub(player, "Tandem Quills"));
    WriteFile(settings, fixtures::Bytes(fixtures::Lines()));
  }

  std::string Sub(const std::string& name) {
    std::filesystem::create_directory(base::PathFromUtf8(root.File(name)));
    return root.File(name) + "/";
  }

  // The wizard as a user drives it: the path typed on page 0, then Next.
  void WalkTo(int step) {
    c.view.SetSettingsPathText(settings);
    while (c.run.CurrentStep < step) {
      const int before = c.run.CurrentStep;
      c.run.GoNext();
      ASSERT_EQ(c.run.CurrentStep, before + 1) << testing::PrintToString(c.boxes.shown);
    }
    c.view.TakeLog();
  }
};

}  // namespace

TEST_F(Run, TheWizardWalksThroughItsFourSteps) {
  c.view.SetSettingsPathText(settings);
  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 1);
  EXPECT_EQ(c.view.TakeLog(), (Lines{kStep1, "page 1", "back on"}));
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
  EXPECT_EQ(c.system.lock_names, Lines{"WeavepackerConversionMutex"});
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
  EXPECT_EQ(c.view.TakeLog(), (Lines{kStep1, "page 1", "back on"}));
  c.run.GoNext();
  EXPECT_EQ(c.view.executable_name, "demo.exe");
  c.view.TakeLog();

  c.run.GoBack();
  c.run.GoBack();
  EXPECT_EQ(c.run.CurrentStep, 0);
  EXPECT_EQ(c.view.TakeLog(), (Lines{kStep1, "page 1", "back on", kStep0, "page 0", "back off"}));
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
  EXPECT_TRUE(c.view.TakeLog().empty());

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
  c.run.GoBack();
  EXPECT_EQ(c.boxes.shown, (Lines{kMissing}));
  EXPECT_EQ(c.run.CurrentStep, 0);
  EXPECT_TRUE(c.view.TakeLog().empty());  // page 2 is still on screen
  EXPECT_EQ(c.view.page, 2);
  c.run.GoBack();
  EXPECT_EQ(c.boxes.shown.size(), 1u);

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
  EXPECT_EQ(c.boxes.shown, (Lines{"error: ファイル " + data + "demo.exe を作成できません"}));
}

// --- Options -------------------------------------------------------------------

TEST_F(Run, StoredOptionsAreReadInOrderWithTheirDefaults) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> stored;
    WindowRect bounds;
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
  c.view.SetOptionState(OptionControl::Rad2, true);
  c.view.states[OptionControl::EndClose] = false;
  ASSERT_TRUE(Exists(temp + "Player.dat") && Exists(temp + "Attach.cwv"));

  EXPECT_TRUE(c.run.FormCloseQuery());
  c.run.FormClose();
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
  c.options.fail_writes = true;
  EXPECT_TRUE(c.run.FormCloseQuery());
  EXPECT_EQ(c.boxes.shown, Lines{"error: cannot write Left"});
  EXPECT_FALSE(Exists(temp + "Attach.cwv"));
}

// A user's own "Attach.cwv" in the temporary folder, chosen as the settings
// file: refused, and closing the wizard leaves it where it is.
TEST_F(Run, ATemporaryFileChosenAsSettingsIsRefusedAndKeptOnClosing) {
  const std::string users = fixtures::Bytes(fixtures::Lines());
  WriteFile(temp + "Attach.cwv", users);
  WriteFile(temp + "Player.dat", "left by an earlier run");
  c.run.FormCreate({"Cwvpack.exe"});
  c.view.SetSettingsPathText(temp + "Attach.cwv");
  c.run.GoNext();
  EXPECT_EQ(c.run.CurrentStep, 0);
  ASSERT_EQ(c.boxes.shown.size(), 1u);
  EXPECT_NE(c.boxes.shown[0].find("一時ファイルと同じファイルです"), std::string::npos);
  EXPECT_EQ(c.run.Failure, converter::ExitCode::SettingsUnreadable);
  EXPECT_TRUE(c.run.FormCloseQuery());
  EXPECT_EQ(ReadFile(temp + "Attach.cwv"), users);
  EXPECT_FALSE(Exists(temp + "Player.dat"));  // ours: deleted as ever

  // The unattended run refuses it the same way and writes nothing.
  fakes::Converter f{program, temp};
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
  c.run.FormCreate({"Cwvpack.exe", "-s", settings, "ignored"});
  EXPECT_EQ(c.system.exit_code, 0);
  EXPECT_EQ(c.run.CurrentStep, 3);
  EXPECT_EQ(c.system.application_title, "EXE生成中…");
  EXPECT_EQ(c.view.caption, "EXE生成中…");
  EXPECT_EQ(c.view.bounds.Left, 10);
  EXPECT_EQ(c.view.bounds.Width, 0);
  EXPECT_EQ(c.view.bounds.Height, 0);
  // Tray icon, not at launch, exit at end, exit on the control key.
  std::string header = fixtures::Header();
  header[0] = '1', header[56] = '-', header[69] = '0', header[70] = '1';
  EXPECT_EQ(ReadFile(data + "demo.exe"), player + header + "\r\n" +
                                             fixtures::Bytes(fixtures::Lines()).substr(header.size() + 2));
  // No options saved, the temporary files stay.
  EXPECT_TRUE(c.options.writes.empty());
  EXPECT_TRUE(Exists(temp + "Player.dat") && Exists(temp + "Attach.cwv"));
  EXPECT_TRUE(c.boxes.shown.empty());
}

TEST_F(Run, SilentRunThatWritesNothingEndsWithCode1AfterOneBox) {
  WriteFile(data + "other.cwv", "not a settings file");
  std::filesystem::create_directory(base::PathFromUtf8(data + "locked.exe"));
  WriteFile(data + "locked.cwv", fixtures::Bytes(fixtures::Lines()));
  struct Case {
    Lines args;
    std::string box;
  };
  const Case cases[] = {
      {{"Cwvpack.exe", "-s"}, kMissing},
      {{"Cwvpack.exe", "-s", data + "none.cwv"}, kMissing},
      {{"Cwvpack.exe", "-s", data + "other.cwv"}, kFormat},
      {{"Cwvpack.exe", "-s", data + "locked.cwv"}, "error: ファイル " + data + "locked.exe を作成できません"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.box);
    fakes::Converter f{program, temp};
    f.run.FormCreate(k.args);
    EXPECT_EQ(f.boxes.shown, Lines{k.box});
    EXPECT_EQ(f.system.exit_code, 1);
  }
  std::filesystem::remove(base::PathFromUtf8(program + "Cwvcom.dat"));
  fakes::Converter f{program, temp};
  f.run.FormCreate({"Cwvpack.exe", "-s", settings});
  EXPECT_EQ(f.boxes.shown, Lines{kBuildFailed});
  EXPECT_EQ(f.system.exit_code, 1);
  EXPECT_FALSE(Exists(data + "demo.exe"));
}

TEST_F(Run, WithoutTheConversionLockNothingIsWrittenAndTheRunFails) {
  WriteFile(data + "demo.exe", "earlier executable");
  WalkTo(2);
  c.system.refuse_lock = true;
  c.run.GoNext();
  EXPECT_EQ(c.boxes.shown, Lines{"warning: " + std::string(converter::kLockWarning)});
  EXPECT_EQ(c.run.CurrentStep, 2);
  EXPECT_TRUE(c.view.TakeLog().empty());
  EXPECT_FALSE(Exists(temp + "Attach.cwv"));
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");

  // Closing without the lock leaves the temporary files to their user.
  WriteFile(temp + "Attach.cwv", "another converter's");
  EXPECT_TRUE(c.run.FormCloseQuery());
  EXPECT_EQ(ReadFile(temp + "Attach.cwv"), "another converter's");

  fakes::Converter f{program, temp};
  f.system.refuse_lock = true;
  f.run.FormCreate({"Cwvpack.exe", "-s", settings});
  EXPECT_EQ(f.boxes.shown, Lines{"warning: " + std::string(converter::kLockWarning)});
  EXPECT_EQ(f.system.exit_code, 1);
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");
}

TEST_F(Run, SilentRunRefusesABadStubAndAnOutputThatIsTheSettingsFile) {
  const std::string stub = ReadFile(program + "Cwvcom.dat");
  const std::string bad_stub_box = "warning: プレイヤーファイル " + program +
                                   "Cwvcom.dat を復号しても実行ファイルになりません。\r\n"
                                   "キーフレーズ（Cwvpack.ini）か、プレイヤーファイルが間違っています。";
  WriteFile(data + "demo.exe", "earlier executable");
  {
    fakes::Converter f{program, temp};
    f.system.key_phrase = "Tandem Quils";
    f.run.FormCreate({"Cwvpack.exe", "-s", settings});
    EXPECT_EQ(f.boxes.shown, Lines{bad_stub_box});
    EXPECT_EQ(f.system.exit_code, 1);
  }
  {
    WriteFile(program + "Cwvcom.dat", stub.substr(0, 4096));
    fakes::Converter f{program, temp};
    f.run.FormCreate({"Cwvpack.exe", "-s", settings});
    EXPECT_EQ(f.boxes.shown, Lines{bad_stub_box});
    EXPECT_EQ(f.system.exit_code, 1);
    WriteFile(program + "Cwvcom.dat", stub);
  }
  EXPECT_EQ(ReadFile(data + "demo.exe"), "earlier executable");

  // A settings file named like the executable it would become, reached
  // directly and through the current folder.
  const std::string bytes = fixtures::Bytes(fixtures::Lines());
  WriteFile(data + "x.exe", bytes);
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(base::PathFromUtf8(data));
  for (const std::string& path : {data + "x.exe", std::string("x.exe"), std::string("./x.exe")}) {
    SCOPED_TRACE(path);
    fakes::Converter f{program, temp};
    f.run.FormCreate({"Cwvpack.exe", "-s", path});
    EXPECT_EQ(f.boxes.shown, Lines{"warning: 作成する実行ファイル " + converter::FolderOf(path) +
                                   "x.exe は、設定ファイルと同じファイルです。\r\n"
                                   "設定ファイルを上書きしないよう、別の名前にして下さい。"});
    EXPECT_EQ(f.system.exit_code, 1);
    EXPECT_EQ(ReadFile(data + "x.exe"), bytes);
  }
  // A relative path that is not the output converts beside itself.
  fakes::Converter f{program, temp};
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

  // Another name builds.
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
    EXPECT_FALSE(f.system.exit_code.has_value());
    EXPECT_EQ(f.view.settings_path, "");  // a path given alone does not fill the field
    EXPECT_EQ(f.run.CurrentStep, 0);
  }
}

// --- Command line and program entry --------------------------------------------

TEST(CommandLine, BlanksSeparateQuotesGroupAndEmptyQuotesAreNoArgument) {
  struct Case {
    std::string line;
    Lines args;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\Cwvpack.exe\" -s C:\\data\\demo.cwv",
       {"C:\\Program Files\\Cwvpack.exe", "-s", "C:\\data\\demo.cwv"}},
      {"Cwvpack.exe  -s   \"C:\\my data\\デモ.cwv\"  ", {"Cwvpack.exe", "-s", "C:\\my data\\デモ.cwv"}},
      {"Cwvpack.exe \"\" -s \"\"", {"Cwvpack.exe", "-s"}},
      {"Cwvpack.exe a\"b c\"d \"-s\"", {"Cwvpack.exe", "ab cd", "-s"}},
      {"Cwvpack.exe\t-s\x01x\ny", {"Cwvpack.exe", "-s", "x", "y"}},
      {"Cwvpack.exe \"unclosed quote", {"Cwvpack.exe", "unclosed quote"}},
      {"", {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(converter::SplitCommandLine(k.line), k.args);
  }
  EXPECT_TRUE(converter::IsSilentRequest({"x", "-s"}));
  EXPECT_FALSE(converter::IsSilentRequest({"-s", "x"}));
  EXPECT_FALSE(converter::IsSilentRequest({"x", "-s "}));
}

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
  void BringForward(const std::string& cls) override { calls.push_back("forward " + cls); }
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
}
