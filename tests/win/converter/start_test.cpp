// Cwvpack.exe as other programs meet it: the unattended run's failures and
// exit codes, the single-instance probe, and wizards side by side with
// their stored options.

#include <gtest/gtest.h>

#include "converter_harness.h"

using namespace cwvtest;

namespace {

const std::string kMissing = "指定されたファイルが存在しません。もう一度\r\nファイルの指定をやり直して下さい。";
const std::string kFormat = "指定されたファイルは、形式が違います。もう一度\r\nファイルの指定をやり直して下さい。";

using Start = Installation;

}  // namespace

TEST_F(Start, AnUnattendedRunThatWritesNothingShowsOneBoxAndEndsWithCode1) {
  CopyInto(ExampleFile("demo.cwv"), data + "demo.cwv");
  CopyInto(ExampleFile("demo.cwv"), data + "locked.cwv");
  MakeFolder(data + "locked.exe");  // the output cannot be written
  WriteBytes(data + "notes.cwv", "not a settings file\r\n");
  // A second installation without its player stubs.
  const std::string bare = root + "bare\\";
  MakeFolder(bare);
  CopyInto(install + "Cwvpack.exe", bare + "Cwvpack.exe");

  struct Case {
    std::string exe_folder;
    std::string args;
    std::string caption;
    std::string text;
    DWORD exit_code;  // the class of the failure
  };
  const Case cases[] = {
      {install, "-s", "警告", kMissing, 3},
      {install, "-s \"" + data + "none.cwv\"", "警告", kMissing, 3},
      {install, "-s \"" + data + "notes.cwv\"", "警告", kFormat, 4},
      // The unattended run names the stub it did not find.
      {bare, "-s \"" + data + "demo.cwv\"", "警告",
       "プレイヤーファイル " + bare + "Cwvcom.dat がありません。\r\n実行ファイルの作成に失敗しました。", 5},
      // A raised error: the default error box, captioned with the
      // application title of the unattended run.
      {install, "-s \"" + data + "locked.cwv\"", "EXE生成中…",
       "ファイル " + data + "locked.exe を作成できません。\r\n同じ名前のフォルダがあります。", 6},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.args);
    std::string saved = install;
    install = k.exe_folder;
    ConverterRun run = RunConverter(k.args);
    install = saved;
    EXPECT_EQ(run.exit_code, k.exit_code);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, k.caption);
    EXPECT_EQ(run.boxes[0].text, k.text);
    EXPECT_EQ(run.boxes[0].buttons, std::vector<std::string>{"OK"});
  }
  EXPECT_FALSE(FileThere(data + "demo.exe"));
  EXPECT_FALSE(FormKeyExists());
}

namespace {

// A peer's running wizard: a window of the wizard's class owned by an
// application window, both made by this test.
class PeerWizard {
 public:
  PeerWizard() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TfrmCwvpack";
    RegisterClassW(&wc);
    wc.lpszClassName = L"PeerApplication";
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, L"PeerApplication", L"peer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                             nullptr, nullptr, wc.hInstance, nullptr);
    wizard_ = CreateWindowExW(0, L"TfrmCwvpack", L"peer wizard", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 300, 200,
                              owner_, nullptr, wc.hInstance, nullptr);
  }
  ~PeerWizard() {
    DestroyWindow(wizard_);
    DestroyWindow(owner_);
  }
  HWND Owner() const { return owner_; }
  void Minimise() {
    ShowWindow(owner_, SW_MINIMIZE);
    Pump(200ms);
  }
  // Waits for the process to end while this thread answers the messages
  // that it sends to the windows.
  std::optional<DWORD> WaitFor(const harness::Process& p, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      HANDLE h = p.Handle();
      if (MsgWaitForMultipleObjects(1, &h, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) return p.Wait(0ms);
      Pump(0ms);
    }
    return std::nullopt;
  }
  static void Pump(std::chrono::milliseconds for_at_least) {
    const auto end = std::chrono::steady_clock::now() + for_at_least;
    do {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (for_at_least.count()) std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
  }

 private:
  HWND owner_ = nullptr;
  HWND wizard_ = nullptr;
};

}  // namespace

TEST_F(Start, WhileAnotherProcessHoldsTheProbedMutexAStartRestoresTheWizardAndEnds) {
  CopyInto(ExampleFile("demo.cwv"), data + "demo.cwv");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"WeavepackerMutex");
  ASSERT_TRUE(mutex);
  PeerWizard peer;

  struct Case {
    std::string args;
    DWORD exit_code;
  };
  for (const Case& k : {Case{"-s \"" + data + "demo.cwv\"", 1}, Case{"", 0}}) {
    SCOPED_TRACE(k.args);
    peer.Minimise();
    ASSERT_TRUE(IsIconic(peer.Owner()));
    harness::Process p = harness::Start(install + "Cwvpack.exe", k.args);
    EXPECT_EQ(peer.WaitFor(p, 120s), k.exit_code);
    PeerWizard::Pump(200ms);
    EXPECT_FALSE(IsIconic(peer.Owner()));  // restored through the owner window
    EXPECT_TRUE(harness::TopWindows("TfrmCwvpack", p.Pid()).empty());
  }
  CloseHandle(mutex);
  EXPECT_FALSE(FileThere(data + "demo.exe"));  // nothing converted
  EXPECT_FALSE(FormKeyExists());               // no option read or written
}

TEST_F(Start, WizardsRunSideBySideAndClosingSavesTheOptionsAndCleansUp) {
  StoreText("Left", "-200");
  const DWORD number = 5;
  Store("Top", REG_DWORD, &number, sizeof number);  // not a string: read as missing
  StoreText("rad1", "0");
  StoreText("rad2", "1");
  StoreText("Douji", "0");
  WriteBytes(temp + "Player.dat", "left by an earlier run");
  WriteBytes(temp + "Attach.cwv", "left by an earlier run");

  harness::Process first = harness::Start(install + "Cwvpack.exe", "");
  harness::Process second = harness::Start(install + "Cwvpack.exe", "");
  HWND windows[2] = {harness::WaitForWindow("TfrmCwvpack", first.Pid(), 120s),
                     harness::WaitForWindow("TfrmCwvpack", second.Pid(), 120s)};
  ASSERT_TRUE(windows[0] && windows[1]);
  RECT r{};
  for (HWND w : windows) {
    harness::WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, harness::kPatience);
    EXPECT_EQ(harness::TextOf(w), "Weavepacker Pro\u3000Version9.0");
    HWND owner = GetWindow(w, GW_OWNER);
    ASSERT_TRUE(owner);
    EXPECT_EQ(harness::TextOf(owner), "Weavepacker Pro");  // what the taskbar shows
    GetWindowRect(w, &r);
    // Moved in from beyond the screen's left edge.
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 2 - (r.bottom - r.top) / 2);
  }

  PostMessageW(windows[1], WM_CLOSE, 0, 0);
  EXPECT_EQ(second.Wait(harness::kPatience), 0u);
  PostMessageW(windows[0], WM_CLOSE, 0, 0);
  EXPECT_EQ(first.Wait(harness::kPatience), 0u);

  EXPECT_EQ(StoredValue("Left"), "REG_SZ:0");
  EXPECT_EQ(StoredValue("Top"), "REG_SZ:" + std::to_string(r.top));
  EXPECT_EQ(StoredValue("rad1"), "REG_SZ:0");
  EXPECT_EQ(StoredValue("rad2"), "REG_SZ:1");
  EXPECT_EQ(StoredValue("Douji"), "REG_SZ:0");
  EXPECT_EQ(StoredValue("EndClose"), "REG_SZ:1");
  EXPECT_EQ(StoredValue("HotClose"), "REG_SZ:1");
  EXPECT_FALSE(FileThere(temp + "Player.dat"));
  EXPECT_FALSE(FileThere(temp + "Attach.cwv"));
}
