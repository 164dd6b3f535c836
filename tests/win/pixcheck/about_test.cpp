// The about box of Pixcheck.exe, from its window menu: the version and the
// licence, and the notices that Pixseek.exe carries, read from the
// Pixseek.exe beside it; and the notices of any copy of Pixseek.exe, as the
// converter puts one beside a generated executable.

#include <gtest/gtest.h>

#include <filesystem>

#include "cwv_version.h"
#include "pixcheck_driver.h"
#include "viewer/win32/pixcheck_about.h"
#include "viewer/win32/uniPixcheck.h"

using namespace pixcheck_test;
namespace texts = imagefinder::viewer::texts;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PixcheckAbout, TheWindowMenuOpensTheVersionAndTheNoticesOfPixseek) {
  Viewer v = StartViewer("");
  ASSERT_TRUE(v.window);
  // The window menu's command, as choosing its item sends it.
  PostMessageW(v.window, WM_SYSCOMMAND, ids::kAboutCommand, 0);
  HWND box = harness::WaitForWindow("#32770", v.process.Pid(), kPatience);
  ASSERT_TRUE(box);
  EXPECT_EQ(harness::CaptionOf(box), texts::kAboutTitle);
  const std::string product = harness::TextOf(GetDlgItem(box, ids::kAboutProductText));
  EXPECT_TRUE(Has(product, CWV_VERSION_TEXT) && Has(product, CWV_COPYRIGHT) && Has(product, "MIT License")) << product;
  EXPECT_TRUE(Has(harness::TextOf(GetDlgItem(box, ids::kAboutNoticesLabel)), "Pixseek.exe"));
  const std::string notices = harness::TextOf(GetDlgItem(box, ids::kAboutNotices));
  SaveScreenshot(box, "pixcheck-about");
  for (const char* part : {"Linked into Pixseek.exe", "Apache License", "Version 2.0, January 2004",
                           "This software is based in part on the work of the Independent JPEG Group.",
                           "Jean-loup Gailly and Mark Adler", "GCC RUNTIME LIBRARY EXCEPTION",
                           "Stefan Br\xC3\xBCns"}) {
    EXPECT_TRUE(Has(notices, part)) << part;
  }
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(harness::WaitUntil([&] { return !IsWindow(box); }, kPatience));
  v.Close();
}

// The item is in the window menu (read in the process that owns the
// window: another process gets no view of it under Wine).
TEST(PixcheckAbout, TheWindowMenuHasTheItem) {
  imagefinder::win32::TfrmPixcheck form(GetModuleHandleW(nullptr));
  form.Create({});
  wchar_t text[256] = {};
  GetMenuStringW(GetSystemMenu(form.Handle(), FALSE), ids::kAboutCommand, text, 256, MF_BYCOMMAND);
  EXPECT_EQ(base::Narrow(text), texts::kAboutItem);
  DestroyWindow(form.Handle());
  harness::Pump();
}

// A copy of Pixseek.exe carries the same notices as the original; a
// program without them, or a file that is no program, gives none.
TEST(PixcheckAbout, AnyPixseekCarriesItsNotices) {
  testing_support::TempDir dir;
  std::filesystem::copy_file(base::PathFromUtf8(kPixseek), base::PathFromUtf8(dir.File("Pixseek.exe")));
  const auto original = imagefinder::win32::NoticesOfProgram(kPixseek);
  ASSERT_TRUE(original);
  EXPECT_EQ(imagefinder::win32::NoticesOfProgram(dir.File("Pixseek.exe")), original);
  EXPECT_EQ(original->substr(original->size() - 2), "\r\n");
  EXPECT_EQ(imagefinder::win32::NoticesOfProgram(kDist + "Cwvpack.exe"), std::nullopt);
  testing_support::WriteFile(dir.File("not-a-program.exe"), "MZ but nothing more");
  EXPECT_EQ(imagefinder::win32::NoticesOfProgram(dir.File("not-a-program.exe")), std::nullopt);
  EXPECT_EQ(imagefinder::win32::NoticesOfProgram(dir.File("missing.exe")), std::nullopt);
}

}  // namespace
