// The keyboard focus and the default button of the wizard, driven with real
// mouse clicks and key presses and read inside the window's process: after
// every page change, message box and reactivation the keyboard must reach a
// control, and Enter must press the button that looks like the default.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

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
    ASSERT_EQ(Focus(), ids::kCwvName);
    Type(path);
    ASSERT_TRUE(harness::WaitUntil([&] { return w->Text(ids::kCwvName) == path; }, 20s)) << w->Text(ids::kCwvName);
  }
  // Waits for a message box of this process, checks its caption and text,
  // and answers it with a key.
  void AnswerBox(const std::string& caption, const std::string& text, WORD key,
                 std::initializer_list<WORD> modifiers = {}) {
    auto box = harness::WaitForMessageBox(GetCurrentProcessId(), 60s);
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(box->caption, caption);
    if (!text.empty()) EXPECT_EQ(box->text, text);
    ASSERT_TRUE(harness::WaitUntil([&] { return GetForegroundWindow() == box->window; }, 10s));
    Press(key, modifiers);
    ASSERT_TRUE(harness::WaitUntil([&] { return !IsWindow(box->window); }, 20s));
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
  EXPECT_EQ(Focus(), ids::kCwvName);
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
      {"Enter, Enter, Enter", [&] {
         Press(VK_RETURN);
         ASSERT_TRUE(w->WaitForPage(1));
         Press(VK_RETURN);
         ASSERT_TRUE(w->WaitForPage(2));
         Press(VK_RETURN);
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

}  // namespace
