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
#include "base/win32/dpi.h"
#include "viewer/win32/pixcheck_ids.h"
#include "viewer/win32/pixcheck_panels.h"
#include "viewer/win32/uniPixcheck.h"

namespace imagefinder::win32 {
namespace {

using namespace pixcheck;

constexpr int kMargin = 8;
constexpr int kGap = 8;        // between neighbours in a row
constexpr int kSideWidth = 430;  // the column of lists beside the image
constexpr int kLeastSideWidth = 320;  // the same in a narrow window
constexpr int kBrowseSize = 23;
constexpr int kButtonHeight = 24;
constexpr int kRowHeight = 18;  // labels, radio buttons, check boxes
constexpr int kCheckRoom = 24;  // a check box's or radio button's box and the gap after it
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
  int LegendLines(int id, int width, const LegendParts& legend) {
    Select(id);
    return ::imagefinder::win32::LegendLines(dc_, width, legend);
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
  // Every length below is written at 96 DPI and scaled from that value, so
  // that rounding never adds up along a row.
  auto S = [this](int value96) { return Scaled(value96); };
  const int width = std::max<int>(client.right, S(kMinClientWidth));
  const int height = std::max<int>(client.bottom, S(kMinClientHeight));
  Measure m(handle_);
  // Radio buttons and the check box: rows and boxes as large as the
  // system's glyph at this DPI.
  const int row = ::win32::ButtonRowHeight(kRowHeight, dpi_);
  const int check_room = std::max(S(kCheckRoom), ::win32::SystemMetricForDpi(SM_CXMENUCHECK, dpi_) + S(6));
  const int button_height = std::max(S(kButtonHeight), m.LineHeight(kCapture) + S(8));
  const int label_height = std::max(S(16), m.LineHeight(kTemplateLabel));
  const int field_height = std::max(S(21), m.LineHeight(kTemplatePath) + S(6));
  // The row over the search image: zoom buttons, the scale's words (as wide
  // as its widest value: a small image fitted at many times its size) and
  // the heat map's check box.
  const int fit = m.Width(kZoomFit) + S(20);
  const int zoom_width = std::max(m.Width(kZoom, ZoomText(100.0, true)), m.Width(kZoom, ZoomText(100.0, false))) + S(8);
  const int heat = m.Width(kHeatMap) + check_room;
  const int zoom_row = 2 * (S(28) + S(2)) + fit + S(kGap) + zoom_width + S(kGap) + heat;
  // The column of lists beside the image narrows in a narrow window, down
  // to what leaves the image's row of buttons its room.
  const int side_width = std::clamp(width - 2 * S(kMargin) - S(12) - zoom_row, S(kLeastSideWidth), S(kSideWidth));

  HDWP defer = BeginDeferWindowPos(40);
  auto place = [&](int id, int x, int y, int w, int h) {
    HWND c = Control(id);
    if (defer) defer = DeferWindowPos(defer, c, nullptr, x, y, std::max(w, 0), std::max(h, 0),
                                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    if (!defer) SetWindowPos(c, nullptr, x, y, std::max(w, 0), std::max(h, 0), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  };

  // The header: the two fields, the method and T, the result and the words.
  // Rows stand one under the other, each as tall as its controls.
  const int margin = S(kMargin), gap = S(kGap), browse = S(kBrowseSize);
  int column_width = S(138);
  for (int id : {kCapture, kSave, kCopy}) column_width = std::max(column_width, m.Width(id) + S(24));
  const int column = width - margin - column_width;
  const int label_width = std::max(m.Width(kTemplateLabel), m.Width(kImageLabel)) + S(4);
  const int field_left = margin + label_width + S(2);
  const int browse_left = column - gap - browse;
  const int field_width = browse_left - S(2) - field_left;
  // A row's controls centred on the row's middle line.
  auto centred = [](int middle, int h) { return middle - h / 2; };
  const int row1 = std::max({S(9), margin}) + std::max({button_height, field_height, browse}) / 2;
  place(kTemplateLabel, margin, centred(row1, label_height), label_width, label_height);
  place(kTemplatePath, field_left, centred(row1, field_height), field_width, field_height);
  place(kTemplateBrowse, browse_left, centred(row1, browse), browse, browse);
  place(kCapture, column, centred(row1, button_height), column_width, button_height);
  const int row2 = row1 + std::max({S(30), button_height + S(6), field_height + S(9)});
  place(kImageLabel, margin, centred(row2, label_height), label_width, label_height);
  place(kImagePath, field_left, centred(row2, field_height), field_width, field_height);
  place(kImageBrowse, browse_left, centred(row2, browse), browse, browse);
  place(kSave, column, centred(row2, button_height), column_width, button_height);

  const int row3 = row2 + std::max({S(32), button_height + S(8), row + S(14)});
  int x = margin;
  const int method_label = m.Width(kMethodLabel) + S(2);
  place(kMethodLabel, x, centred(row3, label_height), method_label, label_height);
  x += method_label + S(4);
  for (int id : {kRad1, kRad2, kRad3}) {
    const int w = m.Width(id) + check_room;
    place(id, x, centred(row3, row), w, row);
    x += w + gap;
  }
  x += gap;
  const int t_label = m.Width(kThresholdLabel) + S(2);
  place(kThresholdLabel, x, centred(row3, label_height), t_label, label_height);
  x += t_label + S(4);
  // The arrows as wide as the system's scroll-bar arrows at this DPI.
  const int spin_width = std::max(S(17), ::win32::SystemMetricForDpi(SM_CXVSCROLL, dpi_));
  const int t_width = S(64);
  place(kThreshold, x, centred(row3, field_height), t_width, field_height);
  place(kThresholdSpin, x + t_width, centred(row3, field_height), spin_width, field_height);
  place(kCopy, column, centred(row3, button_height), column_width, button_height);

  const int row4 = row3 + std::max({S(34), button_height + S(10)});
  const int result_label = m.Width(kResultLabel) + S(2);
  place(kResultLabel, margin, centred(row4, label_height), result_label, label_height);
  const int result_left = margin + result_label + S(4);
  const int result_height = std::max(button_height, m.LineHeight(kResult) + S(6));
  const int result_width = S(230);
  place(kResult, result_left, centred(row4, result_height), result_width, result_height);
  // The values beside the result line, or on a line of their own under it
  // where the window is too narrow for both.
  const int values_left = result_left + result_width + S(14);
  const bool values_beside = values_left + m.Width(kValues) <= width - margin;
  int range_top = row4 + result_height / 2 + S(5);
  if (values_beside) {
    place(kValues, values_left, centred(row4, label_height), width - values_left - margin, label_height);
  } else {
    place(kValues, margin, range_top, width - 2 * margin, label_height);
    range_top += label_height + S(2);
  }
  // The verdict in words, or what went wrong and what to do: up to a few
  // lines, each as tall as its words need.
  const int range_height = std::max(label_height, m.Height(kRange, width - 2 * margin));
  place(kRange, margin, range_top, width - 2 * margin, range_height);
  const int status_top = range_top + range_height + S(2);
  place(kStatus, margin, status_top, width - 2 * margin, label_height);
  header_height_ = status_top + label_height + S(4);

  // Below: the search image on the left, the lists in a column on the right.
  const int top = header_height_ + S(6);
  const int bottom = height - margin;
  const int side_left = width - margin - side_width;
  const int left_right = side_left - S(12);

  x = margin;
  for (int id : {kZoomIn, kZoomOut}) {
    place(id, x, top, S(28), button_height);
    x += S(28) + S(2);
  }
  place(kZoomFit, x, top, fit, button_height);
  x += fit + gap;
  place(kZoom, x, top + (button_height - label_height) / 2, zoom_width, label_height);
  place(kHeatMap, std::max(x + zoom_width + gap, left_right - heat), top + (button_height - row) / 2, heat, row);

  // The legend on one line where its words fit beside the colour bar, else
  // on two or three (LegendLines).
  int legend_lines = 1;
  if (const auto legend = ShownLegend()) legend_lines = m.LegendLines(kLegend, left_right - margin, *legend);
  const int legend_height = std::max(S(20), legend_lines * m.LineHeight(kLegend) + S(4));
  const int image_top = top + button_height + S(6);
  const int legend_top = bottom - legend_height;
  place(kLegend, margin, legend_top, left_right - margin, legend_height);
  // The picture's sunken edge lies 2 pixels outside the area.
  image_area_ = RECT{margin + 2, image_top + 2, left_right - 2, std::max(legend_top - S(6), image_top + 3)};
  view_.SetArea(image_area_);
  // The scale that fits changes with the area: the readout follows.
  UpdateZoomText();

  // The column, top down: the template beside its match, the placements,
  // the method table and the method-3 note. The texts (the warning, the
  // note) take the lines their words need; as the window gets shorter the
  // rest gives way in turn: the placements from six lines to three (they
  // scroll), the comparison down to its least, the method table to three
  // lines (it scrolls), then the comparison goes, and last the lists shrink
  // to two lines each.
  const int line = m.LineHeight(kPlacements);
  const int label = label_height;
  const int column_top = top + S(5);
  // The method table wraps its lines (a method's verdict, its gap, its
  // range, the recommendation) and is as tall as they are where there is
  // room: the edit's margins and border, and a line to spare for where the
  // edit breaks a line otherwise than DrawText.
  const int methods_natural = std::max(3 * line, m.Height(kMethods, side_width - S(12)) + line) + S(8);
  // The cures on top: their words, then the buttons that show, in rows.
  // (Shown as the window shows them, whether or not the window is.)
  auto shows = [this](int id) { return (GetWindowLongW(Control(id), GWL_STYLE) & WS_VISIBLE) != 0; };
  const int cure_text = shows(kCure) ? m.Height(kCure, side_width) : 0;
  std::vector<int> cure_buttons;
  // The cut mode's switch always, first.
  for (int id : {kCutMode, kSaveTemplate, kTakeProposal, kSaveScaled})
    if (id == kCutMode || shows(id)) cure_buttons.push_back(id);
  const bool cure_shown = cure_text > 0 || !cure_buttons.empty();
  int cure_rows = 0;
  {
    int row_x = side_width + 1;
    for (int id : cure_buttons) {
      const int w = m.Width(id) + S(20);
      if (row_x + w > side_width) {
        ++cure_rows;
        row_x = 0;
      }
      row_x += w + gap;
    }
  }
  const int cure_height =
      cure_shown ? (cure_text > 0 ? cure_text + S(4) : 0) + cure_rows * (button_height + S(4)) + S(6) : 0;
  const int note_height = m.Height(kMethod3Note, side_width);
  const int warning_height = m.Height(kWarning, side_width);
  auto list_height = [&](int lines) { return lines * line + S(8); };
  const int match_head = label + S(4);  // the comparison's label and the gap under it
  // What the texts, labels and gaps take; the rest is for the comparison,
  // the placements and the method table.
  const int fixed = cure_height + S(10) + label + S(2) + (warning_height > 0 ? warning_height + S(4) : 0) + S(10) + label + S(2) +
                    (note_height > 0 ? S(4) + note_height : 0);
  const int room = bottom - column_top - fixed;
  const int least_comparison = S(kMinComparison);
  int rows = 6;
  int methods_height = methods_natural;
  auto comparison_room = [&] { return room - match_head - list_height(rows) - methods_height; };
  while (rows > 3 && comparison_room() < least_comparison) --rows;
  if (comparison_room() < least_comparison)
    methods_height = std::max(list_height(3), room - match_head - list_height(rows) - least_comparison);
  int comparison = comparison_room();
  // Too little for a comparison that shows anything: it goes, with its label.
  const bool comparison_shown = comparison >= least_comparison / 2;
  if (!comparison_shown) {
    comparison = 0;
    methods_height = std::min(methods_natural, std::max(list_height(2), room - list_height(rows)));
    if (room - list_height(rows) - methods_height < 0) rows = 2;
    // Where the cures take their rows too, the lists give way to a line each
    // (both scroll) before the note under them leaves the window.
    if (room - list_height(rows) - methods_height < 0) {
      rows = 1;
      methods_height = std::max(list_height(1), room - list_height(rows));
    }
  }
  // Still too short (the cures' rows and a long note at the smallest size):
  // the two lists lose their labels and the gaps above them shrink, which
  // their first lines explain, rather than the note leaving the window.
  const bool compact = !comparison_shown && room - list_height(rows) - methods_height < 0;
  const int list_gap = compact ? S(4) : S(10);
  if (compact) methods_height = std::max(list_height(1), room + 2 * (S(10) - S(4) + label + S(2)) - list_height(rows));
  // The table scrolls where it is shorter than its lines.
  HWND methods = Control(kMethods);
  const LONG methods_style = GetWindowLongW(methods, GWL_STYLE);
  const bool methods_scroll = methods_height < methods_natural;
  if (((methods_style & WS_VSCROLL) != 0) != methods_scroll) {
    SetWindowLongW(methods, GWL_STYLE, methods_scroll ? methods_style | WS_VSCROLL : methods_style & ~WS_VSCROLL);
    SetWindowPos(methods, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }

  int y = column_top;
  if (cure_shown) {
    if (cure_text > 0) {
      place(kCure, side_left, y, side_width, cure_text);
      y += cure_text + S(4);
    }
    int row_x = side_width + 1;
    for (int id : cure_buttons) {
      const int w = m.Width(id) + S(20);
      if (row_x + w > side_width) {
        if (row_x <= side_width) y += button_height + S(4);
        row_x = 0;
      }
      place(id, side_left + row_x, y, w, button_height);
      row_x += w + gap;
    }
    if (!cure_buttons.empty()) y += button_height + S(4);
    y += S(6);
  }
  ShowWindow(Control(kMatchLabel), comparison_shown ? SW_SHOWNA : SW_HIDE);
  ShowWindow(Control(kMatchView), comparison_shown ? SW_SHOWNA : SW_HIDE);
  if (comparison_shown) {
    place(kMatchLabel, side_left, y, side_width, label);
    y += match_head;
    place(kMatchView, side_left, y, side_width, comparison);
    y += comparison;
  }
  y += list_gap;
  ShowWindow(Control(kPlacementsLabel), compact ? SW_HIDE : SW_SHOWNA);
  if (!compact) {
    place(kPlacementsLabel, side_left, y, side_width, label);
    y += label + S(2);
  }
  ShowWindow(Control(kWarning), warning_height > 0 ? SW_SHOWNA : SW_HIDE);
  if (warning_height > 0) {
    place(kWarning, side_left, y, side_width, warning_height);
    y += warning_height + S(4);
  }
  place(kPlacements, side_left, y, side_width, list_height(rows));
  y += list_height(rows) + list_gap;
  ShowWindow(Control(kMethodsLabel), compact ? SW_HIDE : SW_SHOWNA);
  if (!compact) {
    place(kMethodsLabel, side_left, y, side_width, label);
    y += label + S(2);
  }
  place(kMethods, side_left, y, side_width, methods_height);
  y += methods_height;
  ShowWindow(Control(kMethod3Note), note_height > 0 ? SW_SHOWNA : SW_HIDE);
  if (note_height > 0) place(kMethod3Note, side_left, y + S(4), side_width, note_height);

  if (defer) EndDeferWindowPos(defer);
  // Every control paints itself again where it now stands: a control that
  // moved keeps no picture of its old place.
  RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

}  // namespace imagefinder::win32
