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
