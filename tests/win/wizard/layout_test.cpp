// The wizard's layout as the window builds it: every control's class, text,
// position, size, font and colours, read in the window's own process and
// compared with one table. The page-3 path: a long one keeps its file name.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <map>

#include "fixtures.h"
#include "live_wizard.h"

namespace ids = win32::ids;
using namespace std::chrono_literals;
using namespace wizard_fixtures;

namespace {

// Chooses the expected LOGFONT fields in the layout test: Title is 16 pixels high and bold, Bold
// is 12 and bold, Link is 12 and underlined, Normal is plain 12. None skips the font checks
// altogether.
enum class Font { Normal, Title, Bold, Link, None };
enum class Kind { Label, Edit, Push, DefPush, Radio, Check, OwnerDrawButton, Progress, Icon, OwnerDrawLabel, Page };

// One expected control. Left and top count from the client area of its parent, which is the page
// for rows with page 0 to 3 and the window itself for -1, so the same numbers can recur on
// different pages.
struct Row {
  int id;
  int page;  // -1: on the window itself
  Kind kind;
  const char* text;
  int left, top, width, height;
  Font font;
  COLORREF text_color;  // kNoColor where the control draws itself
  bool enabled;
};

// CLR_INVALID has its high byte set, which no RGB() value has, so it cannot be mistaken for a real
// expected colour.
constexpr COLORREF kNoColor = CLR_INVALID;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Read at run time because the window text colour is a system setting, which is why this one
// cannot be constexpr.
const COLORREF kText = GetSysColor(COLOR_WINDOWTEXT);

const char kWelcome[] =
    "Weavepacker Pro へようこそ！\r\n\r\n"
    "このツールはClickweaver Proで作成された設定ファイル(*.cwv)をClickweaver Proがインストールされていない環境でも実行できるよう、"
    "実行ファイル(*.exe)に変換するアプリケーションです。\r\n\r\n"
    "このツールを使って変換された実行ファイルは、ご自由に配布していただくことが可能です。";

// The window as it opens, before anything is chosen.
const Row kLayout[] = {
    {ids::kTitle, -1, Kind::Label, "Clickweaver設定ファイルの選択", 123, 11, 244, 16, Font::Title, kText, true},
    {ids::kHelp, -1, Kind::Push, "ヘルプ(&H)", 12, 244, 83, 25, Font::Normal, kNoColor, true},
    {ids::kBack, -1, Kind::Push, "< 戻る(&B)", 200, 244, 83, 25, Font::Normal, kNoColor, false},
    {ids::kNext, -1, Kind::DefPush, "次へ(&N) >", 283, 244, 83, 25, Font::Normal, kNoColor, false},
    {ids::kClose, -1, Kind::Push, "閉じる(&C)", 377, 244, 83, 25, Font::Normal, kNoColor, true},
    {ids::kPage0, -1, Kind::Page, "", 120, 44, 343, 179, Font::None, kNoColor, true},
    {ids::kPage1, -1, Kind::Page, "", 120, 44, 343, 177, Font::None, kNoColor, true},
    {ids::kPage2, -1, Kind::Page, "", 120, 44, 343, 177, Font::None, kNoColor, true},
    {ids::kPage3, -1, Kind::Page, "", 120, 44, 343, 177, Font::None, kNoColor, true},
    // Page 0
    {ids::kLabel1, 0, Kind::Label, kWelcome, 1, 2, 339, 100, Font::Normal, kText, true},
    {ids::kLabel2, 0, Kind::Label, "変換するClickweaver設定ファイルの選択：", 13, 119, 222, 12, Font::Normal, kText, true},
    {ids::kCwvName, 0, Kind::Edit, "", 14, 140, 293, 20, Font::Normal, kNoColor, true},
    {ids::kBrowse, 0, Kind::OwnerDrawButton, "", 309, 138, 23, 23, Font::Normal, kNoColor, true},
    // Page 1
    {ids::kLabel3, 1, Kind::Label, "作成する実行ファイルの可視性", 4, 2, 159, 12, Font::Normal, kText, true},
    {ids::kRad1, 1, Kind::Radio, "何も表示しない(&F)", 16, 21, 113, 17, Font::Normal, kText, true},
    {ids::kRad2, 1, Kind::Radio, "トレイアイコンで表示する(&T)", 16, 44, 163, 17, Font::Normal, kText, true},
    {ids::kDouji, 1, Kind::Check, "起動と同時に再生(&R)", 36, 68, 129, 17, Font::Normal, kText, false},
    {ids::kEndClose, 1, Kind::Check, "最後まで再生したら終了(&D)", 36, 94, 161, 17, Font::Normal, kText, false},
    {ids::kHotClose, 1, Kind::Check, "再生・停止の制御キーで終了(&K)", 36, 119, 185, 17, Font::Normal, kText, false},
    {ids::kLabel5, 1, Kind::Label, "※", 19, 148, 13, 12, Font::Bold, kRed, true},
    {ids::kLabel4, 1, Kind::Label,
     "安全に処理を途中停止できるよう、できる限り再生・停止の制御キーはClickweaver側で設定しておいてください。", 34, 148,
     297, 27, Font::Normal, kText, true},
    // Page 2
    {ids::kLabel6, 2, Kind::Label,
     "作成する実行ファイルの名前を決めて下さい。\r\n\r\n特に問題がなければ[次へ]を押すと、元の設定ファイルと同じ場所に実行ファイルが作成されます。",
     6, 8, 333, 54, Font::Normal, kText, true},
    {ids::kLabel7, 2, Kind::Label, "ファイル名：", 16, 73, 59, 12, Font::Normal, kText, true},
    {ids::kExeName, 2, Kind::Edit, "", 79, 70, 254, 20, Font::Normal, kNoColor, true},
    {ids::kProgress, 2, Kind::Progress, "", 24, 140, 292, 22, Font::None, kNoColor, true},
    // Page 3
    {ids::kImage2, 3, Kind::Icon, "", 7, 6, 32, 32, Font::None, kNoColor, true},
    {ids::kExePath, 3, Kind::OwnerDrawLabel, "", 48, 9, 289, 28, Font::Normal, kNoColor, true},
    {ids::kLabel8, 3, Kind::Label, "実行ファイルの作成が完了しました。\r\n\r\n作成した実行ファイルをどうぞご活用下さい！", 7, 54,
     229, 36, Font::Normal, kText, true},
    {ids::kOpenFolder, 3, Kind::Push, "作成先のフォルダを開く(&F)", 8, 110, 166, 25, Font::Normal, kNoColor, true},
    {ids::kRestart, 3, Kind::Label, "最初に戻る", 252, 152, 57, 12, Font::Link, kBlue, true},
};

// The only allowed differences from the table. The window's font is a
// stand-in here ("ＭＳ Ｐゴシック" is replaced by IPA P Gothic, whose lines are
// taller), and a fixed-size label that would cut off its last line grows
// downwards into the free space below it, never further than this bottom.
const std::map<int, int> kGrownForTheStandInFont = {
    {ids::kLabel1, 117},    // up to the label of the path field
    {ids::kLabel4, 177},    // up to the bottom of page 1
    {ids::kLabel8, 108},    // up to the folder button
    {ids::kRestart, 170},   // the link's underline
};

// Returns an empty string on a match and otherwise the class and style found, so that comparing
// the result with "" prints what the control really is.
std::string KindCheck(HWND c, Kind kind) {
  const std::string cls = harness::ClassOf(c);
  const LONG style = GetWindowLongW(c, GWL_STYLE);
  // The button type is a number in the low bits, not a set of flags, so it is masked and compared
  // whole. BS_AUTORADIOBUTTON is 9 and BS_DEFPUSHBUTTON is 1: testing for the single bit would
  // take a radio button for a default button.
  auto button = [&](LONG type) { return cls == "Button" && (style & BS_TYPEMASK) == type; };
  bool ok = false;
  switch (kind) {
    case Kind::Label:
      // Either left-aligned type passes, so the table does not settle whether a label wraps its
      // words.
      ok = cls == "Static" && ((style & SS_TYPEMASK) == SS_LEFT || (style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP);
      break;
    case Kind::OwnerDrawLabel: ok = cls == "Static" && (style & SS_TYPEMASK) == SS_OWNERDRAW; break;
    case Kind::Icon: ok = cls == "Static" && (style & SS_TYPEMASK) == SS_ICON; break;
    case Kind::Edit: ok = cls == "Edit"; break;
    case Kind::Push: ok = button(BS_PUSHBUTTON); break;
    case Kind::DefPush: ok = button(BS_DEFPUSHBUTTON); break;
    case Kind::Radio: ok = button(BS_AUTORADIOBUTTON); break;
    case Kind::Check: ok = button(BS_AUTOCHECKBOX); break;
    case Kind::OwnerDrawButton: ok = button(BS_OWNERDRAW); break;
    case Kind::Progress: ok = cls == "msctls_progress32"; break;
    // A page may be of any window class; only being a child window is required.
    case Kind::Page: ok = (style & WS_CHILD) != 0; break;
  }
  // The low 16 bits hold the styles particular to the control class; the general WS_ bits above
  // them are left out.
  return ok ? "" : cls + " with style " + std::to_string(style & 0xFFFF);
}

// Walks the table on the freshly opened window, then looks at real screen pixels and the browse
// button's tooltip. The per-control checks do not need a control to be visible, so all four pages
// are compared without stepping through the wizard.
TEST(WizardLayout, EveryControlAsTheTableSays) {
  ForgetStoredOptions();
  live::LiveWizard w;
  HWND window = w.Window();
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 473);
  EXPECT_EQ(client.bottom, 279);
  EXPECT_EQ(harness::TextOf(window), "Weavepacker Pro　Version9.0");
  EXPECT_EQ(harness::ClassOf(window), "TfrmCwvpack");

  for (const Row& row : kLayout) {
    SCOPED_TRACE(row.id);
    HWND c = w.C(row.id);
    // Everything below needs a valid handle, so a missing control ends the whole test here, and
    // later rows are not compared.
    ASSERT_TRUE(c);
    // Relies on the four page ids being consecutive: a row with page 2 has the parent kPage0 + 2.
    HWND parent = row.page < 0 ? window : GetDlgItem(window, ids::kPage0 + row.page);
    EXPECT_EQ(GetParent(c), parent);
    EXPECT_EQ(KindCheck(c, row.kind), "");
    EXPECT_EQ(harness::TextOf(c), row.text);
    RECT r;
    GetWindowRect(c, &r);
    // A RECT is laid out as two POINTs, so both corners are converted from screen to parent
    // coordinates in one call.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, row.left);
    EXPECT_EQ(r.top, row.top);
    EXPECT_EQ(r.right - r.left, row.width);
    // The second number is a bottom edge, not a height. kLabel1 starts at 2 and is 100 high in the
    // table, so it may be 100 to 115 high, ending at 117 at most.
    if (auto grown = kGrownForTheStandInFont.find(row.id); grown != kGrownForTheStandInFont.end()) {
      EXPECT_GE(r.bottom - r.top, row.height);
      EXPECT_LE(r.bottom, grown->second);
    } else {
      EXPECT_EQ(r.bottom - r.top, row.height);
    }
    EXPECT_EQ(IsWindowEnabled(c) != FALSE, row.enabled);

    if (row.font != Font::None) {
      HFONT font = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
      LOGFONTW lf{};
      ASSERT_TRUE(GetObjectW(font, sizeof lf, &lf));
      // GetObjectW gives back the font as it was requested, so this name holds even when the
      // system draws with a substitute.
      EXPECT_EQ(base::Narrow(lf.lfFaceName), "ＭＳ Ｐゴシック");
      // A negative height asks for a character height in pixels without the internal leading; a
      // positive one would mean the whole cell.
      EXPECT_EQ(lf.lfHeight, row.font == Font::Title ? -16 : -12);
      EXPECT_EQ(lf.lfWeight, row.font == Font::Title || row.font == Font::Bold ? FW_BOLD : FW_NORMAL);
      EXPECT_EQ(lf.lfUnderline != 0, row.font == Font::Link);
      EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
    }
    if (row.text_color != kNoColor) {
      // What the control is told to paint with, asked of its parent as the
      // control asks while it paints.
      const UINT ask = harness::ClassOf(c) == "Button" ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
      COLORREF text = 0, background = 0;
      // OnUi returns only after the lambda has run, so the locals captured by reference are filled
      // in before they are compared.
      w.OnUi([&] {
        HDC dc = GetDC(c);
        // The parent answers in two ways: it sets the text colour on the device context and
        // returns the brush for the background. Hence one colour is read from dc and the other
        // from the brush.
        HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, ask, reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(c)));
        text = GetTextColor(dc);
        LOGBRUSH lb{};
        GetObjectW(brush, sizeof lb, &lb);
        background = lb.lbColor;
        ReleaseDC(c, dc);
      });
      EXPECT_EQ(text, row.text_color);
      EXPECT_EQ(background, RGB(255, 255, 255)) << "everything above the buttons stands on white";
    }
  }

  // What the screen shows: the white header with the picture strip at its
  // left, the button face around the buttons.
  auto pixel = [&](int x, int y) {
    // Reads the screen itself rather than the window's own device context, so the window must be
    // in front and uncovered at these points.
    POINT p{x, y};
    ClientToScreen(window, &p);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  // Gives the window time to finish painting before pixels are read.
  Sleep(300);
  EXPECT_EQ(pixel(110, 200), RGB(255, 255, 255));
  // Pages end at 223 at the lowest and the buttons begin at 244. White at 230 and button face at
  // 240 place the edge of the white area between the two.
  EXPECT_EQ(pixel(300, 230), RGB(255, 255, 255));
  EXPECT_EQ(pixel(150, 240), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(pixel(5, 275), GetSysColor(COLOR_BTNFACE));
  EXPECT_NE(pixel(50, 100), RGB(255, 255, 255)) << "the picture strip";

  // The browse button's tooltip.
  HWND tooltip = nullptr;
  // A tooltip is a top-level window, not a child, so it is found among the process's top-level
  // windows by its owner.
  for (HWND t : harness::TopWindows("tooltips_class32", GetCurrentProcessId()))
    if (GetWindow(t, GW_OWNER) == window) tooltip = t;
  ASSERT_TRUE(tooltip);
  wchar_t tip[64] = {};
  TOOLINFOW ti{};
  // This size leaves out the structure's last field, so that older versions of the common controls
  // accept it too.
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = window;
  // The tool is looked up by the pair of hwnd and uId, here the window and the button's handle;
  // both must match how it was registered.
  ti.uId = reinterpret_cast<UINT_PTR>(w.C(ids::kBrowse));
  ti.lpszText = tip;
  SendMessageW(tooltip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(base::Narrow(tip), "開く");
}

// A path too long for the two lines of page 3 loses the middle of its folder
// part, never its file name; the tooltip has the whole path.
TEST(WizardLayout, ALongOutputPathShowsItsFileName) {
  // Puts a short path and then a long one on page 3 of the same window, calling the form directly
  // instead of converting a file. The short one must appear unchanged with no tooltip text; the
  // long one must be shortened, with the full path in the tooltip.
  ForgetStoredOptions();
  live::LiveWizard w;
  HWND label = w.C(ids::kExePath);
  HWND tooltip = nullptr;
  for (HWND t : harness::TopWindows("tooltips_class32", GetCurrentProcessId()))
    if (GetWindow(t, GW_OWNER) == w.Window()) tooltip = t;
  ASSERT_TRUE(tooltip);
  auto tip_of_label = [&] {
    // wParam of TTM_GETTEXTW is the buffer size in characters. c_str() below cuts the result at
    // the first null, so a tool without text gives an empty string.
    std::wstring tip(2048, L'\0');
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = w.Window();
    ti.uId = reinterpret_cast<UINT_PTR>(label);
    ti.lpszText = tip.data();
    SendMessageW(tooltip, TTM_GETTEXTW, tip.size(), reinterpret_cast<LPARAM>(&ti));
    return base::Narrow(tip.c_str());
  };

  std::string folder = "C:\\Users\\user\\";
  // Twelve folders of 15 or 16 characters bring the path to 210 characters, far more than two
  // lines of 289 pixels hold, yet well within the tooltip buffer.
  for (int i = 0; i < 12; ++i) folder += "とても長いフォルダの名前 " + std::to_string(i) + "\\";
  const std::string long_path = folder + "作成した実行ファイル.exe";
  const std::string short_path = "C:\\データ\\demo.exe";
  for (const std::string& path : {short_path, long_path}) {
    SCOPED_TRACE(path);
    w.OnUi([&] {
      w.Form().SetTitle("作成完了！");
      w.Form().SetOutputPathText(path);
      w.Form().ShowPage(3);
    });
    const std::string shown = harness::TextOf(label);
    RECT r;
    GetWindowRect(label, &r);
    // The label keeps its size from the table; the text has to adapt to it.
    EXPECT_EQ(r.right - r.left, 289);
    EXPECT_EQ(r.bottom - r.top, 28);
    if (path == short_path) {
      EXPECT_EQ(shown, path);
      EXPECT_EQ(tip_of_label(), "");
      continue;
    }
    EXPECT_EQ(tip_of_label(), path);
    // Both sizes are in UTF-8 bytes, not characters.
    EXPECT_LT(shown.size(), path.size());
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(shown.rfind("C:\\Users\\", 0), 0u) << shown;
    EXPECT_NE(shown.find("…"), std::string::npos) << shown;
    // The leading backslash is included to show that the name is complete and was not cut at its
    // front.
    const std::string name = "\\作成した実行ファイル.exe";
    EXPECT_EQ(shown.substr(shown.size() - name.size()), name);
    // It fits the label's lines in the label's font.
    w.OnUi([&] {
      HDC dc = GetDC(label);
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
      // Only the width matters going in; DT_CALCRECT draws nothing and sets the bottom to the
      // height the wrapped text needs.
      RECT m{0, 0, 289, 0};
      DrawTextW(dc, base::Widen(shown).c_str(), -1, &m, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT);
      EXPECT_LE(m.bottom, 28);
      TEXTMETRICW tm;
      GetTextMetricsW(dc, &tm);
      // Taller than one line means the text was not shortened more than the label requires.
      EXPECT_GT(m.bottom, tm.tmHeight) << "it uses both lines";
      // The label's font must be out of the device context before that is released.
      SelectObject(dc, old);
      ReleaseDC(label, dc);
    });
    SaveScreenshot(w.Window(), "page3-long-path");
  }
}

}  // namespace
