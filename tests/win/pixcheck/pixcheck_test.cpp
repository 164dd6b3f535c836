// Pixcheck.exe under Wine, driven and read from another program: it shows
// Pixseek's own result line for the same arguments, its words for the range
// of T, reacts to the command line, to typed T and to failed loads, copies
// the command, keeps its settings, captures the screen, and leaves
// screenshots of its main states.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/words.h"
#include "pixcheck_driver.h"

using namespace pixcheck_test;
using testing_support::TempDir;

namespace {

const wchar_t kSettingsKey[] = L"Software\\Velmora\\Cwvpack\\Pixcheck";

// A small desktop: a gradient with a few coloured boxes and one button,
// whose picture is the template.
cv::Mat Desktop() {
  cv::Mat image(200, 320, CV_8UC3);
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x)
      image.at<cv::Vec3b>(y, x) = cv::Vec3b(200 - y / 4, 170 + x / 8, 120 + y / 5);
  cv::Mat noise = Noise(200, 320, CV_8UC3, 0, 12, 9);
  image += noise;
  cv::rectangle(image, cv::Rect(20, 20, 90, 60), cv::Scalar(60, 60, 200), cv::FILLED);
  cv::rectangle(image, cv::Rect(140, 30, 60, 60), cv::Scalar(40, 160, 40), cv::FILLED);
  cv::rectangle(image, cv::Rect(30, 120, 120, 40), cv::Scalar(230, 230, 230), cv::FILLED);
  cv::rectangle(image, cv::Rect(210, 130, 64, 26), cv::Scalar(210, 120, 30), cv::FILLED);
  cv::putText(image, "OK", cv::Point(226, 150), cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(255, 255, 255), 2);
  return image;
}

// The first line of a text of several.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

class PixcheckFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const cv::Mat desktop = Desktop();
    WriteImage(F("screen.png"), desktop);
    button_ = desktop(cv::Rect(kX, kY, 64, 26)).clone();
    WriteImage(F("button.png"), button_);
    cv::Mat worn = button_.clone();
    cv::subtract(worn, Noise(26, 64, CV_8UC3, 0, 70, 3), worn);
    WriteImage(F("worn.png"), worn);
    cv::Mat dot(26, 64, CV_8UC3, cv::Scalar::all(0));
    dot(cv::Rect(30, 12, 2, 2)).setTo(cv::Scalar::all(255));
    WriteImage(F("dot.png"), dot);
    WriteImage(F("noise.png"), Noise(26, 64, CV_8UC3, 0, 256, 4));
    // The rejection rules, each by its own pair (see the unit tests).
    cv::Mat black(40, 60, CV_8UC3, cv::Scalar::all(0));
    const cv::Mat white(8, 8, CV_8UC3, cv::Scalar::all(255));
    WriteImage(F("black.png"), black);
    white.copyTo(black(cv::Rect(0, 0, 8, 8)));
    WriteImage(F("corner.png"), black);
    WriteImage(F("white.png"), white);
    WriteImage(F("step.png"), (cv::Mat_<uchar>(1, 2) << 0, 1));
    WriteImage(F("risefall.png"), (cv::Mat_<uchar>(1, 3) << 0, 2, 0));
    WriteImage(F("large.png"), Noise(210, 330, CV_8UC3, 0, 256, 6));
    // Japanese characters and a blank in the folder and file names.
    jp_folder_ = F("画像 フォルダ");
    CreateDirectoryW(base::Widen(jp_folder_).c_str(), nullptr);
    WriteImage(jp_folder_ + "\\画面.bmp", desktop);
    WriteImage(jp_folder_ + "\\ボタン.png", button_);
    // Images that cannot be loaded or matched.
    testing_support::WriteFile(F("corrupt.png"), testing_support::PatternBytes(700));
    WriteImage(F("deep.png"), Noise(26, 64, CV_16UC3, 0, 65536, 7));
    testing_support::WriteFile(F("huge.bmp"), HugeBmp());
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }

  // A 24-bit BMP that claims 40000 by 25000 pixels (3 GB, more than a 32-bit
  // process can have) and holds a few bytes.
  static std::string HugeBmp() {
    std::string b(54 + 64, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 40000);
    put32(22, 25000);
    b[26] = 1;
    b[28] = 24;
    return b;
  }

  std::string F(const std::string& name) const { return dir_.File(name); }
  std::string Args(const std::string& templ, const std::string& image, const std::string& method,
                   const std::string& t) const {
    return Quote(templ) + " " + Quote(image) + " " + method + " " + t;
  }

  static constexpr int kX = 210;
  static constexpr int kY = 130;
  TempDir dir_;
  cv::Mat button_;
  std::string jp_folder_;
};

TEST_F(PixcheckFiles, ShowsPixseeksResultLineForTheSameArguments) {
  const struct {
    const char* what;
    std::string args;
    const char* range;  // how the range words begin
  } cases[] = {
      {"found, method 1", Args(F("button.png"), F("screen.png"), "1", "0"), "T が 20 以下なら見つかります"},
      {"found, method 2", Args(F("button.png"), F("screen.png"), "2", "0"), "T が 20 以下なら見つかります"},
      {"found, method 3", Args(F("button.png"), F("screen.png"), "3", "0"), "T に関係なく見つかります"},
      {"method abc acts as 2", Args(F("worn.png"), F("screen.png"), "abc", "$5"), "T が "},
      {"absent", Args(F("noise.png"), F("screen.png"), "1", "0"), "テンプレートはこの画面にないかもしれません"},
      {"T past the score", Args(F("button.png"), F("screen.png"), "2", "21"), "T が 20 以下なら見つかります（今の T = 21：見つかりません"},
      {"rule 1", Args(F("white.png"), F("corner.png"), "2", "0"), "どの T でも見つかりません：最良の位置が左上の角 (0,0)"},
      {"rule 2", Args(F("white.png"), F("black.png"), "1", "0"), "どの T でも見つかりません：どの位置の値も 1"},
      {"rule 3", Args(F("step.png"), F("risefall.png"), "3", "0"), "どの T でも見つかりません：MinValue が -0.9 以下"},
      {"failed load", Args(F("missing.png"), F("screen.png"), "1", "0"), "画像を読み込めません：テンプレート画像"},
      {"template larger", Args(F("large.png"), F("screen.png"), "1", "0"), "照合できません"},
      {"japanese paths", Args(jp_folder_ + "\\ボタン.png", jp_folder_ + "\\画面.bmp", "1", "0"), "T が 20 以下"},
  };
  std::vector<Viewer> viewers;
  for (const auto& c : cases) viewers.push_back(StartViewer(c.args));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    Viewer& v = viewers[i];
    ASSERT_TRUE(v.window) << c.what << ": no window of class " << kClass;
    const std::string line = PixseekLine(c.args);
    ASSERT_FALSE(line.empty()) << c.what;
    EXPECT_TRUE(v.Shows(line)) << c.what << ": Pixseek " << line << ", Pixcheck " << v.Text(ids::kResult);
    EXPECT_EQ(v.Text(ids::kRange).rfind(c.range, 0), 0u) << c.what << ": " << v.Text(ids::kRange);
  }
  for (auto& v : viewers) v.Close();
}

TEST_F(PixcheckFiles, ArgumentsFillTheFieldsAndTypedTMovesTheVerdict) {
  Viewer v = StartViewer(Args(F("button.png"), F("screen.png"), "1", "+20"));
  ASSERT_TRUE(v.window);
  EXPECT_EQ(v.Text(ids::kTemplatePath), F("button.png"));
  EXPECT_EQ(v.Text(ids::kImagePath), F("screen.png"));
  EXPECT_TRUE(v.Checked(ids::kRad1));
  EXPECT_FALSE(v.Checked(ids::kRad2));
  EXPECT_EQ(v.Text(ids::kThreshold), "20");
  ASSERT_TRUE(v.Shows("20,210,130,64,26,true"));
  EXPECT_EQ(v.Text(ids::kRange), "T が 20 以下なら見つかります（今の T = 20：見つかりました）");
  EXPECT_NE(v.Text(ids::kValues).find("スコア = 20　見つかりました"), std::string::npos) << v.Text(ids::kValues);
  SaveScreenshot(v.window, "pixcheck-found");

  // The arrow key in T steps it up by one, past the score: not found.
  SetForegroundWindow(v.window);
  ClickAt(v.Control(ids::kThreshold));
  PressKey(VK_UP);
  ASSERT_TRUE(v.Shows("20,210,130,64,26,false")) << v.Text(ids::kResult);
  EXPECT_EQ(v.Text(ids::kThreshold), "21");
  // What it means, and on a line of its own what to do: the T that finds it.
  EXPECT_EQ(FirstLine(v.Text(ids::kRange)), "T が 20 以下なら見つかります（今の T = 21：見つかりません）");
  EXPECT_NE(v.Text(ids::kRange).find("にすると最良の位置だけが見つかります"), std::string::npos) << v.Text(ids::kRange);
  SaveScreenshot(v.window, "pixcheck-not-found");
  // Typed: back to a T at which it is found.
  PressKey(VK_END);
  PressKey(VK_BACK);
  PressKey(VK_BACK);
  TypeText("-5");
  EXPECT_TRUE(v.Shows("20,210,130,64,26,true")) << v.Text(ids::kResult);

  // The heat map, over the search image.
  v.Click(ids::kHeatMap);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Checked(ids::kHeatMap); }, kPatience));
  v.Settled();
  SaveScreenshot(v.window, "pixcheck-heatmap");

  // The command for a macro, on the clipboard.
  v.Click(ids::kRad3);
  ASSERT_TRUE(v.Shows("0,210,130,64,26,true"));
  // The window says when it has filled the clipboard; only then is the
  // clipboard read (a busy machine may take long for the click).
  v.Click(ids::kCopy);
  const std::string command = imagefinder::viewer::PixseekCommand(PixseekBeside(v), F("button.png"), F("screen.png"), 3, -5);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kStatus) == "コマンドをコピーしました：" + command; }, kPatience))
      << v.Text(ids::kStatus);
  EXPECT_EQ(ClipboardText(), command);

  // The settings are kept as strings under the viewer's own key, and the
  // next start without arguments takes them up.
  v.Close();
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const auto& [name, expected] : std::vector<std::pair<const wchar_t*, std::string>>{
           {L"Method", "3"}, {L"Threshold", "-5"}, {L"HeatMap", "1"}, {L"Width", ""}}) {
    wchar_t buf[512];
    DWORD size = sizeof buf, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    if (!expected.empty()) {
      EXPECT_EQ(base::Narrow(buf), expected);
    }
  }
  RegCloseKey(key);
  Viewer again = StartViewer("");
  ASSERT_TRUE(again.window);
  EXPECT_TRUE(again.Checked(ids::kRad3));
  EXPECT_EQ(again.Text(ids::kThreshold), "-5");
  EXPECT_EQ(again.Text(ids::kResult), "");
  again.Close();
}

TEST_F(PixcheckFiles, FailedLoadsAreShownAndTheWindowKeepsWorking) {
  Viewer v = StartViewer(Args(F("corrupt.png"), F("screen.png"), "2", "0"));
  ASSERT_TRUE(v.window);
  const struct {
    const char* what;
    int field;
    std::string path;
    std::string range;
  } steps[] = {
      {"corrupt template", 0, "", "画像を読み込めません：テンプレート画像"},
      {"16-bit template", ids::kTemplatePath, F("deep.png"), "テンプレート画像「" + F("deep.png") + "」"},
      {"huge search image", ids::kImagePath, F("huge.bmp"), "画像を読み込めません：検索画像"},
      {"good template, huge image", ids::kTemplatePath, F("button.png"), "画像を読み込めません：検索画像"},
  };
  for (const auto& s : steps) {
    if (s.field) v.SetText(s.field, s.path);
    ASSERT_TRUE(v.Shows("-1,0,0,0,0,false")) << s.what;
    EXPECT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kRange).rfind(s.range, 0) == 0; }, kPatience))
        << s.what << ": " << v.Text(ids::kRange);
    EXPECT_EQ(v.Text(ids::kValues), "") << s.what;
    if (s.field == ids::kTemplatePath && s.path == F("deep.png")) SaveScreenshot(v.window, "pixcheck-failed-load");
  }
  // Still alive: a loadable image gives a result again.
  v.SetText(ids::kImagePath, F("screen.png"));
  EXPECT_TRUE(v.Shows("20,210,130,64,26,true")) << v.Text(ids::kResult);
  EXPECT_TRUE(v.process.Running());
  // A rejection, for the screenshots.
  v.SetText(ids::kTemplatePath, F("white.png"));
  v.SetText(ids::kImagePath, F("corner.png"));
  ASSERT_TRUE(v.Shows("-1,0,0,8,8,false")) << v.Text(ids::kResult);
  SaveScreenshot(v.window, "pixcheck-rule1");
  v.Close();
  EXPECT_EQ(v.process.Wait(kPatience), std::optional<DWORD>(0));
}

TEST_F(PixcheckFiles, TheNewestRequestWinsAndTheWindowAnswersMeanwhile) {
  // A search that takes a while: a large image and a large template.
  cv::Mat large = Noise(900, 1400, CV_8UC3, 90, 160, 11);
  const cv::Mat patch = Noise(60, 90, CV_8UC3, 0, 256, 12);
  patch.copyTo(large(cv::Rect(700, 500, 90, 60)));
  WriteImage(F("large-screen.bmp"), large);
  WriteImage(F("large-button.png"), patch);
  Viewer v = StartViewer(Args(F("large-button.png"), F("large-screen.bmp"), "2", "0"));
  ASSERT_TRUE(v.window);
  ASSERT_TRUE(v.Shows("20,700,500,90,60,true", kPatience));
  // T changes faster than the searches finish; the window takes each change
  // at once and ends with the last one.
  for (int t = 11; t <= 30; ++t) {
    v.SetText(ids::kThreshold, std::to_string(t));
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(SendMessageTimeoutW(v.window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored)) << t;
  }
  EXPECT_TRUE(v.Shows("20,700,500,90,60,false", kPatience));
  EXPECT_EQ(FirstLine(v.Text(ids::kRange)), "T が 20 以下なら見つかります（今の T = 30：見つかりません）");
  v.Close();
}

TEST_F(PixcheckFiles, CapturesTheScreenAtItsSize) {
  // The pointer away from the window: over the picture, the status line
  // would tell the placement under it instead of the capture's size.
  SetCursorPos(0, 0);
  Viewer v = StartViewer(Quote(F("button.png")));
  ASSERT_TRUE(v.window);
  EXPECT_EQ(v.Text(ids::kResult), "");
  EXPECT_FALSE(IsWindowEnabled(v.Control(ids::kSave)));
  v.Click(ids::kCapture);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kStatus).find("秒後に画面を取り込みます") != std::string::npos; }, kPatience));
  // It hides itself while the screen is copied, and comes back.
  EXPECT_TRUE(harness::WaitUntil([&] { return !IsWindowVisible(v.window); }, kPatience));
  ASSERT_TRUE(harness::WaitUntil([&] { return IsWindowVisible(v.window) != FALSE; }, kPatience));
  const std::string size =
      std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " × " + std::to_string(GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kStatus).find("画面キャプチャ " + size) != std::string::npos; }, kPatience))
      << v.Text(ids::kStatus);
  EXPECT_TRUE(IsWindowEnabled(v.Control(ids::kSave)));
  EXPECT_EQ(v.Text(ids::kImagePath), "");
  // A result of a search in the capture: the template's size is known.
  EXPECT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kResult).find(",64,26,") != std::string::npos; }, kPatience))
      << v.Text(ids::kResult);
  ASSERT_TRUE(v.Settled());
  const std::string capture_line = v.Text(ids::kResult);

  // Saved as a BMP through the save dialog, the capture becomes the search
  // image's file, and Pixseek gives the same line for it.
  const std::string saved = F("画面 キャプチャ.bmp");
  SaveAs(v, ids::kSave, saved);
  ASSERT_TRUE(harness::WaitUntil([&] { return v.Text(ids::kImagePath) == saved; }, kPatience)) << v.Text(ids::kImagePath);
  std::string bytes = testing_support::ReadFile(saved);
  ASSERT_FALSE(bytes.empty());
  const cv::Mat file = cv::imdecode(cv::Mat(1, static_cast<int>(bytes.size()), CV_8U, bytes.data()), cv::IMREAD_UNCHANGED);
  EXPECT_EQ(file.cols, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(file.rows, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_FALSE(IsWindowEnabled(v.Control(ids::kSave)));
  const std::string file_line = PixseekLine(Args(F("button.png"), saved, "1", "0"));
  EXPECT_EQ(file_line, capture_line);
  EXPECT_TRUE(v.Shows(file_line));
  v.Close();
}

}  // namespace
