// The match viewer's stored settings and the names of the displays its
// capture offers.

#include <gtest/gtest.h>

#include <climits>

#include "viewer/capture_displays.h"
#include "viewer/settings.h"

using namespace imagefinder::viewer;

namespace {

TEST(Settings, RoundTripAndBadValuesKeepTheDefaults) {
  ViewerSettings s;
  s.Bounds = ViewerSettings::Frame{-8, 20, 900, 700, 144, "\\\\.\\DISPLAY2"};
  s.Maximized = true;
  s.LastFolder = "C:\\画像";
  s.MethodChoice = 3;
  s.ThresholdOffset = -12;
  s.HeatMap = true;
  const auto back = ParseSettings(SettingsValues(s));
  ASSERT_TRUE(back.Bounds);
  EXPECT_EQ(back.Bounds->Left, -8);
  EXPECT_EQ(back.Bounds->Height, 700);
  EXPECT_EQ(back.Bounds->Dpi, 144u);
  EXPECT_EQ(back.Bounds->Monitor, "\\\\.\\DISPLAY2");
  EXPECT_TRUE(back.Maximized);
  EXPECT_EQ(back.LastFolder, "C:\\画像");
  EXPECT_EQ(back.MethodChoice, 3);
  EXPECT_EQ(back.ThresholdOffset, -12);
  EXPECT_TRUE(back.HeatMap);

  const auto bad = ParseSettings({{"Left", "10"}, {"Top", "x"}, {"Width", "900"}, {"Height", "700"},
                                  {"Method", "4"}, {"Threshold", "2147483648"}, {"Maximized", ""}});
  EXPECT_FALSE(bad.Bounds);
  EXPECT_EQ(bad.MethodChoice, 1);
  EXPECT_EQ(bad.ThresholdOffset, 0);
  EXPECT_FALSE(bad.Maximized);
  EXPECT_FALSE(ParseSettings({{"Left", "0"}, {"Top", "0"}, {"Width", "0"}, {"Height", "700"}}).Bounds);
  EXPECT_EQ(ParseSettings({{"Threshold", "-2147483648"}}).ThresholdOffset, INT32_MIN);
  // A frame stored without its DPI (an older version), or with one no
  // display has: the frame stands, its DPI unknown.
  for (const char* dpi : {"", "0", "x", "5000"}) {
    const auto f = ParseSettings({{"Left", "1"}, {"Top", "2"}, {"Width", "900"}, {"Height", "700"}, {"Dpi", dpi}});
    ASSERT_TRUE(f.Bounds) << dpi;
    EXPECT_EQ(f.Bounds->Dpi, 0u) << dpi;
    EXPECT_EQ(f.Bounds->Monitor, "") << dpi;
  }
}

// The numbers are the system's own (from the device names), not places in
// the list: the primary display is often "2".
TEST(CaptureDisplays, NamedWithTheSystemsNumbersAndThePrimaryMarked) {
  const std::vector<CaptureDisplay> displays{{3840, 2160, true, "\\\\.\\DISPLAY2"},
                                             {1280, 1024, false, "\\\\.\\DISPLAY1"},
                                             {1920, 1080, false, "\\\\.\\DISPLAY3"}};
  EXPECT_EQ(CaptureDisplayNames(displays),
            (std::vector<std::string>{"ディスプレイ 2（メイン） 3840 × 2160", "ディスプレイ 1 1280 × 1024",
                                      "ディスプレイ 3 1920 × 1080"}));
  EXPECT_EQ(DefaultCaptureDisplay(displays), 0u);
  EXPECT_EQ(DisplayNumber("\\\\.\\DISPLAY12"), 12);
  EXPECT_EQ(DisplayNumber("\\\\.\\DISPLAY"), 0);
  EXPECT_EQ(DisplayNumber(""), 0);
  // Names that give no number, or a number twice: the smallest numbers
  // that no other display has.
  EXPECT_EQ(CaptureDisplayNames({{800, 600, false, ""}, {1024, 768, true, "\\\\.\\DISPLAY1"},
                                 {640, 480, false, "\\\\.\\DISPLAY1"}}),
            (std::vector<std::string>{"ディスプレイ 2 800 × 600", "ディスプレイ 1（メイン） 1024 × 768",
                                      "ディスプレイ 3 640 × 480"}));
  // Without a primary one (the system did not say), the first; none at all, 0.
  EXPECT_EQ(DefaultCaptureDisplay({{800, 600, false, ""}, {1024, 768, false, ""}}), 0u);
  EXPECT_EQ(DefaultCaptureDisplay({}), 0u);
  EXPECT_TRUE(CaptureDisplayNames({}).empty());
  // The status line tells the size once, with the display's name where
  // there was a choice.
  EXPECT_EQ(UnsavedCaptureText(1368, 768, "ディスプレイ 2 1368 × 768"),
            "画面キャプチャ ディスプレイ 2 1368 × 768（未保存：[保存]で BMP ファイルにするとマクロで使えます）");
  EXPECT_EQ(UnsavedCaptureText(1280, 1024, ""),
            "画面キャプチャ 1280 × 1024（未保存：[保存]で BMP ファイルにするとマクロで使えます）");
}

}  // namespace
