// The match viewer speaks with one voice: for each kind of outcome (the
// template present and unique, near-twins, exact twins, absent, a
// look-alike, method 3 picking another place than methods 1 and 2), every
// text the window shows for it (the verdict's words, the status line over
// the best placement, the warning, the method table and method 3's note)
// holds what it must and none of what would contradict the others.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imagefinder/image_file.h"
#include "viewer/search.h"
#include "viewer/advice.h"
#include "viewer/input.h"
#include "viewer/words.h"
#include "tests/unit/viewer/scene_support.h"
#include "tests/unit/test_support.h"

using namespace imagefinder;
using namespace imagefinder::viewer;
using scene_support::Noise;
using scene_support::RealScreen;
using scene_support::WriteImage;
using testing_support::TempDir;

namespace {


bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The texts of one outcome, by where the window shows them.
enum Where { Headline, Status, Warning, Table, Note };
const char* const kWhere[] = {"headline", "status", "warning", "table", "note"};

struct Texts {
  std::string At[5];
  bool HeadlineRed = false;
};

Texts TextsOf(const SearchOutcome& o) {
  Texts t;
  t.At[Headline] = RangeText(o);
  t.HeadlineRed = RangeTextWarns(o);
  // The status line with the mouse over the best placement.
  t.At[Status] = HoverText(o, o.Match.Outputs.MatchX, o.Match.Outputs.MatchY);
  t.At[Warning] = AmbiguityWarning(o);
  t.At[Table] = MethodTableText(o, MethodChoice(o.Job.MethodNo));
  t.At[Note] = Method3Note(o);
  return t;
}

struct Rule {
  Where where;
  std::string words;
};

}  // namespace

TEST(OneVoice, EveryTextOfEachOutcomeAgrees) {
  TempDir dir;
  // Scenes drawn here: a patterned button, once alone and once beside an
  // exact copy of itself.
  const cv::Mat button = Noise(18, 30, CV_8UC3, 40, 220, 21);
  const cv::Mat field = Noise(120, 200, CV_8UC3, 200, 216, 22);
  cv::Mat alone = field.clone(), twins = field.clone();
  button.copyTo(alone(cv::Rect(60, 40, 30, 18)));
  button.copyTo(twins(cv::Rect(20, 20, 30, 18)));
  button.copyTo(twins(cv::Rect(120, 70, 30, 18)));
  WriteImage(dir.File("button.png"), button);
  WriteImage(dir.File("alone.png"), alone);
  WriteImage(dir.File("twins.png"), twins);
  // Screens of Wine's own dialogs (real_screens/README.md), and templates
  // cut from them.
  const cv::Mat drives = LoadImageFile(RealScreen("winecfg-drives"));
  const cv::Mat applications = LoadImageFile(RealScreen("winecfg-applications"));
  const cv::Mat regedit = LoadImageFile(RealScreen("regedit"));
  ASSERT_FALSE(drives.empty() || applications.empty() || regedit.empty());
  WriteImage(dir.File("ok.png"), drives(cv::Rect(194, 437, 89, 25)).clone());
  WriteImage(dir.File("add.png"), drives(cv::Rect(39, 228, 96, 24)).clone());
  WriteImage(dir.File("apply-part.png"), applications(cv::Rect(407, 441, 40, 20)).clone());
  WriteImage(dir.File("hkey.png"), regedit(cv::Rect(44, 108, 95, 16)).clone());

  const std::string proposes_t = "にすると最良の位置だけが見つかります";
  const struct {
    const char* name;
    std::string templ, image;
    std::vector<int> methods;
    int32_t t;
    std::vector<Rule> must, must_not;
    bool red;
  } outcomes[] = {
      // At a T that the plain field around it does not reach.
      {"present and unique",
       dir.File("button.png"),
       dir.File("alone.png"),
       {1, 2},
       15,
       {{Headline, "T が 20 以下なら見つかります（今の T = 15：見つかりました）"}, {Table, "【おすすめ】"},
        {Note, "ここでは同じ場所"}, {Status, "（1 位）"}},
       {{Headline, "ただし"}, {Headline, "ないかもしれません"}, {Warning, "注意"}, {Table, "おすすめの方式はありません"},
        {Status, "違うかもしれません"}},
       false},
      // winecfg's OK button beside the longer buttons of the same frame,
      // which score 16 and 19 but look little like it (48 %): they pass T,
      // which the headline says with the T that rejects them, but Pixseek
      // answers only the best and no small change makes them the OK
      // button: no red warning.
      {"near-twins: winecfg's OK button",
       dir.File("ok.png"),
       RealScreen("winecfg-applications"),
       {1, 2},
       0,
       {{Headline, "T が 20 以下なら見つかります（今の T = 0：見つかりました）"},
        {Headline, "ほかの位置 (246,351) も今の T の条件を満たしますが、テンプレートに似ていません"},
        {Headline, "にすると最良の位置だけが条件を満たします"}, {Table, "最良だけ見つかる T："}, {Table, "【おすすめ】"},
        {Status, "（1 位）"}},
       {{Headline, "ないかもしれません"}, {Warning, "注意"}, {Table, "おすすめの方式はありません"},
        {Status, "違うかもしれません"}},
       false},
      {"exact twins",
       dir.File("button.png"),
       dir.File("twins.png"),
       {1, 2, 3},
       0,
       {{Warning, "マクロが別の場所を見つけるおそれ"}, {Table, "おすすめの方式はありません：どの方式でも最良の位置だけが見つかる T がありません"}},
       {{Headline, "ないかもしれません"}, {Warning, proposes_t}, {Table, "【おすすめ】"}, {Note, "を使ってください"},
        {Warning, "を使ってください"}, {Headline, proposes_t}},
       true},
      {"absent: regedit's 「HKEY_USERS」 on winecfg",
       dir.File("hkey.png"),
       RealScreen("winecfg-applications"),
       {1, 2, 3},
       -100,
       {{Headline, "テンプレートはこの画面にないかもしれません"}, {Table, "テンプレートの映った画面で確かめてください"},
        {Status, "テンプレートとは違うかもしれません"}},
       {{Headline, "以下なら見つかります"}, {Headline, proposes_t}, {Warning, "注意"}, {Table, "最良だけ見つかる T：1"},
        {Table, "最良だけ見つかる T：2"}, {Table, "切り出し直してください"}, {Table, "【おすすめ】"}},
       true},
      {"look-alike: 「追加(D)...」 where only 「アプリケーションを追加(C)...」 stands",
       dir.File("add.png"),
       RealScreen("winecfg-applications"),
       {1, 2},
       0,
       {{Headline, "はテンプレートに似ていますが、同じではありません"}, {Headline, "比較の枠"},
        {Headline, "以上にするとここは見つからなくなります"}, {Headline, "違いの分かる部分まで含めて大きめに切り出し直してください"},
        {Table, "一部が違うため T では絞れません"}, {Table, "おすすめの方式はありません：方式 1・2 の最良の位置はテンプレートに似ていますが"},
        {Status, "テンプレートとは違うかもしれません"}},
       {{Headline, "以下なら見つかります"}, {Headline, proposes_t}, {Headline, "ないかもしれません"}, {Warning, "注意"},
        {Table, "最良だけ見つかる T：1"}, {Table, "【おすすめ】"}},
       true},
      {"method 3 picks another place than methods 1 and 2",
       dir.File("apply-part.png"),
       RealScreen("winecfg-applications"),
       {3},
       0,
       {{Headline, "方式 3 は別の場所"}, {Headline, "はテンプレートを (407,441) に見つけています"},
        {Headline, "に切り替えてください"}, {Table, "【おすすめ】"}, {Note, "ここでは違います"}, {Note, "を使ってください"}},
       {{Headline, "ないかもしれません"}, {Headline, "確かめてください"}, {Table, "ないかもしれません"}},
       true},
  };
  for (const auto& c : outcomes) {
    for (int method : c.methods) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      const SearchOutcome o = RunSearch({c.templ, c.image, nullptr, method, c.t});
      ASSERT_EQ(o.Match.Status, MatchStatus::Matched);
      const Texts t = TextsOf(o);
      auto all = [&] {
        std::string s;
        for (int w = 0; w < 5; ++w) s += std::string(kWhere[w]) + ": " + t.At[w] + "\n";
        return s;
      };
      for (const Rule& r : c.must) {
        // Method 3 has no T and no rank of its own in the table.
        if (method == 3 && (Contains(r.words, "T が ") || Contains(r.words, "最良だけ見つかる T") ||
                            Contains(r.words, "以上にすると") || r.words == proposes_t))
          continue;
        if (method == 3 && r.where == Headline && Contains(c.name, "twins")) continue;
        EXPECT_TRUE(Contains(t.At[r.where], r.words)) << kWhere[r.where] << " lacks 「" << r.words << "」\n" << all();
      }
      for (const Rule& r : c.must_not)
        EXPECT_FALSE(Contains(t.At[r.where], r.words)) << kWhere[r.where] << " has 「" << r.words << "」\n" << all();
      EXPECT_EQ(t.HeadlineRed, c.red) << all();
      // Everywhere: a count in brackets keeps its number and word together
      // (joined by U+2060, where Japanese text could wrap).
      for (int w = 0; w < 5; ++w) {
        EXPECT_FALSE(Contains(t.At[w], " 通り）")) << kWhere[w] << ": " << t.At[w];
        EXPECT_FALSE(std::regex_search(t.At[w], std::regex("[0-9]通り）"))) << kWhere[w] << ": " << t.At[w];
      }
      // A best placement in doubt is never offered a T that finds it, in
      // any text; nor is a method that has no T said to be narrowed by one.
      if (!JudgeBestPlacement(o).Convincing) {
        EXPECT_FALSE(Contains(t.At[Headline], "以下なら見つかります")) << all();
        EXPECT_FALSE(Contains(t.At[Warning], proposes_t)) << all();
        EXPECT_TRUE(t.HeadlineRed);
      }
      EXPECT_FALSE(Contains(t.At[Table], "と答えます・最良の位置が似ていないため T では")) << all();
    }
  }
}
