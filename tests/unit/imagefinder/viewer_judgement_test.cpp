// The match viewer's judgement of its best placement and of the methods:
// whether the best placement is a convincing match at all, how well each
// method separates it from the runner-ups, and the words that say what
// happened and what to do.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/matching.h"
#include "imagefinder/viewer_search.h"
#include "imagefinder/viewer_text.h"
#include "tests/unit/imagefinder/scene_support.h"
#include "tests/unit/test_support.h"

using namespace imagefinder;
using namespace imagefinder::viewer;
using scene_support::Noise;
using scene_support::WriteImage;
using testing_support::TempDir;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A button as a dialog draws it: a light face, a dark frame, a label.
void DrawButton(cv::Mat& screen, const cv::Rect& r, const std::string& label) {
  screen(r).setTo(cv::Scalar(225, 225, 225));
  cv::rectangle(screen, r, cv::Scalar(112, 112, 112), 1);
  int base = 0;
  const cv::Size text = cv::getTextSize(label, cv::FONT_HERSHEY_SIMPLEX, 0.45, 1, &base);
  cv::putText(screen, label, {r.x + (r.width - text.width) / 2, r.y + (r.height + text.height) / 2},
              cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
}

// A dialog as a screen shows it: a light grey face, a title bar, lines of
// text, check boxes, three buttons and a blank status bar.
struct Dialog {
  static constexpr int kW = 480, kH = 320;
  inline static const cv::Rect kOk{250, 266, 70, 24};
  inline static const cv::Rect kApply{330, 266, 70, 24};
  cv::Mat Screen;
  Dialog() : Screen(kH, kW, CV_8UC3, cv::Scalar(240, 240, 240)) {
    Screen(cv::Rect(0, 0, kW, 24)).setTo(cv::Scalar(180, 120, 40));
    cv::putText(Screen, "Settings", {8, 17}, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
    const char* lines[] = {"Folder: C:/data/images", "Size: 1024 x 768 pixels", "Last run: 12:40"};
    for (int i = 0; i < 3; ++i)
      cv::putText(Screen, lines[i], {16, 52 + 22 * i}, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1,
                  cv::LINE_AA);
    const char* boxes[] = {"Repeat", "Wait for window", "Beep"};
    for (int i = 0; i < 3; ++i) {
      const cv::Rect box(20, 140 + 24 * i, 13, 13);
      Screen(box).setTo(cv::Scalar(255, 255, 255));
      cv::rectangle(Screen, box, cv::Scalar(90, 90, 90), 1);
      cv::putText(Screen, boxes[i], {42, 151 + 24 * i}, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1,
                  cv::LINE_AA);
    }
    DrawButton(Screen, kOk, "OK");
    DrawButton(Screen, kApply, "Apply");
    DrawButton(Screen, {410, 266, 62, 24}, "Cancel");
    Screen(cv::Rect(0, 300, kW, 20)).setTo(cv::Scalar(235, 235, 235));
    Screen(cv::Rect(0, 300, kW, 1)).setTo(cv::Scalar(200, 200, 200));
  }
};

// Templates that are on no screen of the dialog's.
cv::Mat HelpButton() {
  cv::Mat m(24, 70, CV_8UC3, cv::Scalar(240, 240, 240));
  DrawButton(m, {0, 0, 70, 24}, "Help");
  return m;
}
cv::Mat BrowseText() {
  cv::Mat m(24, 70, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(m, "Browse..", {2, 16}, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
  return m;
}
cv::Mat Icon() {
  cv::Mat m(24, 24, CV_8UC3, cv::Scalar(240, 240, 240));
  cv::circle(m, {12, 12}, 10, cv::Scalar(40, 40, 200), cv::FILLED, cv::LINE_AA);
  cv::line(m, {7, 7}, {17, 17}, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
  cv::line(m, {17, 7}, {7, 17}, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
  return m;
}

cv::Mat Jpeg(const cv::Mat& image, int quality) {
  std::vector<uchar> bytes;
  cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
  return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// The dialog with its OK button drawn 110 % as large, in the same place.
cv::Mat Scaled110(const Dialog& d) {
  cv::Mat screen = d.Screen.clone();
  cv::Mat big;
  cv::resize(d.Screen(Dialog::kOk), big, cv::Size(), 1.1, 1.1, cv::INTER_LINEAR);
  big.copyTo(screen(cv::Rect(Dialog::kOk.tl(), big.size())));
  return screen;
}

// The dialog with its OK button drawn darker (the window inactive).
cv::Mat Dimmed(const Dialog& d, double factor) {
  cv::Mat screen = d.Screen.clone();
  cv::Mat button = screen(Dialog::kOk);
  button.convertTo(button, -1, factor, 0);
  return screen;
}

TEST(Measure, DISABLED_Print) {
  TempDir dir;
  const Dialog d;
  const cv::Mat ok = d.Screen(Dialog::kOk).clone();
  struct Case {
    const char* name;
    cv::Mat screen, templ;
  };
  const Case cases[] = {
      {"exact", d.Screen, ok},
      {"jpeg 90", Jpeg(d.Screen, 90), ok},
      {"jpeg 75", Jpeg(d.Screen, 75), ok},
      {"jpeg 50", Jpeg(d.Screen, 50), ok},
      {"jpeg template 75", d.Screen, Jpeg(ok, 75)},
      {"scaled 110", Scaled110(d), ok},
      {"absent help", d.Screen, HelpButton()},
      {"absent browse", d.Screen, BrowseText()},
      {"absent icon", d.Screen, Icon()},
      {"absent noise", d.Screen, Noise(24, 70, CV_8UC3, 0, 256, 3)},
      {"dim 0.9", Dimmed(d, 0.9), ok},
      {"dim 0.85", Dimmed(d, 0.85), ok},
      {"dim 0.8", Dimmed(d, 0.8), ok},
      {"dim 0.7", Dimmed(d, 0.7), ok},
  };
  for (const Case& c : cases) {
    WriteImage(dir.File("s.png"), c.screen);
    WriteImage(dir.File("t.png"), c.templ);
    for (int m : {1, 2, 3}) {
      const SearchOutcome o = RunSearch({dir.File("t.png"), dir.File("s.png"), nullptr, m, 0});
      const MethodAdvice& a = o.Methods[m - 1];
      std::printf("%-18s m%d best (%d,%d) score %d like %.3f runner %d\n", c.name, m, a.Best->X, a.Best->Y,
                  a.Best->Score, a.Likeness ? *a.Likeness : -9, a.RunnerUp ? a.RunnerUp->Score : -999);
    }
  }
}

}  // namespace
