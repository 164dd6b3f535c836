#pragma once
// Generated scenes for the viewer's advice: a template that fits two places
// equally, one that method 3 places wrongly, one on a large noisy screen,
// and files that cannot be loaded for each reason.

#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "pixcheck_driver.h"

namespace pixcheck_test {

// A button of the scene: a raised face with a word on it.
inline void DrawButton(cv::Mat& image, cv::Point at, const std::string& word) {
  const cv::Rect r(at.x, at.y, 72, 28);
  cv::rectangle(image, r, cv::Scalar(225, 225, 225), cv::FILLED);
  cv::rectangle(image, r, cv::Scalar(120, 120, 120), 1);
  cv::line(image, {r.x + 1, r.y + 1}, {r.x + r.width - 2, r.y + 1}, cv::Scalar(255, 255, 255));
  cv::putText(image, word, {r.x + 14, r.y + 20}, cv::FONT_HERSHEY_SIMPLEX, 0.55, cv::Scalar(30, 30, 30), 1, cv::LINE_AA);
}

// A dialog with two identical "OK" buttons: the template fits both.
struct TwoButtons {
  static constexpr int kFirstX = 60, kSecondX = 260, kY = 200;
  cv::Mat Screen, Button;
  TwoButtons() {
    Screen = cv::Mat(320, 420, CV_8UC3, cv::Scalar(236, 233, 216));
    Screen += Noise(320, 420, CV_8UC3, 0, 6, 21);
    cv::rectangle(Screen, cv::Rect(0, 0, 420, 26), cv::Scalar(160, 90, 30), cv::FILLED);
    cv::putText(Screen, "Confirm", {8, 18}, cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
    DrawButton(Screen, {kFirstX, kY}, "OK");
    DrawButton(Screen, {kSecondX, kY}, "OK");
    // The template is cut from the first: the second differs only in the
    // background noise around the word.
    Button = Screen(cv::Rect(kFirstX - 2, kY - 2, 76, 32)).clone();
  }
};

// A faint patch and, elsewhere, the same pattern at four times the
// contrast: the not normalised correlation prefers the loud copy, the
// normalised methods the exact one.
struct LoudCopy {
  static constexpr int kTrueX = 312, kTrueY = 243, kLoudX = 358, kLoudY = 18;
  cv::Mat Screen, Patch;
  LoudCopy() {
    Screen = cv::Mat(360, 480, CV_8UC3, cv::Scalar(128, 128, 128));
    Screen += Noise(360, 480, CV_8UC3, 0, 8, 31);
    cv::Mat pattern = Noise(40, 56, CV_8UC3, 108, 148, 32);  // ±20 around 128
    Patch = pattern.clone();
    Patch.copyTo(Screen(cv::Rect(kTrueX, kTrueY, 56, 40)));
    cv::Mat loud;
    pattern.convertTo(loud, CV_8UC3, 4.0, -3.0 * 128);
    loud.copyTo(Screen(cv::Rect(kLoudX, kLoudY, 56, 40)));
  }
};

// A large noisy screen with one distinct patch.
struct LargeScreen {
  static constexpr int kX = 700, kY = 500;
  cv::Mat Screen, Patch;
  LargeScreen() {
    Screen = Noise(900, 1400, CV_8UC3, 90, 160, 11);
    Patch = Noise(60, 90, CV_8UC3, 0, 256, 12);
    // Large blocks, so the patch reads at any zoom.
    cv::resize(Noise(6, 9, CV_8UC3, 0, 256, 13), Patch, Patch.size(), 0, 0, cv::INTER_NEAREST);
    Patch.copyTo(Screen(cv::Rect(kX, kY, 90, 60)));
  }
};

}  // namespace pixcheck_test
