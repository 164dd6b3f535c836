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
  // The literal is in two parts because a hex escape takes in the hex digits that follow it, and
  // "b" is one.
  EXPECT_EQ(base::Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  // A three-byte character cut off after two bytes gives one replacement per byte, not one for the
  // whole fragment.
  EXPECT_EQ(base::Utf8ToUtf16("\xE3\x81"), u"\uFFFD\uFFFD");
  // A high surrogate without its partner has no UTF-8 form, so U+FFFD comes out, which is EF BF BD
  // in UTF-8.
  EXPECT_EQ(base::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(FileStream, ErrorsCarryTheSystemTextsAndThePath) {
  TempDir dir;
  const std::string missing = dir.File("無い.cwv");
  try {
    base::FileStream::OpenRead(missing, base::Share::DenyWrite);
    FAIL();
  } catch (const base::EFOpenError& e) {
    // The failing call's own error, and the system's text for it.
    EXPECT_EQ(e.ErrorCode(), kNoSuchFile);
    EXPECT_EQ(e.Message(), WithReason("ファイル " + missing + " は開けません", kNoSuchFile));
  }
  const std::string bad = dir.File("no-folder/demo.exe");
  try {
    base::FileStream::Create(bad, base::Share::DenyAll);
    FAIL();
  } catch (const base::EFCreateError& e) {
    EXPECT_EQ(e.ErrorCode(), kNoSuchFolder);
    EXPECT_EQ(e.Message(), WithReason("ファイル " + bad + " を作成できません", kNoSuchFolder));
  }
  try {
    base::FileStream::OpenRead(dir.Folder(), base::Share::DenyNone);
    FAIL();
  } catch (const base::EFOpenError& e) {
    EXPECT_NE(e.ErrorCode(), 0);  // a folder is no file, but it is there
    EXPECT_NE(e.ErrorCode(), kNoSuchFile);
  }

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
  // These bytes are not valid UTF-8, so they also show that the contents pass through unconverted
  // while the path is converted.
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
    // The refusal comes from the reader's DenyWrite: creating needs write access, whatever the new
    // stream itself would share.
    EXPECT_FALSE(base::FileStream::TryCreate(path, base::Share::DenyNone).has_value());
    EXPECT_TRUE(base::FileStream::TryOpenRead(path, base::Share::DenyWrite).has_value());
  }
  {
    auto writer = base::FileStream::Create(path, base::Share::DenyAll);
    // DenyNone on the second stream doesn't help, because the first one's DenyAll shuts out
    // readers too.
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
  // Even the same text twice is no match when nothing exists there: identity is asked of files,
  // not of path strings.
  EXPECT_FALSE(base::SameFile(dir.File("missing.exe"), dir.File("missing.exe")));
  EXPECT_FALSE(base::SameFile(file, ""));

  // Through the current folder.
  const auto saved = std::filesystem::current_path();
  // The current folder belongs to the whole process, so the answer is kept in a variable and the
  // folder put back before the check.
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

int Scale96(int v, unsigned dpi) { return static_cast<int>((v * static_cast<long long>(dpi) + 48) / 96); }

// A resizable window's needs at a DPI: a caption of 31 and a smallest frame
// of 600 × 400 at 96 DPI, scaled.
base::FrameNeeds Needs(unsigned dpi) { return {Scale96(31, dpi), Scale96(600, dpi), Scale96(400, dpi)}; }

// A window of one size (479 × 308 at 96 DPI), as a wizard is.
base::FrameNeeds FixedNeeds(unsigned dpi) { return {Scale96(31, dpi), Scale96(479, dpi), Scale96(308, dpi)}; }

base::ScreenRect At(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

}  // namespace

// The one rule, for a window of one size kept in screen pixels and for a
// resizable one kept in workspace coordinates with its DPI: on the display
// that holds most of the stored place (the primary where none does), moved
// wholly inside its work area where it fits, else as large as the work area
// (not below its minimum) with its title bar inside. Task bars at the
// bottom and on the left, scalings of 100 % and 150 %, a display gone, and
// second displays left of the primary at negative x and above it.
TEST(WindowPlacement, AStoredPlaceOpensInsideTheWorkAreaOfTheDisplayThatHoldsMostOfIt) {
  using base::Coordinates;
  const base::Display full_hd{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true, "D1"};
  const base::Display laptop{{0, 0, 1366, 768}, {0, 0, 1366, 720}, 96, true, "D1"};
  const base::Display laptop_150{{0, 0, 1366, 768}, {0, 0, 1366, 696}, 144, true, "D1"};
  const base::Display laptop_150_left_bar{{0, 0, 1366, 768}, {72, 0, 1366, 768}, 144, true, "D1"};
  const base::Display small_200{{0, 0, 1024, 768}, {0, 0, 1024, 728}, 192, true, "D1"};
  const base::Display left_of_primary{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, 96, false, "D2"};
  const base::Display above_primary{{0, -1080, 1920, 0}, {0, -1080, 1920, 0}, 144, false, "D3"};
  struct Case {
    const char* what;
    std::vector<base::Display> displays;
    base::StoredPlace stored;
    Coordinates coordinates;
    base::ScreenRect opened;
    size_t display;
  } cases[] = {
      // The wizard: 479 × 308 at 100 %, stored as its corner in screen pixels.
      {"wizard centred at 100 %, opened on a laptop at 150 %", {laptop_150}, {At(721, 388, 479, 308), 96},
       Coordinates::Screen, At(647, 234, 719, 462), 0},
      {"wizard as a sliver at the corner", {laptop}, {At(1271, 738, 479, 308), 96}, Coordinates::Screen,
       At(887, 412, 479, 308), 0},
      {"wizard partly off at the left", {full_hd}, {At(-200, 40, 479, 308), 96}, Coordinates::Screen,
       At(0, 40, 479, 308), 0},
      {"wizard with its title bar above the screen", {full_hd}, {At(100, -300, 479, 308), 96}, Coordinates::Screen,
       At(100, 0, 479, 308), 0},
      {"wizard where a display has gone", {full_hd}, {At(5000, 5000, 479, 308), 96}, Coordinates::Screen,
       At(721, 366, 479, 308), 0},
      {"wizard on the display left of the primary", {full_hd, left_of_primary}, {At(-1000, 100, 479, 308), 96},
       Coordinates::Screen, At(-1000, 100, 479, 308), 1},
      {"wizard mostly on the display to the left", {full_hd, left_of_primary}, {At(-300, 100, 479, 308), 96},
       Coordinates::Screen, At(-479, 100, 479, 308), 1},
      {"wizard beyond the left display's left edge", {full_hd, left_of_primary}, {At(-1400, 900, 479, 308), 96},
       Coordinates::Screen, At(-1280, 716, 479, 308), 1},
      {"wizard on the display above, at 150 %", {full_hd, above_primary}, {At(300, -500, 479, 308), 96},
       Coordinates::Screen, At(300, -500, 719, 462), 1},
      // The viewer: workspace coordinates, the size at its DPI.
      {"viewer stored on a larger screen at the same scaling", {laptop}, {At(1200, 500, 768, 507), 96},
       Coordinates::Workspace, At(598, 213, 768, 507), 0},
      {"viewer at 100 % opened at 150 %", {laptop_150}, {At(426, 206, 1068, 787), 96}, Coordinates::Workspace,
       At(0, 0, 1366, 696), 0},
      {"viewer at 150 % with the task bar on the left", {laptop_150_left_bar}, {At(426, 206, 1068, 787), 96},
       Coordinates::Workspace, At(0, 0, 1294, 768), 0},
      {"viewer larger than its minimum allows on the screen", {small_200}, {At(50, 50, 700, 500), 96},
       Coordinates::Workspace, At(0, 0, 1200, 800), 0},
      {"viewer partly off at the left", {full_hd}, {At(-200, 100, 1000, 700), 96}, Coordinates::Workspace,
       At(0, 100, 1000, 700), 0},
      {"viewer smaller than it can be", {full_hd}, {At(100, 100, 200, 100), 96}, Coordinates::Workspace,
       At(100, 100, 600, 400), 0},
      {"viewer stored without its DPI", {laptop_150}, {At(10, 10, 700, 500), 0}, Coordinates::Workspace,
       At(10, 10, 900, 600), 0},
      {"viewer on the display left of the primary", {full_hd, left_of_primary}, {At(-1000, 100, 800, 600), 96},
       Coordinates::Workspace, At(-1000, 100, 800, 600), 1},
      {"viewer whose display has gone, back on it", {full_hd, left_of_primary},
       {At(5000, 5000, 800, 600), 96, "D2"}, Coordinates::Workspace, At(-1040, 212, 800, 600), 1},
      {"viewer whose display has gone for good", {full_hd, left_of_primary}, {At(5000, 5000, 800, 600), 96, "D9"},
       Coordinates::Workspace, At(560, 220, 800, 600), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto needs = c.coordinates == Coordinates::Screen ? FixedNeeds : Needs;
    const auto opened = base::RestorePlace(c.stored, c.displays, needs, c.coordinates);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Rect, c.opened) << opened->Rect.Left << "," << opened->Rect.Top << " " << opened->Rect.Width()
                                      << "x" << opened->Rect.Height();
    EXPECT_EQ(opened->DisplayIndex, c.display);
    // Inside the work area wherever the window can be that small.
    const base::Display& d = c.displays[opened->DisplayIndex];
    const base::ScreenRect work = c.coordinates == Coordinates::Screen ? d.Work : base::WorkspaceWorkArea(d);
    const base::FrameNeeds n = needs(d.Dpi);
    if (n.MinWidth <= work.Width() && n.MinHeight <= work.Height()) {
      EXPECT_TRUE(opened->Rect.Left >= work.Left && opened->Rect.Top >= work.Top &&
                  opened->Rect.Right <= work.Right && opened->Rect.Bottom <= work.Bottom);
    }
  }
  EXPECT_FALSE(base::RestorePlace({At(0, 0, 800, 600), 96}, {}, Needs));
}

// Closed once on a smaller screen, at another scaling, and back: the size
// is the one the user chose, not the one it was cut to. Moved, it keeps
// that size at its new corner; resized, the new size is the choice, with
// the DPI and display it was made at.
TEST(WindowPlacement, ASizeOnlyCutToFitIsNotStoredAsTheUsersChoice) {
  const base::Display desk[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true, "D1"}};
  const base::Display laptop[] = {{{0, 0, 1366, 768}, {0, 0, 1366, 696}, 144, true, "L1"}};
  const base::StoredPlace chosen{At(426, 206, 1068, 787), 96, "D1"};
  const auto on_laptop = base::RestorePlace(chosen, laptop, Needs);
  ASSERT_TRUE(on_laptop);
  EXPECT_EQ(on_laptop->Rect, At(0, 0, 1366, 696));
  const base::Opened opened{chosen, on_laptop->Rect};
  const base::StoredPlace closed = base::PlaceToStore(on_laptop->Rect, 144, "L1", opened);
  EXPECT_EQ(closed, chosen);
  EXPECT_EQ(base::RestorePlace(closed, desk, Needs)->Rect, At(426, 206, 1068, 787));
  // Moved on the laptop: the new corner, the chosen size.
  EXPECT_EQ(base::PlaceToStore(At(20, 30, 1366, 696), 144, "L1", opened),
            (base::StoredPlace{At(20, 30, 1068, 787), 96, "D1"}));
  // Resized on the laptop: that size at 150 % on the laptop's display.
  EXPECT_EQ(base::PlaceToStore(At(20, 30, 1200, 650), 144, "L1", opened),
            (base::StoredPlace{At(20, 30, 1200, 650), 144, "L1"}));
  // Opened at its default place: what it has is stored.
  EXPECT_EQ(base::PlaceToStore(At(1, 2, 800, 600), 96, "D1"), (base::StoredPlace{At(1, 2, 800, 600), 96, "D1"}));
}

// Repeated starts and closes with the window stored on a display of another
// scaling than the system's: the window is made at the system's DPI, put at
// its place (sized for the display it lands on), and the system, seeing
// the DPI change, suggests the old size scaled once more. The stored size
// must not creep.
TEST(WindowPlacement, NoSizeCreepOverRepeatedStartsOnADisplayOfAnotherScaling) {
  const base::Display displays[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true, "D1"},
                                    {{1920, 0, 4480, 1440}, {1920, 0, 4480, 1440}, 144, false, "D2"}};
  const unsigned system_dpi = 96;
  // What the system suggests on WM_DPICHANGED: the rectangle scaled by the
  // ratio of the DPIs, about its corner.
  auto suggestion = [](const base::ScreenRect& r, unsigned from, unsigned to) {
    return base::ScreenRect{r.Left, r.Top, r.Left + static_cast<int>(r.Width() * to / from),
                            r.Top + static_cast<int>(r.Height() * to / from)};
  };
  const base::StoredPlace first{{2000, 100, 2800, 700}, 96, "D1"};
  base::StoredPlace stored = first;
  std::vector<base::ScreenRect> seen;
  for (int start = 0; start < 8; ++start) {
    const auto opened = base::RestorePlace(stored, displays, Needs);
    ASSERT_TRUE(opened);
    const unsigned dpi = displays[opened->DisplayIndex].Dpi;
    base::ScreenRect now = opened->Rect;
    if (dpi != system_dpi) now = base::RectForDpiChange(suggestion(now, system_dpi, dpi), opened->Rect);
    seen.push_back(now);
    stored = base::PlaceToStore(now, dpi, displays[opened->DisplayIndex].Name, base::Opened{stored, opened->Rect});
  }
  // Every start opens the 96-DPI size at 150 %, and the stored place stays.
  EXPECT_EQ(seen.front(), (base::ScreenRect{2000, 100, 3200, 1000}));
  for (const base::ScreenRect& s : seen) EXPECT_EQ(s, seen.front());
  EXPECT_EQ(stored, first);
  // A change of DPI that is not the window's own placing takes the
  // system's suggestion.
  EXPECT_EQ(base::RectForDpiChange({1, 2, 3, 4}, std::nullopt), (base::ScreenRect{1, 2, 3, 4}));
}
