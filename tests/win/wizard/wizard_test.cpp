// Drives the converter's wizard window as a user would: types into the path
// field, presses the buttons, answers the message boxes, and checks what the
// window shows, the files it writes and the options it stores. Saves a
// screenshot of each page.

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "base/win32/dpi.h"
#include "converter/win32/control_ids.h"
#include "fixtures.h"
#include "real_input.h"
#include "win_harness.h"

namespace ids = win32::ids;
using namespace harness;
using namespace wizard_fixtures;
using namespace std::chrono_literals;

namespace {

struct StoredValue {
  DWORD type = 0;
  std::string text;
};

std::optional<StoredValue> ReadStored(const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFormKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  wchar_t buf[256];
  DWORD size = sizeof buf, type = 0;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return StoredValue{type, base::Narrow(std::wstring(buf, size / sizeof(wchar_t)).c_str())};
}

void Store(const std::vector<std::pair<const wchar_t*, const char*>>& values) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kFormKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const auto& [name, text] : values) {
    std::wstring w = base::Widen(text);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}



// One running wizard and the folders around it.
class Wizard : public ::testing::Test {
 protected:
  std::string program_folder;  // a private copy of the converter's folder
  std::string data_folder;     // where the settings files and the output go
  Process process;
  HWND window = nullptr;

  void SetUp() override {
    ForgetStoredOptions();
    std::random_device rd;
    const std::string root = TempFolder() + "cwvwiz-" + std::to_string(rd()) + "\\";
    program_folder = root + "program\\";
    data_folder = root + "データ\\";
    std::filesystem::create_directories(base::PathFromUtf8(program_folder));
    std::filesystem::create_directories(base::PathFromUtf8(data_folder));
    for (const char* f : {"Cwvpack.exe", "Cwvcom.dat", "Cwvcomu.dat", "CWVPACK.chm"}) {
      if (Exists(kDist + f)) CopyFileW(base::Widen(kDist + f).c_str(), base::Widen(program_folder + f).c_str(), FALSE);
    }
    root_ = root;
  }

  void TearDown() override {
    process.Kill();
    std::error_code ec;
    std::filesystem::remove_all(base::PathFromUtf8(root_), ec);
    ForgetStoredOptions();
  }

  void Launch(const std::string& args = {}) {
    process = Start(program_folder + "Cwvpack.exe", args, data_folder);
    ASSERT_TRUE(process.Handle()) << "Cwvpack.exe did not start";
    window = WaitForWindow("TfrmCwvpack", process.Pid(), harness::kPatience);
    ASSERT_TRUE(window) << "no wizard window";
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, harness::kPatience));
  }

  HWND C(int id) { return FindControl(window, id); }
  std::string Text(int id) { return TextOf(C(id)); }
  bool Enabled(int id) { return IsWindowEnabled(C(id)) != FALSE; }
  bool Checked(int id) { return SendMessageW(C(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  int VisiblePage() {
    for (int p = 0; p < 4; ++p)
      if (IsWindowVisible(C(ids::kPage0 + p))) return p;
    return -1;
  }
  void Click(int id) { PostMessageW(C(id), BM_CLICK, 0, 0); }
  void SetPath(const std::string& path) {
    SendMessageW(C(ids::kCwvName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(base::Widen(path).c_str()));
  }
  bool WaitForPage(int page) {
    return WaitUntil([&] { return VisiblePage() == page; }, harness::kPatience);
  }
  // Waits for the next message box, checks its kind and text, and presses id.
  void Answer(const std::string& caption, const std::string& text, int id) {
    auto box = WaitForMessageBox(process.Pid(), harness::kPatience);
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(box->caption, caption);
    EXPECT_EQ(box->text, text);
    ASSERT_TRUE(PressButton(box->window, id));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box->window); }, harness::kPatience));
  }
  void CloseAndWait() {
    Click(ids::kClose);
    auto code = process.Wait(harness::kPatience);
    ASSERT_TRUE(code.has_value()) << "the wizard did not end";
    EXPECT_EQ(*code, 0u);
  }

 private:
  std::string root_;
};

TEST_F(Wizard, OpensOnPageZeroAndTheNextRuleFollowsThePathField) {
  Launch();
  EXPECT_EQ(TextOf(window), "Weavepacker Pro　Version9.0");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 473);
  EXPECT_EQ(client.bottom, 279);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(VisiblePage(), 0);
  EXPECT_EQ(Text(ids::kTitle), "Clickweaver設定ファイルの選択");
  EXPECT_EQ(Text(ids::kLabel1).rfind("Weavepacker Pro へようこそ！\r\n\r\n", 0), 0u);
  EXPECT_FALSE(Enabled(ids::kBack));
  EXPECT_FALSE(Enabled(ids::kNext));
  EXPECT_TRUE(Checked(ids::kRad1));
  EXPECT_FALSE(Checked(ids::kRad2));
  for (int id : {ids::kDouji, ids::kEndClose, ids::kHotClose}) {
    EXPECT_TRUE(Checked(id));
    EXPECT_FALSE(Enabled(id));
  }
  // The window is centred on the primary screen when nothing is stored.
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 2 - (r.right - r.left) / 2);
  EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 2 - (r.bottom - r.top) / 2);
  SaveScreenshot(window, "page0");

  // A single blank typed into the field enables Next; deleting it disables it.
  HWND field = C(ids::kCwvName);
  PostMessageW(field, WM_CHAR, L' ', 0);
  EXPECT_TRUE(WaitUntil([&] { return Enabled(ids::kNext); }, harness::kPatience));
  PostMessageW(field, WM_CHAR, VK_BACK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !Enabled(ids::kNext); }, harness::kPatience));
  CloseAndWait();
}

TEST_F(Wizard, ConvertsThroughAllFourPages) {
  const std::string settings = data_folder + "demo.cwv";
  WriteAll(settings, SettingsFile(/*notepop=*/true));
  WriteAll(program_folder + "Notepop.exe", "companion");
  Launch();
  SetPath(settings);
  ASSERT_TRUE(WaitUntil([&] { return Enabled(ids::kNext); }, harness::kPatience));
  // Escape does nothing; Enter in the path field presses Next.
  HWND field = C(ids::kCwvName);
  PostMessageW(field, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(field, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(WaitForPage(1));
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(Text(ids::kTitle), "作成する実行ファイルの設定");
  EXPECT_TRUE(Enabled(ids::kBack));

  // The option-box rule: rad2 frees the three boxes with their ticks, rad1
  // ticks them again and locks them.
  Click(ids::kRad2);
  ASSERT_TRUE(WaitUntil([&] { return Enabled(ids::kDouji); }, harness::kPatience));
  EXPECT_TRUE(Checked(ids::kDouji) && Checked(ids::kEndClose) && Checked(ids::kHotClose));
  Click(ids::kDouji);
  ASSERT_TRUE(WaitUntil([&] { return !Checked(ids::kDouji); }, harness::kPatience));
  Click(ids::kRad1);
  ASSERT_TRUE(WaitUntil([&] { return !Enabled(ids::kDouji); }, harness::kPatience));
  EXPECT_TRUE(Checked(ids::kDouji));
  Click(ids::kRad2);
  ASSERT_TRUE(WaitUntil([&] { return Enabled(ids::kDouji); }, harness::kPatience));
  Click(ids::kEndClose);  // the player shall not end at the macro's end
  ASSERT_TRUE(WaitUntil([&] { return !Checked(ids::kEndClose); }, harness::kPatience));
  SaveScreenshot(window, "page1");

  // Page 2 proposes the name; a change is replaced when page 2 is entered again.
  Click(ids::kNext);
  ASSERT_TRUE(WaitForPage(2));
  EXPECT_EQ(Text(ids::kTitle), "作成する実行ファイルの名前");
  EXPECT_EQ(Text(ids::kExeName), "demo.exe");
  SendMessageW(C(ids::kExeName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"other.exe"));
  Click(ids::kBack);
  ASSERT_TRUE(WaitForPage(1));
  Click(ids::kNext);
  ASSERT_TRUE(WaitForPage(2));
  EXPECT_EQ(Text(ids::kExeName), "demo.exe");
  EXPECT_EQ(SendMessageW(C(ids::kProgress), PBM_GETPOS, 0, 0), 0);
  SaveScreenshot(window, "page2");

  // Building: the companion offer comes first; Yes copies Notepop.exe and
  // says so.
  Click(ids::kNext);
  Answer("確認",
         "この設定ファイルは『再生中にメッセージを表示する』機能が使われているため\r\n作成したexeと同じ場所にNotepop."
         "exeを置く必要があります。\r\n\r\ndemo.exeと同時にNotepop.exeも作成しますか？",
         IDYES);
  // Then what the Yes copied.
  Answer("情報", "demo.exeと同じ場所に、次のファイルをコピーしました。\r\n\r\nNotepop.exe", IDOK);
  ASSERT_TRUE(WaitForPage(3));
  EXPECT_EQ(Text(ids::kTitle), "作成完了！");
  EXPECT_EQ(Text(ids::kExePath), data_folder + "demo.exe");
  EXPECT_FALSE(Enabled(ids::kNext));
  EXPECT_FALSE(Enabled(ids::kBack));
  EXPECT_EQ(ReadAll(data_folder + "Notepop.exe"), "companion");
  SaveScreenshot(window, "page3");

  // The executable: the player, then the settings with the chosen marks.
  const std::string exe = ReadAll(data_folder + "demo.exe");
  ASSERT_GT(exe.size(), 1000u);
  EXPECT_EQ(exe.substr(0, 2), "MZ");
  const std::string attach = ReadAll(TempFolder() + "Attach.cwv");
  ASSERT_FALSE(attach.empty());
  EXPECT_EQ(exe.substr(exe.size() - attach.size()), attach);
  EXPECT_EQ(attach.substr(0, 15), "1lickweaver\xC3\xDE\xB0\xC0");
  EXPECT_EQ(attach[56], '-');  // tray icon
  EXPECT_EQ(attach[69], '1');  // start at launch
  EXPECT_EQ(attach[70], '0');  // no exit at the end

  // The link leads back to page 0 with the path kept and Next enabled.
  HWND link = C(ids::kRestart);
  PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(WaitForPage(0));
  EXPECT_EQ(Text(ids::kCwvName), settings);
  EXPECT_TRUE(Enabled(ids::kNext));
  EXPECT_FALSE(Enabled(ids::kBack));

  // Closing stores the seven options as strings and deletes the temporary files.
  CloseAndWait();
  const std::pair<const wchar_t*, const char*> expected[] = {
      {L"rad1", "0"}, {L"rad2", "1"}, {L"Douji", "1"}, {L"EndClose", "0"}, {L"HotClose", "1"}};
  for (const auto& [name, text] : expected) {
    auto v = ReadStored(name);
    ASSERT_TRUE(v) << base::Narrow(name);
    EXPECT_EQ(v->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(v->text, text) << base::Narrow(name);
  }
  for (const wchar_t* name : {L"Left", L"Top"}) {
    auto v = ReadStored(name);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, static_cast<DWORD>(REG_SZ));
  }
  EXPECT_FALSE(Exists(TempFolder() + "Attach.cwv"));
  EXPECT_FALSE(Exists(TempFolder() + "Player.dat"));
}

TEST_F(Wizard, BadInputKeepsTheWizardWhereItWas) {
  WriteAll(data_folder + "notes.cwv", "just some text\r\n");
  const std::string settings = data_folder + "demo.cwv";
  WriteAll(settings, SettingsFile());
  std::filesystem::remove(base::PathFromUtf8(program_folder + "Cwvcom.dat"));
  Launch();

  SetPath(data_folder + "missing.cwv");
  Click(ids::kNext);
  Answer("警告", "指定されたファイルが存在しません。もう一度\r\nファイルの指定をやり直して下さい。", IDOK);
  EXPECT_EQ(VisiblePage(), 0);

  SetPath(data_folder + "notes.cwv");
  Click(ids::kNext);
  Answer("警告", "指定されたファイルは、形式が違います。もう一度\r\nファイルの指定をやり直して下さい。", IDOK);
  EXPECT_EQ(VisiblePage(), 0);
  EXPECT_EQ(Text(ids::kCwvName), data_folder + "notes.cwv");

  // With the player stub missing, building fails on page 2 at 33 and Next retries.
  SetPath(settings);
  Click(ids::kNext);
  ASSERT_TRUE(WaitForPage(1));
  Click(ids::kNext);
  ASSERT_TRUE(WaitForPage(2));
  for (int attempt = 0; attempt < 2; ++attempt) {
    Click(ids::kNext);
    Answer("警告", "\r\n実行ファイルの作成に失敗しました。", IDOK);
    EXPECT_EQ(VisiblePage(), 2);
    EXPECT_EQ(SendMessageW(C(ids::kProgress), PBM_GETPOS, 0, 0), 33);
    EXPECT_TRUE(Enabled(ids::kNext));
  }
  EXPECT_FALSE(Exists(data_folder + "demo.exe"));

  // An error raised in a step comes in the default error box, and the
  // wizard stays on page 2: here the name is that of a folder.
  CopyFileW(base::Widen(kDist + "Cwvcom.dat").c_str(), base::Widen(program_folder + "Cwvcom.dat").c_str(), FALSE);
  std::filesystem::create_directories(base::PathFromUtf8(data_folder + "sub"));
  SendMessageW(C(ids::kExeName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"sub"));
  Click(ids::kNext);
  Answer("Weavepacker Pro", "ファイル " + data_folder + "sub を作成できません。\r\n同じ名前のフォルダがあります。", IDOK);
  EXPECT_EQ(VisiblePage(), 2);
  EXPECT_EQ(Text(ids::kExeName), "sub");

  // Back from page 2 after the file has gone: the missing-file warning, page 2
  // stays, and the run is back at step 0, so Back does nothing more.
  std::filesystem::remove(base::PathFromUtf8(settings));
  Click(ids::kBack);
  Answer("警告", "指定されたファイルが存在しません。もう一度\r\nファイルの指定をやり直して下さい。", IDOK);
  EXPECT_EQ(VisiblePage(), 2);
  CloseAndWait();
}

TEST_F(Wizard, StoredOptionsAreRestored) {
  struct Case {
    std::vector<std::pair<const wchar_t*, const char*>> stored;
    bool rad1, rad2, boxes_enabled, douji;
  };
  const Case cases[] = {
      {{{L"Left", "-200"}, {L"Top", "40"}, {L"rad1", "0"}, {L"rad2", "1"}, {L"Douji", "0"}}, false, true, true, false},
      {{{L"Left", "abc"}, {L"rad1", "1"}, {L"Douji", "0"}}, true, false, false, true},
      {{{L"rad1", "1"}, {L"rad2", "1"}, {L"Douji", "0"}}, false, true, true, false},
      {{{L"rad1", "0"}, {L"rad2", "0"}}, false, false, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    ForgetStoredOptions();
    Store(c.stored);
    Launch();
    EXPECT_EQ(Checked(ids::kRad1), c.rad1);
    EXPECT_EQ(Checked(ids::kRad2), c.rad2);
    EXPECT_EQ(Enabled(ids::kDouji), c.boxes_enabled);
    EXPECT_EQ(Checked(ids::kDouji), c.douji);
    RECT r;
    GetWindowRect(window, &r);
    if (n == 1) {
      // Moved in from beyond the left edge of the screen.
      EXPECT_EQ(r.left, 0);
      EXPECT_EQ(r.top, 40);
    }
    if (n == 2) {
      EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 2 - (r.right - r.left) / 2);
    }
    CloseAndWait();
  }
}

// A stored position is used where the whole window is inside the screen's
// work area; where part of it is, the window is moved the least way that
// brings it wholly inside, so that its title bar and its buttons can be
// reached; where none of it is (a monitor that has gone), it opens centred.
TEST_F(Wizard, AStoredPositionIsMovedWhollyIntoTheWorkArea) {
  const base::ScreenRect work = win32::PrimaryWorkArea();
  struct Case {
    const char* left;
    const char* top;
    // Where it opens: the stored value, or the work area's edge (-1 left or
    // top, 1 right or bottom), or centred (2).
    int x, y;
  };
  const Case cases[] = {
      {"123", "87", 0, 0},       // on the screen
      {"-200", "40", -1, 0},     // partly off at the left
      {"5000", "5000", 2, 2},    // a monitor that is gone
      {"100", "-300", 0, -1},    // the title bar above the screen
      {"100", "1000", 0, 1},     // its lower part below the screen
      {"1100", "100", 1, 0},     // its right part beside the screen
      {"100", "5000", 2, 2},     // wholly below the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + ", " + c.top);
    ForgetStoredOptions();
    Store({{L"Left", c.left}, {L"Top", c.top}});
    Launch();
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    auto expected = [](int where, const char* stored, int low, int high, int size) {
      switch (where) {
        case -1: return low;
        case 1: return high - size;
        case 2: return low + (high - low) / 2 - size / 2;
        default: return std::atoi(stored);
      }
    };
    EXPECT_EQ(r.left, expected(c.x, c.left, work.Left, work.Right, w));
    EXPECT_EQ(r.top, expected(c.y, c.top, work.Top, work.Bottom, h));
    EXPECT_TRUE(r.left >= work.Left && r.top >= work.Top && r.right <= work.Right && r.bottom <= work.Bottom);
    CloseAndWait();
  }
}

// Run by tests/win/with_screens.sh on a laptop's screen with a task bar:
// closed centred on 1920 × 1080 at 100 % (721, 388), the wizard opens at
// this screen's scaling wholly inside its work area, every button of its
// bottom row on it.
TEST_F(Wizard, OnThisScreenAPlaceStoredOnALargerOneOpensWhollyInsideTheWorkArea) {
  const char* dpi_text = std::getenv("CWV_SCREEN_DPI");
  const char* size = std::getenv("CWV_SCREEN_SIZE");
  const char* bar = std::getenv("CWV_TASK_BAR");
  if (!dpi_text || !size || !bar) GTEST_SKIP() << "run by tests/win/with_screens.sh";
  const UINT dpi = static_cast<UINT>(std::atoi(dpi_text));
  const base::ScreenRect work = win32::PrimaryWorkArea();
  const int thick = win32::ScaleForDpi(48, dpi);
  if (std::string(bar) == "bottom") {
    EXPECT_EQ(work.Bottom, GetSystemMetrics(SM_CYSCREEN) - thick);
  } else if (std::string(bar) == "left") {
    EXPECT_EQ(work.Left, thick);
  }
  const harness::ScopedLogPixels scaling(dpi);
  Store({{L"Left", "721"}, {L"Top", "388"}});
  Launch();
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, win32::ScaleForDpi(473, dpi)) << "not laid out at " << dpi << " DPI";
  auto inside = [&](const RECT& r) {
    return r.left >= work.Left && r.top >= work.Top && r.right <= work.Right && r.bottom <= work.Bottom;
  };
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_TRUE(inside(r)) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
  for (int id : {ids::kHelp, ids::kBack, ids::kNext, ids::kClose}) {
    RECT b;
    GetWindowRect(C(id), &b);
    EXPECT_TRUE(IsWindowVisible(C(id)) && inside(b)) << Text(id);
  }
  SaveScreenshot(window, std::string("wizard-screen-") + size + "-dpi" + dpi_text + "-task-bar-" + bar);
  CloseAndWait();
}

// Run by tests/win/with_two_monitors.sh: the second monitor (1024 × 768)
// left of the primary one, at negative x. A stored position opens on the
// monitor that holds most of the window, wholly inside it.
TEST_F(Wizard, OnTwoMonitorsAStoredPositionOpensOnTheOneThatHoldsMostOfIt) {
  const std::vector<win32::Monitor> monitors = win32::Monitors();
  if (monitors.size() != 2) GTEST_SKIP() << "run by tests/win/with_two_monitors.sh";
  const base::ScreenRect primary = monitors[0].Work, second = monitors[1].Work;
  ASSERT_LT(second.Left, 0);
  struct Case {
    const char* left;
    const char* top;
    bool on_second;
    // Where it opens: the stored value, or the monitor's edge (-1 left or
    // top, 1 right or bottom).
    int x, y;
  };
  const Case cases[] = {
      {"-1000", "100", true, 0, 0},   // wholly on the second
      {"-1100", "600", true, -1, 1},  // beyond its left edge and bottom
      {"-300", "100", true, 1, 0},    // across both, more on the second
      {"-100", "900", false, -1, 1},  // below the second, partly on the primary
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + ", " + c.top);
    ForgetStoredOptions();
    Store({{L"Left", c.left}, {L"Top", c.top}});
    Launch();
    RECT r;
    GetWindowRect(window, &r);
    const base::ScreenRect& work = c.on_second ? second : primary;
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(r.left, c.x < 0 ? work.Left : c.x > 0 ? work.Right - w : std::atoi(c.left));
    EXPECT_EQ(r.top, c.y < 0 ? work.Top : c.y > 0 ? work.Bottom - h : std::atoi(c.top));
    EXPECT_TRUE(r.left >= work.Left && r.top >= work.Top && r.right <= work.Right && r.bottom <= work.Bottom);
    CloseAndWait();
  }
}

// The open-file dialog: its two filters with the first selected, one file
// at a time, no read-only box, resizable; a typed name is taken as it is
// (neither must it exist nor does it get an extension); cancelling changes
// nothing; the next browse opens with the file chosen last.
TEST_F(Wizard, BrowsePutsTheChosenFileIntoThePathField) {
  const std::string settings = data_folder + "picked.cwvu";
  WriteAll(settings, SettingsFile());
  Launch();
  auto open_dialog = [&] {
    Click(ids::kBrowse);
    HWND dialog = WaitForWindow("#32770", process.Pid(), harness::kPatience);
    EXPECT_TRUE(dialog) << "no open-file dialog";
    EXPECT_TRUE(WaitUntil([&] { return dialog && IsWindowVisible(dialog) != FALSE; }, harness::kPatience));
    return dialog;
  };
  auto confirm = [&](HWND dialog, const std::string& typed) {
    HWND name = FindControl(dialog, 0x47C);  // the file name box
    ASSERT_TRUE(name);
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(base::Widen(typed).c_str()));
    PressButton(dialog, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, harness::kPatience));
  };

  HWND dialog = open_dialog();
  ASSERT_TRUE(dialog);
  HWND filter = FindControl(dialog, 0x470);  // the file type box
  ASSERT_TRUE(filter);
  ASSERT_EQ(SendMessageW(filter, CB_GETCOUNT, 0, 0), 2);
  const char* const filters[] = {"Clickweaver Pro設定ﾌｧｲﾙ(*.cwv)", "Clickweaver Pro(UACﾓｰﾄﾞ)設定ﾌｧｲﾙ(*.cwvu)"};
  for (int i = 0; i < 2; ++i) {
    wchar_t item[128] = {};
    SendMessageW(filter, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(base::Narrow(item), filters[i]);
  }
  EXPECT_EQ(SendMessageW(filter, CB_GETCURSEL, 0, 0), 0);
  HWND read_only = FindControl(dialog, 0x410);
  EXPECT_TRUE(!read_only || !IsWindowVisible(read_only)) << "the read-only box shows";
  EXPECT_NE(GetWindowLongW(dialog, GWL_STYLE) & WS_THICKFRAME, 0) << "not resizable";
  HWND list = nullptr;
  for (HWND v : {FindControl(dialog, 0x461)})  // the shell view's list
    if (v) list = FindWindowExW(v, nullptr, L"SysListView32", nullptr);
  ASSERT_TRUE(list);
  EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & LVS_SINGLESEL, 0) << "more than one file at a time";
  PressButton(dialog, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, harness::kPatience));
  EXPECT_EQ(Text(ids::kCwvName), "");
  EXPECT_FALSE(Enabled(ids::kNext));

  // A name that does not exist, without an extension, is taken as typed.
  confirm(open_dialog(), data_folder + "not-yet");
  EXPECT_TRUE(WaitUntil([&] { return Text(ids::kCwvName) == data_folder + "not-yet"; }, harness::kPatience)) << Text(ids::kCwvName);
  EXPECT_TRUE(Enabled(ids::kNext));

  confirm(open_dialog(), settings);
  EXPECT_TRUE(WaitUntil([&] { return Text(ids::kCwvName) == settings; }, harness::kPatience));
  dialog = open_dialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(TextOf(FindControl(dialog, 0x47C)), "picked.cwvu");
  PressButton(dialog, IDCANCEL);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, harness::kPatience));
  EXPECT_EQ(Text(ids::kCwvName), settings);
  CloseAndWait();
}

// The help viewer opens in the converter's own process on the converter's
// help file, and closes with the wizard.
TEST_F(Wizard, HelpOpensTheContentsAndClosesWithTheWizard) {
  Launch();
  Click(ids::kHelp);
  HWND help = WaitForWindow("HH Parent", process.Pid(), harness::kPatience);
  ASSERT_TRUE(help) << "no help window of the converter";
  // The caption is the title of CWVPACK.chm, which holds it in Shift-JIS;
  // the viewer may read those bytes in the system's code page.
  const std::wstring title = L"Weavepacker Pro \u30D8\u30EB\u30D7";
  std::string sjis(64, '\0');
  sjis.resize(WideCharToMultiByte(932, 0, title.c_str(), -1, sjis.data(), 64, nullptr, nullptr) - 1);
  std::wstring as_ansi(64, L'\0');
  as_ansi.resize(MultiByteToWideChar(CP_ACP, 0, sjis.c_str(), -1, as_ansi.data(), 64) - 1);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string caption = TextOf(help);
        return caption == base::Narrow(title) || caption == base::Narrow(as_ansi);
      },
      harness::kPatience))
      << TextOf(help);
  CloseAndWait();
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(help); }, harness::kPatience));
}

// The window's left and top edges are stored, not those of its client area.
TEST_F(Wizard, StoresTheOuterEdgesOfTheWindow) {
  Launch();
  SetWindowPos(window, nullptr, 123, 87, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil(
      [&] {
        RECT r;
        GetWindowRect(window, &r);
        return r.left == 123 && r.top == 87;
      },
      harness::kPatience));
  POINT client{0, 0};
  ClientToScreen(window, &client);
  ASSERT_NE(client.y, 87) << "the window has a caption";
  CloseAndWait();
  EXPECT_EQ(ReadStored(L"Left").value_or(StoredValue{}).text, "123");
  EXPECT_EQ(ReadStored(L"Top").value_or(StoredValue{}).text, "87");
  // And the next start puts the window there.
  Launch();
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 123);
  EXPECT_EQ(r.top, 87);
  CloseAndWait();
}

// With the keyboard alone, through the four pages: type the path, Enter,
// the options with arrow keys and Space, Enter, Enter, Tab to Close, Enter.
TEST_F(Wizard, KeyboardOnlyRunConvertsAndCloses) {
  WriteAll(data_folder + "キー.cwv", SettingsFile());
  Launch();
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, harness::kPatience));
  live::Type(data_folder + "キー.cwv");
  ASSERT_TRUE(WaitUntil([&] { return Text(ids::kCwvName) == data_folder + "キー.cwv"; }, harness::kPatience)) << Text(ids::kCwvName);
  live::Press(VK_RETURN);
  ASSERT_TRUE(WaitForPage(1));
  live::Press(VK_DOWN);  // the tray icon
  ASSERT_TRUE(WaitUntil([&] { return Checked(ids::kRad2) && Enabled(ids::kDouji); }, harness::kPatience));
  live::Press(VK_TAB);
  live::Press(VK_SPACE);  // no start at launch
  ASSERT_TRUE(WaitUntil([&] { return !Checked(ids::kDouji); }, harness::kPatience));
  live::Press(VK_RETURN);
  ASSERT_TRUE(WaitForPage(2));
  EXPECT_EQ(Text(ids::kExeName), "キー.exe");
  live::Press(VK_RETURN);
  ASSERT_TRUE(WaitForPage(3));
  SaveScreenshot(window, "page3-keyboard");
  live::Press(VK_TAB);  // Help
  live::Press(VK_TAB);  // Close
  live::Press(VK_RETURN);
  auto code = process.Wait(harness::kPatience);
  ASSERT_TRUE(code.has_value()) << "the wizard did not close";
  EXPECT_EQ(*code, 0u);
  EXPECT_TRUE(TopWindows("HH Parent", process.Pid()).empty());

  const std::string exe = ReadAll(data_folder + "キー.exe");
  ASSERT_GT(exe.size(), 1000u);
  EXPECT_EQ(exe.substr(0, 2), "MZ");
  const std::string marks = exe.substr(exe.size() - SettingsFile().size(), 200);
  EXPECT_EQ(marks[56], '-');  // tray icon
  EXPECT_EQ(marks[69], '0');  // no start at launch
  EXPECT_EQ(marks[70], '1');  // exit at the end
}

}  // namespace
