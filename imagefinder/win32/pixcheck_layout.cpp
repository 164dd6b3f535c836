// Where the match viewer's controls go for a client size. Widths come from
// the texts as the controls' fonts draw them, so that nothing is cut and
// nothing overlaps under any code page or font; the search image takes what
// is left.

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/utf.h"
#include "imagefinder/win32/pixcheck_ids.h"
#include "imagefinder/win32/uniPixcheck.h"

namespace imagefinder::win32 {
namespace {

using namespace pixcheck;

constexpr int kMargin = 8;
constexpr int kGap = 8;        // between neighbours in a row
constexpr int kSideWidth = 430;  // the column of lists beside the image
constexpr int kBrowseSize = 23;
constexpr int kButtonHeight = 24;
constexpr int kRowHeight = 18;  // labels, radio buttons, check boxes
constexpr int kCheckRoom = 24;  // a check box's or radio button's box and the gap after it
// The header's height with a one-line range text; more lines push the
// picture down.
constexpr int kHeaderHeight = 172;
constexpr int kMinComparison = 90;  // the template beside its match, at the least

// Measures texts as a control draws them.
class Measure {
 public:
  explicit Measure(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~Measure() { ReleaseDC(window_, dc_); }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  // The width of the control's text in its font, '&' prefixes taken out
  // unless the control shows them.
  int Width(int id) {
    RECT r = Calc(id, Text(id), 0, DT_SINGLELINE);
    return r.right - r.left;
  }
  // The width of another text in the control's font.
  int Width(int id, const std::string& text) {
    RECT r = Calc(id, base::Widen(text), 0, DT_SINGLELINE);
    return r.right - r.left;
  }
  // The height of the control's text wrapped at width.
  int Height(int id, int width) {
    if (Text(id).empty()) return 0;
    RECT r = Calc(id, Text(id), width, DT_WORDBREAK);
    return r.bottom - r.top;
  }
  int LineHeight(int id) {
    Select(id);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    return tm.tmHeight;
  }

 private:
  std::wstring Text(int id) const {
    HWND c = GetDlgItem(window_, id);
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(c)) + 1, L'\0');
    s.resize(static_cast<size_t>(std::max(0, GetWindowTextW(c, s.data(), static_cast<int>(s.size())))));
    return s;
  }
  void Select(int id) {
    HWND c = GetDlgItem(window_, id);
    SelectObject(dc_, reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)));
  }
  RECT Calc(int id, const std::wstring& text, int width, UINT flags) {
    HWND c = GetDlgItem(window_, id);
    Select(id);
    RECT r{0, 0, width, 0};
    if ((GetWindowLongW(c, GWL_STYLE) & SS_NOPREFIX) && IsStatic(c)) flags |= DT_NOPREFIX;
    DrawTextW(dc_, text.empty() ? L" " : text.c_str(), -1, &r, flags | DT_CALCRECT | DT_EXPANDTABS);
    return r;
  }
  static bool IsStatic(HWND c) {
    wchar_t cls[32] = {};
    GetClassNameW(c, cls, 32);
    return lstrcmpiW(cls, L"Static") == 0;
  }

  HWND window_;
  HDC dc_;
};

}  // namespace

int TfrmPixcheck::HeaderHeight() const { return header_height_; }

void TfrmPixcheck::Layout() {
  // The first WM_SIZE comes while the window is made, before its controls.
  if (!Control(kMethod3Note)) return;
  RECT client;
  GetClientRect(handle_, &client);
  const int width = std::max<int>(client.right, kMinClientWidth);
  const int height = std::max<int>(client.bottom, kMinClientHeight);
  Measure m(handle_);

  HDWP defer = BeginDeferWindowPos(40);
  auto place = [&](int id, int x, int y, int w, int h) {
    HWND c = Control(id);
    if (defer) defer = DeferWindowPos(defer, c, nullptr, x, y, std::max(w, 0), std::max(h, 0),
                                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    if (!defer) SetWindowPos(c, nullptr, x, y, std::max(w, 0), std::max(h, 0), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  };

  // The header: the two fields, the method and T, the result and the words.
  int column_width = 138;
  for (int id : {kCapture, kSave, kCopy}) column_width = std::max(column_width, m.Width(id) + 24);
  const int column = width - kMargin - column_width;
  const int label_width = std::max(m.Width(kTemplateLabel), m.Width(kImageLabel)) + 4;
  const int field_left = kMargin + label_width + 2;
  const int browse_left = column - kGap - kBrowseSize;
  const int field_width = browse_left - 2 - field_left;
  place(kTemplateLabel, kMargin, 14, label_width, 16);
  place(kTemplatePath, field_left, 10, field_width, 21);
  place(kTemplateBrowse, browse_left, 9, kBrowseSize, kBrowseSize);
  place(kCapture, column, 9, column_width, kButtonHeight);
  place(kImageLabel, kMargin, 44, label_width, 16);
  place(kImagePath, field_left, 40, field_width, 21);
  place(kImageBrowse, browse_left, 39, kBrowseSize, kBrowseSize);
  place(kSave, column, 39, column_width, kButtonHeight);

  int x = kMargin;
  const int method_label = m.Width(kMethodLabel) + 2;
  place(kMethodLabel, x, 76, method_label, 16);
  x += method_label + 4;
  for (int id : {kRad1, kRad2, kRad3}) {
    const int w = m.Width(id) + kCheckRoom;
    place(id, x, 74, w, kRowHeight);
    x += w + kGap;
  }
  x += kGap;
  const int t_label = m.Width(kThresholdLabel) + 2;
  place(kThresholdLabel, x, 76, t_label, 16);
  x += t_label + 4;
  place(kThreshold, x, 72, 64, 21);
  place(kThresholdSpin, x + 64, 72, 17, 21);
  place(kCopy, column, 70, column_width, kButtonHeight);

  const int result_label = m.Width(kResultLabel) + 2;
  place(kResultLabel, kMargin, 110, result_label, 16);
  const int result_left = kMargin + result_label + 4;
  place(kResult, result_left, 105, 230, kButtonHeight);
  const int values_left = result_left + 230 + 14;
  place(kValues, values_left, 110, width - values_left - kMargin, 16);
  // The verdict in words, or what went wrong and what to do: up to a few
  // lines, each as tall as its words need.
  const int range_height = std::max(16, m.Height(kRange, width - 2 * kMargin));
  place(kRange, kMargin, 134, width - 2 * kMargin, range_height);
  place(kStatus, kMargin, 134 + range_height + 2, width - 2 * kMargin, 16);
  header_height_ = kHeaderHeight + range_height - 16;

  // Below: the search image on the left, the lists in a column on the right.
  const int top = header_height_ + 6;
  const int bottom = height - kMargin;
  const int side_left = width - kMargin - kSideWidth;
  const int left_right = side_left - 12;

  x = kMargin;
  for (int id : {kZoomIn, kZoomOut}) {
    place(id, x, top, 28, kButtonHeight);
    x += 28 + 2;
  }
  const int fit = m.Width(kZoomFit) + 20;
  place(kZoomFit, x, top, fit, kButtonHeight);
  x += fit + kGap;
  // The scale's words,
  // as wide as its widest value: a small image fitted at many times its size.
  const int zoom_width = std::max(m.Width(kZoom, ZoomText(100.0, true)), m.Width(kZoom, ZoomText(100.0, false))) + 8;
  place(kZoom, x, top + 5, zoom_width, 16);
  const int heat = m.Width(kHeatMap) + kCheckRoom;
  place(kHeatMap, std::max(x + zoom_width + kGap, left_right - heat), top + 3, heat, kRowHeight);

  const int legend_height = 20;
  const int image_top = top + kButtonHeight + 6;
  const int legend_top = bottom - legend_height;
  place(kLegend, kMargin, legend_top, left_right - kMargin, legend_height);
  // The picture's sunken edge lies 2 pixels outside the area.
  image_area_ = RECT{kMargin + 2, image_top + 2, left_right - 2, std::max(legend_top - 6, image_top + 3)};
  view_.SetArea(image_area_);
  // The scale that fits changes with the area: the readout follows.
  UpdateZoomText();

  // The column: fixed lists at the bottom, the comparison takes the rest.
  const int line = m.LineHeight(kPlacements);
  const int label = 16;
  // The lists' lines and the edit's border and margins.
  // The method table wraps its lines (a method's verdict, its gap, its
  // range, the recommendation) and is as tall as they are: the edit's
  // margins and border, and a line to spare for where the edit breaks a
  // line otherwise than DrawText.
  const int methods_height = std::max(3 * line, m.Height(kMethods, kSideWidth - 12) + line) + 8;
  const int note_height = m.Height(kMethod3Note, kSideWidth);
  const int warning_height = m.Height(kWarning, kSideWidth);
  // The placements take six lines, fewer (and scroll) where the comparison
  // would otherwise have no room.
  const int column_rest = bottom - (top + 5 + label + 4) - (note_height > 0 ? note_height + 4 : 0) - methods_height -
                          2 * (label + 2 + 10) - 4 - (warning_height > 0 ? warning_height + 4 : 0) - kMinComparison;
  const int placements_height = std::clamp(column_rest / line, 3, 6) * line + 8;
  int y = bottom;
  if (note_height > 0) {
    y -= note_height;
    place(kMethod3Note, side_left, y, kSideWidth, note_height);
    y -= 4;
  }
  ShowWindow(Control(kMethod3Note), note_height > 0 ? SW_SHOWNA : SW_HIDE);
  y -= methods_height;
  place(kMethods, side_left, y, kSideWidth, methods_height);
  y -= label + 2;
  place(kMethodsLabel, side_left, y, kSideWidth, label);
  y -= 10 + placements_height;
  place(kPlacements, side_left, y, kSideWidth, placements_height);
  y -= 4;
  if (warning_height > 0) {
    y -= warning_height;
    place(kWarning, side_left, y, kSideWidth, warning_height);
    y -= 4;
  }
  ShowWindow(Control(kWarning), warning_height > 0 ? SW_SHOWNA : SW_HIDE);
  y -= label + 2;
  place(kPlacementsLabel, side_left, y, kSideWidth, label);
  y -= 10;
  place(kMatchLabel, side_left, top + 5, kSideWidth, label);
  const int match_top = top + 5 + label + 4;
  place(kMatchView, side_left, match_top, kSideWidth, std::max(0, y - match_top));

  if (defer) EndDeferWindowPos(defer);
  // Every control paints itself again where it now stands: a control that
  // moved keeps no picture of its old place.
  RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

}  // namespace imagefinder::win32
