// Converters at work at the same time. They share "Player.dat" and
// "Attach.cwv" in the temporary folder, yet each must write its own player
// stub followed by its own settings: unattended runs started in pairs, a
// wizard converting while an unattended run converts, and the conversion
// lock as another holder of it meets an unattended run.

#include <gtest/gtest.h>

#include <thread>

#include "converter/win32/control_ids.h"
#include "expected_output.h"

using namespace cwvtest;
namespace ids = win32::ids;

namespace {

const wchar_t kConversionMutex[] = L"WeavepackerConversionMutex";

class Concurrent : public Installation {
 protected:
  std::string standard;  // the deciphered stubs
  std::string uac;
  std::string example;

  void SetUp() override {
    Installation::SetUp();
    standard = DecipheredStub(install, "Cwvcom.dat", root + "standard.plain");
    uac = DecipheredStub(install, "Cwvcomu.dat", root + "uac.plain");
    example = ReadBytes(ExampleFile("demo.cwv"));
    ASSERT_GT(standard.size(), 1000u);
    ASSERT_NE(standard, uac);
  }

  // A settings file of about size bytes in a folder of its own.
  std::string Settings(const std::string& folder, const std::string& name, size_t size) {
    MakeFolder(data + folder);
    const std::string path = data + folder + "\\" + name;
    WriteBytes(path, SettingsOfSize(example, size));
    return path;
  }

  // True when the executable beside the settings file is the stub followed
  // by those settings; says what it found otherwise.
  testing::AssertionResult IsOwnOutput(const std::string& settings, const std::string& stub) {
    const std::string exe = settings.substr(0, settings.rfind('.')) + ".exe";
    const std::string expected = stub + WithDefaultMarks(ReadBytes(settings));
    const std::string written = ReadBytes(exe);
    if (written == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << exe << ": " << written.size() << " bytes, expected " << expected.size()
                                       << (written.compare(0, stub.size(), stub) == 0 ? " (its own stub)"
                                                                                       : " (another stub)");
  }
};

}  // namespace

TEST_F(Concurrent, PairsOfUnattendedRunsStartedTogetherEachWriteTheirOwnStubAndSettings) {
  for (int pair = 0; pair < 12; ++pair) {
    SCOPED_TRACE(pair);
    // Other folders, sizes and stubs: a mix-up shows in the bytes. Files of
    // megabytes keep each conversion busy long enough to meet the other, and
    // sizes close to each other bring the two to their conversions together.
    const size_t size = 4000000 + 700000 * pair;
    const std::string n = std::to_string(pair);
    const std::string a = Settings(std::string(1, 'a').append(n), "macro.cwv", size);
    const std::string b = Settings(std::string(1, 'b').append(n), "macro.cwvu", size + 77777 * (pair + 1));
    const auto runs = RunConverters({{"-s \"" + a + "\"", {}}, {"-s \"" + b + "\"", {}}});
    for (const auto& run : runs) {
      EXPECT_EQ(run.exit_code, 0u);
      for (const auto& box : run.boxes) ADD_FAILURE() << box.caption << ": " << box.text;
    }
    EXPECT_TRUE(IsOwnOutput(a, standard));
    EXPECT_TRUE(IsOwnOutput(b, uac));
  }
}

namespace {

struct FindContext {
  int id;
  HWND found;
};

BOOL CALLBACK MatchControl(HWND w, LPARAM lp) {
  auto* c = reinterpret_cast<FindContext*>(lp);
  if (GetDlgCtrlID(w) != c->id) return TRUE;
  c->found = w;
  return FALSE;
}

HWND Control(HWND window, int id) {
  FindContext ctx{id, nullptr};
  EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

int VisiblePage(HWND window) {
  for (int p = 0; p < 4; ++p)
    if (IsWindowVisible(Control(window, ids::kPage0 + p))) return p;
  return -1;
}

// Presses a wizard button and waits for the page it leads to; a box that
// shows instead is pressed away and reported.
// With id 0 it only waits, for a press made before.
testing::AssertionResult Press(HWND window, DWORD pid, int id, int page) {
  if (id != 0) PostMessageW(Control(window, id), BM_CLICK, 0, 0);
  std::string box;
  harness::WaitUntil(
      [&] {
        for (HWND b : harness::TopWindows("#32770", pid)) {
          if (!IsWindowVisible(b)) continue;
          auto seen = harness::ReadMessageBox(b);
          box = seen.caption + ": " + seen.text;
          harness::PressButton(b, IDOK);
          return true;
        }
        return VisiblePage(window) == page;
      },
      120s);
  if (!box.empty()) return testing::AssertionFailure() << "a box: " << box;
  if (VisiblePage(window) != page) return testing::AssertionFailure() << "page " << VisiblePage(window);
  return testing::AssertionSuccess();
}

}  // namespace

TEST_F(Concurrent, AWizardConvertsWhileAnUnattendedRunConverts) {
  const std::string by_wizard = Settings("wizard", "w.cwvu", 1);
  const std::string unattended = Settings("unattended", "u.cwv", 1);
  harness::Process wizard = harness::Start(install + "Cwvpack.exe", "");
  HWND window = harness::WaitForWindow("TfrmCwvpack", wizard.Pid(), 120s);
  ASSERT_TRUE(window);
  ASSERT_TRUE(harness::WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, harness::kPatience));
  SendMessageW(Control(window, ids::kCwvName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(base::Widen(by_wizard).c_str()));

  // Each round one of the two converts a large file and the other starts
  // while it does, as its "Attach.cwv" appears.
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const bool wizard_first = round % 2 == 0;
    WriteBytes(by_wizard, SettingsOfSize(example, wizard_first ? 24000000 : 300000 + 200000 * round));
    WriteBytes(unattended, SettingsOfSize(example, wizard_first ? 300000 + 200000 * round : 24000000));
    ASSERT_TRUE(Press(window, wizard.Pid(), ids::kNext, 1));
    ASSERT_TRUE(Press(window, wizard.Pid(), ids::kNext, 2));
    for (const std::string& f : {data + "wizard\\w.exe", data + "unattended\\u.exe", temp + "Attach.cwv"})
      DeleteFileW(base::Widen(f).c_str());

    auto attach_appears = [&] { return harness::WaitUntil([&] { return FileThere(temp + "Attach.cwv"); }, 120s); };
    harness::Process silent;
    if (wizard_first) {
      PostMessageW(Control(window, ids::kNext), BM_CLICK, 0, 0);
      EXPECT_TRUE(attach_appears());
      silent = harness::Start(install + "Cwvpack.exe", "-s \"" + unattended + "\"");
      EXPECT_TRUE(Press(window, wizard.Pid(), 0, 3));
    } else {
      silent = harness::Start(install + "Cwvpack.exe", "-s \"" + unattended + "\"");
      EXPECT_TRUE(attach_appears());
      EXPECT_TRUE(Press(window, wizard.Pid(), ids::kNext, 3));
    }
    const auto code = silent.Wait(120s);
    if (!code) {
      for (HWND b : harness::TopWindows("#32770", silent.Pid())) ADD_FAILURE() << harness::ReadMessageBox(b).text;
    }
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(IsOwnOutput(by_wizard, uac));
    EXPECT_TRUE(IsOwnOutput(unattended, standard));

    // The link back to page 0; the path stays.
    HWND link = Control(window, ids::kRestart);
    PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(harness::WaitUntil([&] { return VisiblePage(window) == 0; }, harness::kPatience));
  }
  PostMessageW(Control(window, ids::kClose), BM_CLICK, 0, 0);
  EXPECT_EQ(wizard.Wait(harness::kPatience), 0u);
}

TEST_F(Concurrent, AnUnattendedRunWaitsForTheConversionLockAndTakesOverAnAbandonedOne) {
  const std::string settings = Settings("locked", "demo.cwv", 2000);
  HANDLE held = CreateMutexW(nullptr, TRUE, kConversionMutex);
  ASSERT_TRUE(held);
  harness::Process run = harness::Start(install + "Cwvpack.exe", "-s \"" + settings + "\"");
  // While another holds the lock, nothing is converted.
  EXPECT_FALSE(run.Wait(5s).has_value());
  EXPECT_FALSE(FileThere(temp + "Attach.cwv"));
  EXPECT_FALSE(FileThere(data + "locked\\demo.exe"));
  ReleaseMutex(held);
  EXPECT_EQ(run.Wait(120s), 0u);
  EXPECT_TRUE(IsOwnOutput(settings, standard));

  // A holder that ends without releasing it, as a converter that crashed
  // in the middle of a conversion.
  std::thread([&] { WaitForSingleObject(held, INFINITE); }).join();
  DeleteFileW(base::Widen(data + "locked\\demo.exe").c_str());
  const auto after_crash = RunConverter("-s \"" + settings + "\"");
  EXPECT_EQ(after_crash.exit_code, 0u);
  EXPECT_TRUE(after_crash.boxes.empty());
  EXPECT_TRUE(IsOwnOutput(settings, standard));
  CloseHandle(held);
}
