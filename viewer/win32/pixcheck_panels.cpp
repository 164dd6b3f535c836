#include "viewer/win32/pixcheck_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "base/utf.h"
#include "base/win32/handles.h"

namespace imagefinder::win32 {
namespace {

void DrawBgra(HDC dc, const cv::Mat& m, int x, int y, int w, int h) {
  if (m.empty() || m.type() != CV_8UC4 || w <= 0 || h <= 0) return;
  const cv::Mat c = m.isContinuous() ? m : m.clone();
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = c.cols;
  bi.bmiHeader.biHeight = -c.rows;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetStretchBltMode(dc, w < c.cols ? HALFTONE : COLORONCOLOR);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, x, y, w, h, 0, 0, c.cols, c.rows, c.data, &bi, DIB_RGB_COLORS, SRCCOPY);
}

int LineHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return tm.tmHeight;
}

}  // namespace

double ComparisonScale(int w, int h, int room_width, int room_height, int gap) {
  if (w <= 0 || h <= 0) return 1.0;
  const double fit = std::min(static_cast<double>(room_width - gap) / (2.0 * w), static_cast<double>(room_height) / h);
  if (fit >= 1.0) return std::min(16.0, std::floor(fit));
  return std::max(fit, 0.01);
}

void DrawComparison(HDC dc, const RECT& r, const cv::Mat& templ, const cv::Mat& matched,
                    const std::string& templ_caption, const std::string& matched_caption, const cv::Rect& region) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (templ.empty()) return;
  constexpr int kGap = 12;
  const int line = LineHeight(dc) + 2;
  const int room_w = r.right - r.left, room_h = r.bottom - r.top - line;
  const double s = ComparisonScale(templ.cols, templ.rows, room_w, room_h, kGap);
  const int w = std::max(1, static_cast<int>(templ.cols * s)), h = std::max(1, static_cast<int>(templ.rows * s));
  const int total = 2 * w + kGap;
  const int x0 = r.left + std::max(0, (room_w - total) / 2);
  const int y0 = r.top + line;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const struct {
    const cv::Mat* picture;
    const std::string* caption;
    int x;
  } sides[] = {{&templ, &templ_caption, x0}, {&matched, &matched_caption, x0 + w + kGap}};
  for (const auto& side : sides) {
    // The caption over its picture, in its half of the room, cut with an
    // ellipsis when the words are wider.
    const bool left = side.x == x0;
    const int middle = x0 + w + kGap / 2;
    RECT caption{left ? r.left : middle + kGap / 2, r.top, left ? middle - kGap / 2 : r.right, r.top + line};
    const std::wstring text = base::Widen(*side.caption);
    DrawTextW(dc, text.c_str(), -1, &caption, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    RECT frame{side.x - 1, y0 - 1, side.x + w + 1, y0 + h + 1};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    DrawBgra(dc, *side.picture, side.x, y0, w, h);
    if (!region.empty() && !side.picture->empty()) {
      // Where the two differ, in red, two pixels wide and just outside the
      // differing pixels, so that it covers none of them.
      const auto at = [&](int v) { return static_cast<int>(std::lround(v * s)); };
      RECT mark{side.x + at(region.x) - 2, y0 + at(region.y) - 2, side.x + at(region.x + region.width) + 2,
                y0 + at(region.y + region.height) + 2};
      const ::win32::UniqueGdiObject red(CreateSolidBrush(RGB(230, 0, 0)));
      const HBRUSH brush = static_cast<HBRUSH>(red.Get());
      FrameRect(dc, &mark, brush);
      InflateRect(&mark, -1, -1);
      FrameRect(dc, &mark, brush);
    }
  }
}

void DrawLegend(HDC dc, const RECT& r, double worse, double better, const std::string& words) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const std::wstring low = base::Widen(LegendNumber(worse)), high = base::Widen(LegendNumber(better));
  const std::wstring tail = base::Widen(words);
  SIZE low_size{}, high_size{}, tail_size{};
  GetTextExtentPoint32W(dc, low.c_str(), static_cast<int>(low.size()), &low_size);
  GetTextExtentPoint32W(dc, high.c_str(), static_cast<int>(high.size()), &high_size);
  GetTextExtentPoint32W(dc, tail.c_str(), static_cast<int>(tail.size()), &tail_size);
  constexpr int kPad = 6;
  const int bar_w = std::clamp(static_cast<int>(r.right - r.left - low_size.cx - high_size.cx - tail_size.cx) - 4 * kPad,
                               40, 240);
  int x = r.left;
  RECT t{x, r.top, x + low_size.cx, r.bottom};
  DrawTextW(dc, low.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  x += low_size.cx + kPad;
  // The same colours as the heat map: its values from worse to better.
  cv::Mat ramp(1, 256, CV_8U);
  for (int i = 0; i < 256; ++i) ramp.at<uchar>(0, i) = static_cast<uchar>(i);
  cv::Mat colours, bgra;
  cv::applyColorMap(ramp, colours, cv::COLORMAP_JET);
  cv::cvtColor(colours, bgra, cv::COLOR_BGR2BGRA);
  const int bar_h = std::max(6, static_cast<int>(r.bottom - r.top) - 6);
  const int bar_y = r.top + (r.bottom - r.top - bar_h) / 2;
  DrawBgra(dc, bgra, x, bar_y, bar_w, bar_h);
  RECT frame{x - 1, bar_y - 1, x + bar_w + 1, bar_y + bar_h + 1};
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
  x += bar_w + kPad;
  t = RECT{x, r.top, x + high_size.cx, r.bottom};
  DrawTextW(dc, high.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  x += high_size.cx + 2 * kPad;
  t = RECT{x, r.top, r.right, r.bottom};
  DrawTextW(dc, tail.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

std::string LegendNumber(double v) {
  char buf[64];
  if (std::fabs(v) >= 1000.0) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

}  // namespace imagefinder::win32
