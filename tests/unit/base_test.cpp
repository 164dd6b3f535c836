#include <gtest/gtest.h>

#include "base/exception.h"
#include "base/file_identity.h"
#include "base/file_stream.h"
#include "base/utf.h"
#include "base/window_placement.h"
#include "same_file_spellings.h"
#include "test_support.h"

using namespace testing_support;

TEST(Utf, RoundTripsAndReplacesMalformedInput) {
  const std::string texts[] = {"", "abc", "設定ファイル", "ﾃﾞｰﾀ", "\xF0\x9F\x93\x81 folder"};
  for (const auto& t : texts) EXPECT_EQ(base::Utf16ToUtf8(base::Utf8ToUtf16(t)), t);
  EXPECT_EQ(base::Utf8ToUtf16("\xF0\x9F\x93\x81").size(), 2u);  // a surrogate pair
  EXPECT_EQ(base::Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(base::Utf8ToUtf16("\xE3\x81"), u"\uFFFD\uFFFD");
  EXPECT_EQ(base::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(FileStream, ErrorsCarryTheSystemTextsAndThePath) {
  TempDir dir;
  const std::string missing = dir.File("無い.cwv");
  try {
    base::FileStream::OpenRead(missing, base::Share::DenyWrite);
    FAIL();
  } catch (const base::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "ファイル " + missing + " は開けません");
  }
  const std::string bad = dir.File("no-folder/demo.exe");
  try {
    base::FileStream::Create(bad, base::Share::DenyAll);
    FAIL();
  } catch (const base::EFCreateError& e) {
    EXPECT_EQ(e.Message(), "ファイル " + bad + " を作成できません");
  }
  EXPECT_THROW(base::FileStream::OpenRead(dir.Folder(), base::Share::DenyNone), base::EFOpenError);

  auto f = base::FileStream::Create(dir.File("short.bin"), base::Share::DenyAll);
  f.WriteBuffer("abc", 3);
  f.Close();
  auto r = base::FileStream::OpenRead(dir.File("short.bin"), base::Share::DenyWrite);
  EXPECT_EQ(r.Size(), 3);
  char buf[8];
  try {
    r.ReadBuffer(buf, 4);
    FAIL();
  } catch (const base::EReadError& e) {
    EXPECT_EQ(e.Message(), "ストリームからの読み込みエラー");
  }
}

TEST(FileStream, JapanesePathsWork) {
  TempDir dir;
  const std::string path = dir.File("デモ設定.cwv");
  auto f = base::FileStream::Create(path, base::Share::DenyAll);
  f.WriteBuffer("\x83\x66\x83\x82", 4);
  f.Close();
  EXPECT_TRUE(base::FileExists(path));
  EXPECT_FALSE(base::FileExists(dir.Folder()));
  EXPECT_EQ(ReadFile(path), "\x83\x66\x83\x82");
}

#ifdef _WIN32
TEST(FileStream, SharingModesAreEnforced) {
  TempDir dir;
  const std::string path = dir.File("held.cwv");
  WriteFile(path, "data");
  {
    auto reader = base::FileStream::OpenRead(path, base::Share::DenyWrite);
    EXPECT_FALSE(base::FileStream::TryCreate(path, base::Share::DenyNone).has_value());
    EXPECT_TRUE(base::FileStream::TryOpenRead(path, base::Share::DenyWrite).has_value());
  }
  {
    auto writer = base::FileStream::Create(path, base::Share::DenyAll);
    EXPECT_FALSE(base::FileStream::TryOpenRead(path, base::Share::DenyNone).has_value());
  }
}
#endif

TEST(SameFile, EverySpellingOfAFileIsThatFileAndNothingElseIs) {
  TempDir dir;
  const std::string file = dir.File("a long settings name.exe");
  WriteFile(file, "bytes");
  WriteFile(dir.File("copy.exe"), "bytes");
  for (const std::string& other : SameFileSpellings(dir, "a long settings name.exe")) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(base::SameFile(file, other));
    EXPECT_TRUE(base::SameFile(other, file));
  }
  EXPECT_TRUE(base::SameFile(dir.Folder(), dir.File("sub") + "/.."));  // folders too
  EXPECT_FALSE(base::SameFile(file, dir.File("copy.exe")));            // equal bytes, another file
  EXPECT_FALSE(base::SameFile(file, dir.File("missing.exe")));
  EXPECT_FALSE(base::SameFile(dir.File("missing.exe"), dir.File("missing.exe")));
  EXPECT_FALSE(base::SameFile(file, ""));

  // Through the current folder.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(base::PathFromUtf8(dir.Folder()));
  const bool relative = base::SameFile("a long settings name.exe", file);
  std::filesystem::current_path(saved);
  EXPECT_TRUE(relative);

#ifdef _WIN32
  // A file held open without any sharing is still asked without a conflict.
  auto held = base::FileStream::OpenRead(file, base::Share::DenyAll);
  EXPECT_TRUE(base::SameFile(file, dir.File("A LONG SETTINGS NAME.EXE")));
#endif
}

TEST(WindowPlacement, AStoredPositionIsKeptWhileItsTitleBarCanBeGrabbed) {
  // Two screens side by side, the left one with a task bar along its bottom.
  const base::ScreenRect screens[] = {{0, 0, 1920, 1040}, {1920, 0, 3200, 1024}};
  struct Case {
    base::ScreenRect window;
    bool reachable;
  } cases[] = {
      {{100, 100, 580, 400}, true},       // on the first screen
      {{-200, 100, 280, 400}, true},      // its left part off the screen
      {{2500, 300, 2980, 600}, true},     // on the second screen
      {{1700, 10, 2180, 310}, true},      // across both
      {{5000, 5000, 5480, 5300}, false},  // where a monitor was
      {{3180, 100, 3660, 400}, false},    // 20 pixels of bar on the right
      {{100, 1030, 580, 1330}, false},    // bar below the work area's end
      {{100, -25, 580, 275}, false},      // bar above the top
      {{100, -10, 580, 290}, true},       // half the bar still shows
      {{-460, 100, 20, 400}, false},      // only 20 pixels left on the left
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::TitleBarReachable(c.window, 30, screens), c.reachable)
        << c.window.Left << "," << c.window.Top;
  }
  EXPECT_FALSE(base::TitleBarReachable({0, 0, 100, 100}, 30, {}));
}

TEST(WindowPlacement, AWindowIsFittedIntoAWorkArea) {
  const base::ScreenRect work{0, 0, 1024, 738};
  EXPECT_EQ(base::FitInto({100, 50, 600, 450}, work), (base::ScreenRect{100, 50, 600, 450}));
  EXPECT_EQ(base::FitInto({900, 50, 1500, 1250}, work), (base::ScreenRect{424, 0, 1024, 738}));
  EXPECT_EQ(base::FitInto({-300, -40, 1400, 500}, work), (base::ScreenRect{0, 0, 1024, 540}));
  const base::ScreenRect second{1920, 0, 3200, 1024};
  EXPECT_EQ(base::FitInto({100, 100, 500, 400}, second), (base::ScreenRect{1920, 100, 2320, 400}));
}

// A task bar on the left (62 pixels) or at the top (40) of the primary
// display shifts workspace coordinates against screen coordinates; a second
// display without one does not.
TEST(WindowPlacement, WorkspaceCoordinatesFollowTheTaskBar) {
  const base::Display left_bar{{0, 0, 1920, 1080}, {62, 0, 1920, 1080}, 96, true};
  const base::Display top_bar{{0, 0, 1920, 1080}, {0, 40, 1920, 1080}, 96, true};
  const base::Display second{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}, 96, false};
  struct Case {
    base::Display primary;
    base::ScreenRect screen, workspace;
  } cases[] = {
      {left_bar, {62, 0, 862, 600}, {0, 0, 800, 600}},
      {left_bar, {300, 200, 1100, 800}, {238, 200, 1038, 800}},
      {top_bar, {0, 40, 800, 640}, {0, 0, 800, 600}},
      {top_bar, {300, 200, 1100, 800}, {300, 160, 1100, 760}},
      // On the second display: no offset.
      {left_bar, {2000, 100, 2800, 700}, {2000, 100, 2800, 700}},
      {top_bar, {2000, 100, 2800, 700}, {2000, 100, 2800, 700}},
  };
  for (const Case& c : cases) {
    const base::Display displays[] = {c.primary, second};
    EXPECT_EQ(base::ScreenToWorkspace(c.screen, displays), c.workspace) << c.screen.Left << "," << c.screen.Top;
    EXPECT_EQ(base::WorkspaceToScreen(c.workspace, displays), c.screen) << c.screen.Left << "," << c.screen.Top;
  }
  // The work area in workspace coordinates starts at the display's corner.
  EXPECT_EQ(base::WorkspaceWorkArea(left_bar), (base::ScreenRect{0, 0, 1858, 1080}));
  EXPECT_EQ(base::WorkspaceWorkArea(top_bar), (base::ScreenRect{0, 0, 1920, 1040}));
  EXPECT_EQ(base::ScreenToWorkspace({5, 5, 10, 10}, {}), (base::ScreenRect{5, 5, 10, 10}));
}

namespace {

// A window's needs at a DPI: a caption of 31 and a smallest frame of
// 600 × 400 at 96 DPI, scaled.
base::FrameNeeds Needs(unsigned dpi) {
  auto s = [dpi](int v) { return static_cast<int>((v * static_cast<long long>(dpi) + 48) / 96); };
  return {s(31), s(600), s(400)};
}

}  // namespace

// A place is judged and fitted in workspace coordinates: with the task bar
// on the left or at the top, a window fitted to the work area's edge gets
// the workspace coordinate 0, which SetWindowPlacement puts beside the bar.
TEST(WindowPlacement, AStoredPlaceIsFittedInWorkspaceCoordinates) {
  const base::Display left_bar[] = {{{0, 0, 1366, 768}, {62, 0, 1366, 768}, 96, true}};
  const base::Display top_bar[] = {{{0, 0, 1366, 768}, {0, 40, 1366, 768}, 96, true}};
  // Too large for the work area: cut to it, at its corner.
  auto opened = base::RestorePlace({{0, 0, 1500, 900}, 96}, left_bar, Needs);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Rect, (base::ScreenRect{0, 0, 1304, 768}));
  EXPECT_EQ(base::WorkspaceToScreen(opened->Rect, left_bar), (base::ScreenRect{62, 0, 1366, 768}));
  opened = base::RestorePlace({{100, 100, 1500, 900}, 96}, top_bar, Needs);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Rect, (base::ScreenRect{0, 0, 1366, 728}));
  EXPECT_EQ(base::WorkspaceToScreen(opened->Rect, top_bar), (base::ScreenRect{0, 40, 1366, 768}));
  // Fits: stays where it was, also with its left part off the screen.
  opened = base::RestorePlace({{-200, 10, 600, 510}, 96}, left_bar, Needs);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Rect, (base::ScreenRect{-200, 10, 600, 510}));
  // The title bar beyond the work area's bottom (in workspace coordinates
  // the work area of the top bar ends at 728): nowhere.
  EXPECT_FALSE(base::RestorePlace({{100, 730, 900, 1230}, 96}, top_bar, Needs));
  // Smaller than the window can be: grown to its minimum.
  opened = base::RestorePlace({{100, 100, 300, 200}, 96}, top_bar, Needs);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Rect, (base::ScreenRect{100, 100, 700, 500}));
}

// Stored at 96 DPI (426, 206, 1068 × 787), opened at 144 and 192 DPI on a
// 1920 × 1200 display: the size scaled to the new DPI, moved into the work
// area, and cut only where it is larger than the work area.
TEST(WindowPlacement, APlaceStoredAtAnotherDpiIsScaledAndMovedOntoTheScreen) {
  const base::StoredPlace stored{{426, 206, 426 + 1068, 206 + 787}, 96};
  struct Case {
    unsigned dpi;
    base::ScreenRect opened;
  } cases[] = {
      {96, {426, 206, 1494, 993}},
      {144, {318, 0, 1920, 1152}},   // 1602 × 1181 moved left and up, cut to 1152 high
      {192, {0, 0, 1920, 1152}},     // 2136 × 1574 cut to the work area
  };
  for (const Case& c : cases) {
    const base::Display display[] = {{{0, 0, 1920, 1200}, {0, 0, 1920, 1152}, c.dpi, true}};
    const auto opened = base::RestorePlace(stored, display, Needs);
    ASSERT_TRUE(opened) << c.dpi;
    EXPECT_EQ(opened->Rect, c.opened) << c.dpi;
    const base::ScreenRect work = base::WorkspaceWorkArea(display[0]);
    EXPECT_TRUE(opened->Rect.Left >= work.Left && opened->Rect.Top >= work.Top && opened->Rect.Right <= work.Right &&
                opened->Rect.Bottom <= work.Bottom)
        << c.dpi;
  }
  // Stored without its DPI (an older version): the size as it was.
  const base::Display display[] = {{{0, 0, 1920, 1200}, {0, 0, 1920, 1152}, 144, true}};
  EXPECT_EQ(base::RestorePlace({stored.Rect, 0}, display, Needs)->Rect, stored.Rect);
}

// Two displays, the second at 150 % to the right of the primary (or to its
// left, at negative x): the place opens on the display its title bar is on,
// at that display's DPI.
TEST(WindowPlacement, APlaceOpensOnTheDisplayItsTitleBarIsOn) {
  for (const int second_left : {1920, -2560}) {
    SCOPED_TRACE(second_left);
    const base::Display displays[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true},
        {{second_left, 0, second_left + 2560, 1440}, {second_left, 0, second_left + 2560, 1440}, 144, false}};
    const int x = second_left + 100;
    const auto opened = base::RestorePlace({{x, 100, x + 1000, 700}, 144}, displays, Needs);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->DisplayIndex, 1u);
    EXPECT_EQ(opened->Rect, (base::ScreenRect{x, 100, x + 1000, 700}));
    // The same place stored at 96 DPI: scaled for the second display.
    const auto scaled = base::RestorePlace({{x, 100, x + 800, 700}, 96}, displays, Needs);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->Rect, (base::ScreenRect{x, 100, x + 1200, 1000}));
  }
}

// Repeated starts and closes with the window stored on a display of another
// scaling than the system's: the window is made at the system's DPI, put at
// its place (sized for the display it lands on), and the system, seeing
// the DPI change, suggests the old size scaled once more. The stored size
// must not creep.
TEST(WindowPlacement, NoSizeCreepOverRepeatedStartsOnADisplayOfAnotherScaling) {
  const base::Display displays[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true},
                                    {{1920, 0, 4480, 1440}, {1920, 0, 4480, 1440}, 144, false}};
  const unsigned system_dpi = 96;
  // What the system suggests on WM_DPICHANGED: the rectangle scaled by the
  // ratio of the DPIs, about its corner.
  auto suggestion = [](const base::ScreenRect& r, unsigned from, unsigned to) {
    return base::ScreenRect{r.Left, r.Top, r.Left + static_cast<int>(r.Width() * to / from),
                            r.Top + static_cast<int>(r.Height() * to / from)};
  };
  base::StoredPlace stored{{2000, 100, 2800, 700}, 96};
  std::vector<base::StoredPlace> seen;
  for (int start = 0; start < 8; ++start) {
    const auto opened = base::RestorePlace(stored, displays, Needs);
    ASSERT_TRUE(opened);
    const unsigned dpi = displays[opened->DisplayIndex].Dpi;
    base::ScreenRect now = opened->Rect;
    if (dpi != system_dpi) now = base::RectForDpiChange(suggestion(now, system_dpi, dpi), opened->Rect);
    stored = base::PlaceToStore(now, dpi);
    seen.push_back(stored);
  }
  // The first start scales the 96-DPI size to 150 %; every later one keeps it.
  EXPECT_EQ(seen.front(), (base::StoredPlace{{2000, 100, 3200, 1000}, 144}));
  for (const base::StoredPlace& s : seen) EXPECT_EQ(s, seen.front());
  // A change of DPI that is not the window's own placing takes the
  // system's suggestion.
  EXPECT_EQ(base::RectForDpiChange({1, 2, 3, 4}, std::nullopt), (base::ScreenRect{1, 2, 3, 4}));
}
