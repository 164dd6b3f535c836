// The keyboard focus and the default button of the wizard, driven with real
// mouse clicks and key presses and read inside the window's process: after
// every page change, message box and reactivation the keyboard must reach a
// control, and Enter must press the button that looks like the default.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>

#include "fixtures.h"
#include "live_wizard.h"

namespace ids = win32::ids;
using namespace std::chrono_literals;
using namespace wizard_fixtures;
using live::Press;
using live::Type;

namespace {

class LiveTest : public ::testing::Test {
 protected:
  std::string data_folder;  // the settings files and the output
  std::unique_ptr<live::LiveWizard> w;

  void SetUp() override {
    ForgetStoredOptions();
    std::random_device rd;
    root_ = TempFolder() + "cwvlive-" + std::to_string(rd()) + "\\";
    data_folder = root_ + "データ\\";
    std::filesystem::create_directories(base::PathFromUtf8(data_folder));
    WriteAll(data_folder + "demo.cwv", SettingsFile());
    WriteAll(data_folder + "notes.cwv", "just some text\r\n");
  }
  void TearDown() override {
    w.reset();
    std::error_code ec;
    std::filesystem::remove_all(base::PathFromUtf8(root_), ec);
    for (const auto& f : extra_files_) std::filesystem::remove(base::PathFromUtf8(f), ec);
    ForgetStoredOptions();
  }
  void Start() { w = std::make_unique<live::LiveWizard>(); }
  // A file beside the converter (the test program) for this test only.
  void PutBesideProgram(const std::string& name, const std::string& bytes) {
    const std::string path = harness::OwnFolder() + name;
    WriteAll(path, bytes);
    extra_files_.push_back(path);
  }
  int Focus() { return w->FocusId(); }
  void Click(int id) { live::ClickWindow(w->C(id)); }
  // Types the settings path into the empty field.
  void EnterPath(const std::string& path) {
    ASSERT_TRUE(w->WaitForFocus(ids::kCwvName)) << Focus();
    Type(path);
    ASSERT_TRUE(harness::WaitUntil([&] { return w->Text(ids::kCwvName) == path; }, harness::kPatience)) << w->Text(ids::kCwvName);
  }
  // Waits for a message box of this process, checks its caption and text,
  // and answers it with a key.
  void AnswerBox(const std::string& caption, const std::string& text, WORD key,
                 std::initializer_list<WORD> modifiers = {}) {
    auto box = harness::WaitForMessageBox(GetCurrentProcessId(), harness::kPatience);
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(box->caption, caption);
    if (!text.empty()) {
      EXPECT_EQ(box->text, text);
    }
    ASSERT_TRUE(harness::WaitUntil([&] { return GetForegroundWindow() == box->window; }, harness::kPatience));
    Press(key, modifiers);
    ASSERT_TRUE(harness::WaitUntil([&] { return !IsWindow(box->window); }, harness::kPatience));
  }

 private:
  std::string root_;
  std::vector<std::string> extra_files_;
};

// Next and Back by mouse, by their accelerators, by Space and Enter, on every
// page: the focus lands on the pressed button while it stays enabled, and
// otherwise on the first control of the page shown.
TEST_F(LiveTest, FocusAfterEveryPageChange) {
  Start();
  EnterPath(data_folder + "demo.cwv");

  struct Step {
    const char* what;
    std::function<void()> act;
    int page;
    int focus;
  };
  const Step steps[] = {
      {"click Next on page 0", [&] { Click(ids::kNext); }, 1, ids::kNext},
      {"click Back on page 1", [&] { Click(ids::kBack); }, 0, ids::kCwvName},
      {"Enter in the path field", [&] { Press(VK_RETURN); }, 1, ids::kRad1},
      {"Alt+B on page 1", [&] { Press('B', {VK_MENU}); }, 0, ids::kCwvName},
      {"Alt+N on page 0", [&] { Press('N', {VK_MENU}); }, 1, ids::kNext},
      {"Alt+N on page 1", [&] { Press('N', {VK_MENU}); }, 2, ids::kNext},
      {"Alt+B on page 2", [&] { Press('B', {VK_MENU}); }, 1, ids::kBack},
      {"Space on the focused Back", [&] { Press(VK_SPACE); }, 0, ids::kCwvName},
      {"Enter on page 0", [&] { Press(VK_RETURN); }, 1, ids::kRad1},
      {"Enter on page 1", [&] { Press(VK_RETURN); }, 2, ids::kExeName},
      {"click Back on page 2", [&] { Click(ids::kBack); }, 1, ids::kBack},
      {"click Next on page 1", [&] { Click(ids::kNext); }, 2, ids::kNext},
      {"click Next on page 2", [&] { Click(ids::kNext); }, 3, ids::kOpenFolder},
      {"click the link on page 3", [&] { live::ClickWindow(w->C(ids::kRestart), POINT{10, 6}); }, 0, ids::kCwvName},
      {"Enter, Enter, then Alt+N on page 2", [&] {
         Press(VK_RETURN);
         ASSERT_TRUE(w->WaitForPage(1));
         Press(VK_RETURN);
         ASSERT_TRUE(w->WaitForPage(2));
         Press('N', {VK_MENU});
       }, 3, ids::kOpenFolder},
      {"Alt+N and Alt+B on page 3", [&] {
         Press('N', {VK_MENU});
         Press('B', {VK_MENU});
       }, 3, ids::kOpenFolder},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_TRUE(w->Settle());
    ASSERT_TRUE(w->WaitForPage(step.page)) << w->VisiblePage();
    EXPECT_TRUE(w->WaitForFocus(step.focus)) << Focus();
    // Next has the default look unless the focus is on another push button.
    const bool on_other_button = step.focus == ids::kBack || step.focus == ids::kOpenFolder;
    EXPECT_EQ(w->LooksDefault(ids::kNext), !on_other_button);
  }
  EXPECT_TRUE(std::filesystem::exists(base::PathFromUtf8(data_folder + "demo.exe")));
}

// A top-level window of another thread, for the user to switch to.
class OtherWindow {
 public:
  OtherWindow() {
    std::promise<HWND> made;
    auto window = made.get_future();
    thread_ = std::thread([&made] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      wc.lpszClassName = L"CwvTestOther";
      RegisterClassW(&wc);
      HWND w = CreateWindowExW(0, wc.lpszClassName, L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 220, 140,
                               nullptr, nullptr, wc.hInstance, nullptr);
      made.set_value(w);
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_APP) break;
        DispatchMessageW(&msg);
      }
      DestroyWindow(w);
    });
    window_ = window.get();
  }
  ~OtherWindow() {
    PostThreadMessageW(GetWindowThreadProcessId(window_, nullptr), WM_APP, 0, 0);
    thread_.join();
  }
  HWND Window() const { return window_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
};

const std::string kMissingFile = "指定されたファイルが存在しません。もう一度\r\nファイルの指定をやり直して下さい。";
const std::string kWrongFormat = "指定されたファイルは、形式が違います。もう一度\r\nファイルの指定をやり直して下さい。";

// After each kind of message box the focus is back on the control that had
// it, and what the user types next lands there.
TEST_F(LiveTest, FocusReturnsAfterEveryMessageBox) {
  PutBesideProgram("Notepop.exe", "companion");
  WriteAll(data_folder + "notepop.cwv", SettingsFile(/*notepop=*/true));
  std::filesystem::create_directories(base::PathFromUtf8(data_folder + "sub"));
  Start();

  const std::string missing = data_folder + "missing.cwv";
  EnterPath(missing);
  Press(VK_RETURN);
  AnswerBox("警告", kMissingFile, VK_RETURN);
  EXPECT_TRUE(w->WaitForFocus(ids::kCwvName)) << Focus();
  Type("x");
  EXPECT_TRUE(harness::WaitUntil([&] { return w->Text(ids::kCwvName) == missing + "x"; }, harness::kPatience))
      << w->Text(ids::kCwvName);

  // The format warning after a click on Next: back on Next.
  Press(VK_HOME, {VK_SHIFT});
  Type(data_folder + "notes.cwv");
  ASSERT_TRUE(harness::WaitUntil([&] { return w->Text(ids::kCwvName) == data_folder + "notes.cwv"; }, harness::kPatience));
  Click(ids::kNext);
  AnswerBox("警告", kWrongFormat, VK_RETURN);
  EXPECT_TRUE(w->WaitForFocus(ids::kNext)) << Focus();
  ASSERT_TRUE(w->Settle());
  EXPECT_TRUE(w->LooksDefault(ids::kNext));

  // On page 2: the default error box (the name is that of a folder), then the
  // build-failure warning (no player stub).
  live::ClickWindow(w->C(ids::kCwvName));
  Press(VK_END);
  Press(VK_HOME, {VK_SHIFT});
  Type(data_folder + "notepop.cwv");
  ASSERT_TRUE(harness::WaitUntil([&] { return w->Text(ids::kCwvName) == data_folder + "notepop.cwv"; }, harness::kPatience));
  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(1));
  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(2));
  ASSERT_TRUE(w->WaitForFocus(ids::kExeName));
  Type("sub");  // replaces the proposed name, which the focus selected
  ASSERT_TRUE(harness::WaitUntil([&] { return w->Text(ids::kExeName) == "sub"; }, harness::kPatience)) << w->Text(ids::kExeName);
  Press(VK_RETURN);
  AnswerBox("Weavepacker Pro", "ファイル " + data_folder + "sub を作成できません。\r\n同じ名前のフォルダがあります。", VK_RETURN);
  EXPECT_EQ(w->VisiblePage(), 2);
  EXPECT_TRUE(w->WaitForFocus(ids::kExeName)) << Focus();
  Type(".exe");
  EXPECT_TRUE(harness::WaitUntil([&] { return w->Text(ids::kExeName) == "sub.exe"; }, harness::kPatience)) << w->Text(ids::kExeName);

  w->OnUi([&] { w->Form().Run().StubFileCwv = "missing.dat"; });
  Click(ids::kNext);
  AnswerBox("警告", "\r\n実行ファイルの作成に失敗しました。", VK_RETURN);
  EXPECT_EQ(w->VisiblePage(), 2);
  EXPECT_TRUE(w->WaitForFocus(ids::kNext)) << Focus();

  // The companion offer answered No, then the page changes.
  w->OnUi([&] { w->Form().Run().StubFileCwv = "Cwvcom.dat"; });
  live::ClickWindow(w->C(ids::kExeName));
  Press(VK_RETURN);
  AnswerBox("確認", "", 'N', {VK_MENU});
  ASSERT_TRUE(w->WaitForPage(3));
  EXPECT_TRUE(w->WaitForFocus(ids::kOpenFolder)) << Focus();
  EXPECT_TRUE(std::filesystem::exists(base::PathFromUtf8(data_folder + "sub.exe")));
  EXPECT_FALSE(std::filesystem::exists(base::PathFromUtf8(data_folder + "Notepop.exe")));
}

// Switching to another window and back puts the focus where it was.
TEST_F(LiveTest, FocusReturnsAfterSwitchingToAnotherWindowAndBack) {
  Start();
  OtherWindow other;
  auto away_and_back = [&] {
    live::ClickWindow(other.Window());
    ASSERT_TRUE(harness::WaitUntil([&] { return GetForegroundWindow() == other.Window(); }, harness::kPatience));
    // The wizard's thread lets go of its focus when it takes in that it is
    // no longer active, which may come after the other window is in front.
    EXPECT_TRUE(harness::WaitUntil([&] { return w->Focus() == nullptr; }, harness::kPatience)) << Focus();
    // A click on the picture strip, which does nothing else. A click can be
    // lost before it reaches the window (seen under load, and once on an
    // idle machine); a user would click again, and so does the test, within
    // the one patience, instead of waiting all of it out first.
    bool back = false;
    constexpr int kAttempts = 12;
    for (int attempt = 0; attempt < kAttempts && !back; ++attempt) {
      live::ClickWindow(w->Window(), POINT{50, 120});
      back = harness::WaitUntil([&] { return GetForegroundWindow() == w->Window(); }, harness::kPatience / kAttempts);
    }
    ASSERT_TRUE(back);
  };

  away_and_back();
  EXPECT_TRUE(w->WaitForFocus(ids::kCwvName)) << Focus();
  EnterPath(data_folder + "demo.cwv");
  away_and_back();
  EXPECT_TRUE(w->WaitForFocus(ids::kCwvName)) << Focus();
  Type("!");
  EXPECT_TRUE(harness::WaitUntil([&] { return w->Text(ids::kCwvName) == data_folder + "demo.cwv!"; }, harness::kPatience));
  Press(VK_BACK);

  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(1));
  Press(VK_DOWN);  // selects rad2, which frees the three boxes
  ASSERT_TRUE(harness::WaitUntil([&] { return w->Enabled(ids::kDouji); }, harness::kPatience));
  Press(VK_TAB);
  ASSERT_TRUE(w->WaitForFocus(ids::kDouji));
  away_and_back();
  EXPECT_TRUE(w->WaitForFocus(ids::kDouji)) << Focus();

  Press(VK_TAB, {VK_SHIFT});
  Press(VK_TAB, {VK_SHIFT});  // Close, from the start of the page backwards
  ASSERT_TRUE(w->WaitForFocus(ids::kClose)) << Focus();
  away_and_back();
  EXPECT_TRUE(w->WaitForFocus(ids::kClose)) << Focus();
  ASSERT_TRUE(w->Settle());
  EXPECT_TRUE(w->LooksDefault(ids::kClose));
  EXPECT_FALSE(w->LooksDefault(ids::kNext));
}

// The tab order of every page, the default-button look as the focus moves,
// and Enter: it presses the focused push button, else Next while Next is
// enabled.
TEST_F(LiveTest, TabOrderAndTheDefaultButton) {
  Start();
  Press(VK_RETURN);  // Next is disabled: nothing happens
  ASSERT_TRUE(w->Settle());
  EXPECT_EQ(w->VisiblePage(), 0);
  EXPECT_FALSE(harness::WaitForWindow("#32770", GetCurrentProcessId(), 500ms));
  EnterPath(data_folder + "demo.cwv");

  const std::set<int> push_buttons = {ids::kHelp, ids::kBack, ids::kNext, ids::kClose, ids::kOpenFolder};
  auto tab_through = [&](const std::vector<int>& order) {
    ASSERT_TRUE(w->Settle());
    ASSERT_TRUE(w->WaitForFocus(order[0])) << Focus();
    for (bool backwards : {false, true}) {
      for (size_t i = 0; i <= order.size(); ++i) {
        const int expected = backwards ? order[(order.size() - i) % order.size()] : order[i % order.size()];
        ASSERT_TRUE(w->WaitForFocus(expected)) << "step " << i << (backwards ? " backwards" : "") << ": " << Focus();
        const int look = push_buttons.count(expected) ? expected : ids::kNext;
        for (int b : push_buttons) EXPECT_EQ(w->LooksDefault(b), b == look) << b << " with the focus on " << expected;
        if (i < order.size()) {
          Press(VK_TAB, backwards ? std::initializer_list<WORD>{VK_SHIFT} : std::initializer_list<WORD>{});
          ASSERT_TRUE(w->Settle());
        }
      }
    }
  };
  tab_through({ids::kCwvName, ids::kHelp, ids::kNext, ids::kClose});

  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(1));
  tab_through({ids::kRad1, ids::kHelp, ids::kBack, ids::kNext, ids::kClose});
  Press(VK_DOWN);
  ASSERT_TRUE(harness::WaitUntil([&] { return w->Enabled(ids::kDouji); }, harness::kPatience));
  tab_through({ids::kRad2, ids::kDouji, ids::kEndClose, ids::kHotClose, ids::kHelp, ids::kBack, ids::kNext, ids::kClose});

  // Enter on the focused Back presses Back, not Next.
  Press(VK_TAB, {VK_SHIFT});
  Press(VK_TAB, {VK_SHIFT});
  Press(VK_TAB, {VK_SHIFT});
  ASSERT_TRUE(w->WaitForFocus(ids::kBack));
  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(0));
  // On a check box Enter presses Next.
  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(1));
  ASSERT_TRUE(w->WaitForFocus(ids::kRad2));
  Press(VK_TAB);
  ASSERT_TRUE(w->WaitForFocus(ids::kDouji));
  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(2));
  tab_through({ids::kExeName, ids::kHelp, ids::kBack, ids::kNext, ids::kClose});

  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(3));
  tab_through({ids::kOpenFolder, ids::kHelp, ids::kClose});
}

// The folder button hands the settings folder to the shell, also when the
// executable was made in a sub-folder; by mouse, accelerator and Enter.
TEST_F(LiveTest, OpenFolderHandsTheSettingsFolderToTheShell) {
  std::filesystem::create_directories(base::PathFromUtf8(data_folder + "sub"));
  Start();
  std::vector<win32::WinSystemServices::ShellCall> calls;
  w->OnUi([&] {
    w->Form().System().SetShellExecute([&](const win32::WinSystemServices::ShellCall& call) { calls.push_back(call); });
  });
  EnterPath(data_folder + "demo.cwv");
  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(1));
  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(2));
  Type("sub\\made.exe");
  ASSERT_TRUE(harness::WaitUntil([&] { return w->Text(ids::kExeName) == "sub\\made.exe"; }, harness::kPatience));
  Press(VK_RETURN);
  ASSERT_TRUE(w->WaitForPage(3));
  EXPECT_TRUE(std::filesystem::exists(base::PathFromUtf8(data_folder + "sub\\made.exe")));

  Click(ids::kOpenFolder);
  Press('F', {VK_MENU});
  Press(VK_RETURN);
  ASSERT_TRUE(w->Settle());
  ASSERT_EQ(calls.size(), 3u);
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].owner, w->Window());
    EXPECT_EQ(calls[i].verb, L"open");
    EXPECT_EQ(base::Narrow(calls[i].file), data_folder);
    EXPECT_EQ(calls[i].parameters, nullptr);
    EXPECT_EQ(calls[i].folder, nullptr);
    EXPECT_EQ(calls[i].show, SW_SHOW);
  }
}

}  // namespace
