#include "viewer/win32/pixcheck_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "base/utf.h"
#include "base/win32/handles.h"
#include "viewer/texts.h"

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

namespace {

constexpr int kLegendPad = 6;
// The colour bar: as wide as 240 pixels at most, and on a line shared with
// the words only where it can be 120 wide.
constexpr int kLegendBarMost = 240, kLegendBarShared = 120, kLegendBarLeast = 40;

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

struct LegendText {
  std::wstring Low, High, Better, Worse, Both;
  int LowWidth, HighWidth, BothWidth;
  LegendText(HDC dc, const LegendParts& l)
      : Low(base::Widen(LegendNumber(l.Worse))),
        High(base::Widen(LegendNumber(l.Better))),
        Better(base::Widen(l.BetterEnd)),
        Worse(base::Widen(l.WorseEnd)),
        Both(Better + base::Widen(viewer::texts::kLegendJoin) + Worse),
        LowWidth(TextWidth(dc, Low)),
        HighWidth(TextWidth(dc, High)),
        BothWidth(TextWidth(dc, Both)) {}
  // The width the numbers and their gaps take around the bar.
  int Scale() const { return LowWidth + HighWidth + 2 * kLegendPad; }
};

}  // namespace

int LegendLines(HDC dc, int width, const LegendParts& legend) {
  const LegendText t(dc, legend);
  if (t.Scale() + kLegendBarShared + 2 * kLegendPad + t.BothWidth <= width) return 1;
  if (t.BothWidth <= width) return 2;
  return 3;
}

void DrawLegend(HDC dc, const RECT& r, const LegendParts& legend) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const LegendText t(dc, legend);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int line = LineHeight(dc);
  // As many lines as the rectangle holds, up to what the words need.
  const int lines = std::max(1, std::min(LegendLines(dc, width, legend), height / std::max(line, 1)));
  const int scale_bottom = static_cast<int>(r.bottom) - (lines - 1) * line;
  const int room = width - t.Scale() - (lines == 1 ? 2 * kLegendPad + t.BothWidth : 0);
  const int bar_w = std::clamp(room, kLegendBarLeast, kLegendBarMost);
  int x = r.left;
  RECT cell{x, r.top, x + t.LowWidth, scale_bottom};
  DrawTextW(dc, t.Low.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  x += t.LowWidth + kLegendPad;
  // The same colours as the heat map: its values from worse to better.
  cv::Mat ramp(1, 256, CV_8U);
  for (int i = 0; i < 256; ++i) ramp.at<uchar>(0, i) = static_cast<uchar>(i);
  cv::Mat colours, bgra;
  cv::applyColorMap(ramp, colours, cv::COLORMAP_JET);
  cv::cvtColor(colours, bgra, cv::COLOR_BGR2BGRA);
  const int bar_h = std::max(6, static_cast<int>(scale_bottom - r.top) - 6);
  const int bar_y = r.top + (scale_bottom - r.top - bar_h) / 2;
  DrawBgra(dc, bgra, x, bar_y, bar_w, bar_h);
  RECT frame{x - 1, bar_y - 1, x + bar_w + 1, bar_y + bar_h + 1};
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
  x += bar_w + kLegendPad;
  cell = RECT{x, r.top, x + t.HighWidth, scale_bottom};
  DrawTextW(dc, t.High.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  x += t.HighWidth + 2 * kLegendPad;
  constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (lines == 1) {
    cell = RECT{x, r.top, r.right, r.bottom};
    DrawTextW(dc, t.Both.c_str(), -1, &cell, kLine);
  } else if (lines == 2) {
    cell = RECT{r.left, scale_bottom, r.right, scale_bottom + line};
    DrawTextW(dc, t.Both.c_str(), -1, &cell, kLine);
  } else {
    cell = RECT{r.left, scale_bottom, r.right, scale_bottom + line};
    DrawTextW(dc, t.Better.c_str(), -1, &cell, kLine);
    cell = RECT{r.left, scale_bottom + line, r.right, scale_bottom + 2 * line};
    DrawTextW(dc, t.Worse.c_str(), -1, &cell, kLine);
  }
}

std::string LegendNumber(double v) {
  char buf[64];
  if (std::fabs(v) >= 1000.0) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

}  // namespace imagefinder::win32
