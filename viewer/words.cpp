#include "viewer/words.h"

#include <algorithm>
#include <cstdio>

#include <opencv2/core.hpp>

#include "imagefinder/finder_io.h"
#include "viewer/advice.h"
#include "viewer/input.h"

namespace imagefinder::viewer {
namespace {

constexpr char kCannotLoad[] = "画像を読み込めません";
constexpr char kTemplateName[] = "テンプレート画像";
constexpr char kImageName[] = "検索画像";

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// Why a file did not load, in a few words, and what to do about it.
std::string ReasonWords(LoadReason reason) {
  switch (reason) {
    case LoadReason::None: break;
    case LoadReason::Missing: return "ファイルがありません";
    case LoadReason::Unreadable: return "ファイルを開けません（使用中か、読む権限がありません）";
    case LoadReason::Unsupported: return "BMP・PNG・JPEG のどれでもありません";
    case LoadReason::SixteenBit: return "16 ビットの画像です";
    case LoadReason::Empty: return "0 バイトの空のファイルです";
    case LoadReason::Damaged: return "ファイルが壊れています";
    case LoadReason::TooLarge: return "大きすぎて読み込めません";
  }
  return {};
}

std::string ReasonAdvice(LoadReason reason) {
  switch (reason) {
    case LoadReason::None: break;
    case LoadReason::Missing: return "パスを確かめてください。";
    case LoadReason::Unreadable: return "使っているプログラムを閉じてから、もう一度選んでください。";
    case LoadReason::Unsupported: return "BMP・PNG・JPEG のどれかで保存し直してください。";
    case LoadReason::SixteenBit: return "8 ビット（24 ビットカラーか 8 ビットグレー）で保存し直してください。";
    case LoadReason::Empty:
    case LoadReason::Damaged: return "画像を保存し直してください。";
    case LoadReason::TooLarge: return "必要な部分だけを切り出した画像を使ってください。";
  }
  return {};
}

std::string Quoted(const std::string& path) { return "「" + path + "」"; }

// "(x,y)": no space, so that a wrapping label keeps it on one line.
std::string Position(int x, int y) {
  // Built piece by piece: GCC 12 sees a false overlap in "(" + std::string.
  std::string p(1, '(');
  p += std::to_string(x);
  p += ',';
  p += std::to_string(y);
  p += ')';
  return p;
}

std::string SizeWords(const cv::Size& size) {
  return std::to_string(size.width) + "×" + std::to_string(size.height);
}

// "「path」（why）" for a file that failed to load; empty for one that loaded
// or for a capture, which has no file.
std::string FileAndWhy(LoadReason reason, const std::string& path) {
  if (reason == LoadReason::None) return {};
  if (path.empty()) return "（ファイル名が空です）";
  return Quoted(path) + "（" + ReasonWords(reason) + "）";
}

bool Matchable(int depth) { return depth == CV_8U || depth == CV_32F; }

// One image of the pair as the texts name it: its role, its file (none for
// a capture) and, when loaded, its size, as in "検索画像「a.png」（800×600）".
std::string Named(const SearchOutcome& o, bool templ) {
  const bool capture = !templ && o.Job.Capture;
  const std::string& path = templ ? o.Job.TemplatePath : o.Job.ImagePath;
  const cv::Size size = templ ? o.TemplateSize : o.ImageSize;
  std::string text = templ ? kTemplateName : capture ? "取り込んだ画面" : kImageName;
  if (!capture && !path.empty()) text += Quoted(path);
  if (size.width > 0) text += "（" + SizeWords(size) + "）";
  return text;
}

// The two images on lines of their own, between what happened and what to
// do: "\r\nテンプレート画像「…」（w×h）\r\n検索画像「…」（w×h）\r\n".
std::string PairLines(const SearchOutcome& o) {
  return "\r\n" + Named(o, true) + "\r\n" + Named(o, false) + "\r\n";
}

// Why matching refused two loaded images, and what to do.
std::string RefusalText(const SearchOutcome& o) {
  const bool templ_bad = !Matchable(o.TemplateDepth);
  const bool image_bad = !Matchable(o.ImageDepth);
  if (templ_bad || image_bad) {
    const std::string who = templ_bad && image_bad ? Named(o, true) + "と" + Named(o, false)
                            : templ_bad            ? Named(o, true)
                                                   : Named(o, false);
    const int depth = templ_bad ? o.TemplateDepth : o.ImageDepth;
    if (depth == CV_16U)
      return who + "は読み込めましたが照合できません：" + ReasonWords(LoadReason::SixteenBit) + "。\r\n" +
             ReasonAdvice(LoadReason::SixteenBit);
    return who + "は読み込めましたが照合できません：この形式の画像は照合できません。\r\n" +
           ReasonAdvice(LoadReason::SixteenBit);
  }
  if (o.TemplateChannels != o.ImageChannels) {
    const bool templ_grey = o.TemplateChannels == 1;
    return std::string("照合できません：") + kTemplateName + "は" + (templ_grey ? "グレー" : "カラー") + "、" +
           (o.Job.Capture ? "取り込んだ画面" : kImageName) + "は" + (templ_grey ? "カラー" : "グレー") + "です。" +
           PairLines(o) + "両方をカラーで（または両方をグレーで）保存し直してください。";
  }
  if (o.TemplateDepth != o.ImageDepth)
    return std::string("照合できません：") + kTemplateName + "と" + kImageName + "の色の深さが違います。" + PairLines(o) +
           "両方を 8 ビットで保存し直してください。";
  return "照合できません：メモリが足りません。\r\n小さな検索画像を使うか、ほかのプログラムを閉じてください。";
}

}  // namespace

std::string MethodName(int choice) {
  switch (choice) {
    case 1: return "正規化二乗差";
    case 3: return "相関係数";
    default: return "正規化相互相関";
  }
}

std::string ValuesText(const SearchOutcome& o) {
  if (o.Failure != LoadFailure::None || o.Match.Status != MatchStatus::Matched) return {};
  return "MinValue = " + Number(o.Match.MinValue) + "　MaxValue = " + Number(o.Match.MaxValue) +
         "　スコア = " + std::to_string(o.Match.Score) + "　" +
         (o.Match.Outputs.Found ? "見つかりました" : "見つかりません");
}

namespace {

// "T = 20" or "T を 18～20": the T to set.
std::string SetT(int32_t from, int32_t to) {
  return from == to ? "T = " + std::to_string(to) : "T を " + std::to_string(from) + "～" + std::to_string(to);
}

// "18～20（3 通り）", "20（1 通り）" or "20 以下のすべて".
std::string RangeWords(const Separation& s) {
  if (!s.From) return std::to_string(s.To) + " 以下のすべて";
    // Word joiners (U+2060) inside the brackets: Japanese text may wrap
  // before any character, and the count would be torn from its word.
  const std::string to = std::to_string(s.To),
                    count = "（" + std::to_string(s.Width) + "\u2060通\u2060り）";
  if (*s.From == s.To) return to + count;
  return std::to_string(*s.From) + "～" + to + count;
}

std::string RegionWords(const BestJudgement& j) {
  return "（テンプレートの " + Position(j.Region.x, j.Region.y) + " から " + std::to_string(j.Region.width) + "×" +
         std::to_string(j.Region.height) + "、比較の枠）";
}

// What to do about a look-alike: never a T that finds it.
constexpr char kLookAlikeAdvice[] =
    "テンプレートの映った画面で確かめるか、違いの分かる部分まで含めて大きめに切り出し直してください。";

// The words for a verdict of rules 4 to 6 whose best placement is not
// convincing: what happened, and what to do, never a T that finds it.
std::string UnconvincingText(const SearchOutcome& o, const BestJudgement& j) {
  if (o.Match.Rule == 6) {
    // Method 3 alone may pick another place than the normalised methods,
    // which find the template: the template is there, the method is wrong.
    if (const int other = OtherMethodThatFindsIt(o)) {
      const BestJudgement k = JudgeBestPlacement(o, other);
      return "方式 3 は別の場所 " + Position(j.X, j.Y) + " を選んでいます：方式 " + std::to_string(other) +
             " はテンプレートを " + Position(k.X, k.Y) + " に見つけています（模様の一致 " +
             std::to_string(k.LikenessPercent) + " %）。\r\n方式 " + std::to_string(other) +
             (RecommendedMethod(o, 3) == other ? "（おすすめ）" : "") + " に切り替えてください。";
    }
  }
  std::string text;
  if (j.LookAlike()) {
    text = "最良の位置 " + Position(j.X, j.Y) + " はテンプレートに似ていますが、同じではありません：模様は " +
           std::to_string(j.LikenessPercent) + " % 一致しますが、一部が違います" + RegionWords(j) + "。\r\n";
  } else {
    text = "テンプレートはこの画面にないかもしれません：最良の位置 " + Position(j.X, j.Y) + " は模様が " +
           std::to_string(j.LikenessPercent) + " % しか一致しません。\r\n";
  }
  if (o.Match.Rule == 6)
    return text + "方式 3 はそれでも「見つかった」と答えます。テンプレートの映った画面で、方式 1 か 2 で確かめてください。";
  const std::string t = std::to_string(o.Job.ThresholdOffset);
  const std::string past = std::to_string(int64_t{o.Match.Score} + 1);
  if (j.LookAlike()) {
    if (o.Match.Outputs.Found)
      return text + "今の T = " + t + " ではここが「見つかった」ことになり、マクロは別のものをクリックします。T を " + past +
             " 以上にするとここは見つからなくなります。" + kLookAlikeAdvice;
    return text + "今の T = " + t + " で見つからないのは正しい答えかもしれません。" + kLookAlikeAdvice;
  }
  if (o.Match.Outputs.Found)
    return text + "今の T = " + t + " ではここが「見つかった」ことになります。テンプレートが映っているか確かめ、T は " +
           past + " 以上にしてください。";
  return text + "今の T = " + t + " で見つからないのは正しい答えかもしれません。テンプレートの映った画面で確かめてください。";
}

}  // namespace

std::string RangeText(const SearchOutcome& o) {
  const std::string templ = FileAndWhy(o.TemplateReason, o.Job.TemplatePath);
  const std::string image = FileAndWhy(o.ImageReason, o.Job.ImagePath);
  switch (o.Failure) {
    case LoadFailure::Template:
      return std::string(kCannotLoad) + "：" + kTemplateName + templ + "。\r\n" + ReasonAdvice(o.TemplateReason);
    case LoadFailure::Image:
      return std::string(kCannotLoad) + "：" + kImageName + image + "。\r\n" + ReasonAdvice(o.ImageReason);
    case LoadFailure::Both:
      return std::string(kCannotLoad) + "：" + kTemplateName + "と" + kImageName + "の両方です。\r\n" + kTemplateName +
             templ + "\r\n" + kImageName + image + "\r\n" + ReasonAdvice(o.TemplateReason) +
             (o.ImageReason == o.TemplateReason ? "" : ReasonAdvice(o.ImageReason));
    case LoadFailure::None: break;
  }
  switch (o.Match.Status) {
    case MatchStatus::TemplateLarger:
      return std::string("照合できません：") + kTemplateName + "が" + (o.Job.Capture ? "取り込んだ画面" : kImageName) +
             "より大きいです。" + PairLines(o) + "検索画像より小さいテンプレートを使うか、二つの画像を入れ替えてください。";
    case MatchStatus::Refused: return RefusalText(o);
    case MatchStatus::Matched: break;
  }
  const std::string never = "どの T でも見つかりません：";
  switch (o.Match.Rule) {
    case 1:
      return never + "最良の位置が左上の角 (0,0) で完全に一致すると、Pixseek は「見つからない」と答えます。\r\n"
                     "テンプレートを画面の別の部分から切り出すか、もっと大きな画像の中で検索してください。";
    case 2:
      return never + "どの位置の値も 1 で違いがないため、Pixseek は「見つからない」と答えます。\r\n"
                     "一色だけの画像でないか確かめ、模様のある部分をテンプレートにしてください。";
    case 3:
      return never + "MinValue が -0.9 以下で MaxValue がちょうど 1 のため、Pixseek は「見つからない」と答えます。\r\n"
                     "方式 1 か 2 を選ぶか、テンプレートを別の部分から切り出してください。";
    case 4:
    case 5: {
      const BestJudgement j = JudgeBestPlacement(o);
      if (!j.Convincing) return UnconvincingText(o, j);
      const std::string score = std::to_string(o.Match.Score);
      std::string text = "T が " + score + " 以下なら見つかります（今の T = " + std::to_string(o.Job.ThresholdOffset) +
                         "：" + (o.Match.Outputs.Found ? "見つかりました" : "見つかりません") + "）";
      if (o.Match.Outputs.Found) {
        // Found, but not alone: the warning below says where else.
        const AmbiguityVerdict a = Ambiguity(o);
        if (a.Rival && a.Rival->Found)
          return text + "\r\nただし今の T ではほかの位置 " + Position(a.Rival->X, a.Rival->Y) + " も見つかります（下の注意）。";
        return text;
      }
      // What to do: the T that find the best alone, when the advice knows.
      text += "\r\n最良の位置のスコア " + score + " が T に届きません。";
      const Separation s = SeparationOf(o, MethodChoice(o.Job.MethodNo));
      if (!o.Methods[MethodChoice(o.Job.MethodNo) - 1].Best || (s.Any && !s.From))
        return text + "T を " + score + " 以下にすると見つかります。";
      if (s.Any) return text + SetT(*s.From, s.To) + " にすると最良の位置だけが見つかります。";
      return text + "T を " + score + " 以下にすると見つかりますが、ほかの位置も同じく見つかります。";
    }
    case 6: {
      const BestJudgement j = JudgeBestPlacement(o);
      if (!j.Convincing) return UnconvincingText(o, j);
      return "T に関係なく見つかります（方式 3 にはしきい値がありません）";
    }
    default:
      return never + "スコアマップに数でない値があります。\r\n画像を 8 ビットの PNG か BMP で保存し直してください。";
  }
}

std::string ThresholdTextHint() {
  return "T には " + std::to_string(kMinThreshold) + " ～ " + std::to_string(kMaxThreshold) +
         " の整数を半角数字で入力してください（符号 + と - は使えます）。";
}

namespace {

std::string PlacementLine(const Placement& p) {
  return std::to_string(p.Rank) + " 位　(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")　値 " +
         Number(p.Value) + "　スコア " + std::to_string(p.Score) + "　" + (p.Found ? "見つかる" : "見つからない");
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

}  // namespace

std::string PlacementsText(const SearchOutcome& o) {
  std::vector<std::string> lines;
  for (const Placement& p : o.Placements) lines.push_back(PlacementLine(p));
  return JoinLines(lines);
}

std::string AmbiguityWarning(const SearchOutcome& o) {
  const AmbiguityVerdict a = Ambiguity(o);
  if (!a.Rival) return {};
  const Placement& best = o.Placements[0];
  const Placement& r = *a.Rival;
  std::string first = "注意：マクロが別の場所を見つけるおそれがあります。" + std::to_string(r.Rank) + " 位 (" +
                      std::to_string(r.X) + ", " + std::to_string(r.Y) + ") ";
  if (r.Found) {
    first += "も今の T = " + std::to_string(o.Job.ThresholdOffset) + " で見つかります";
  } else {
    first += "のスコア " + std::to_string(r.Score) + " は最良の " + std::to_string(best.Score) + " と " +
             std::to_string(int64_t{best.Score} - r.Score) + " 点しか違いません";
  }
  std::string second;
  if (MethodFromNumber(o.Job.MethodNo) == MatchMethod::CCoeff) {
    const int recommended = RecommendedMethod(o, 3);
    second = "方式 3 にはしきい値がないため、最良の位置だけに絞れません。" +
             (recommended != 0 ? "方式 " + std::to_string(recommended) + "（おすすめ）を使ってください"
                               : std::string("方式 1・2 でも絞れないため、テンプレートを見分けのつく部分に変えてください"));
  } else if (a.OnlyBestFrom) {
    second = SetT(*a.OnlyBestFrom, a.OnlyBestTo) + " にすると最良の位置だけが見つかります";
  } else {
    second = "最良の位置だけが見つかる T はありません（同じスコアの候補があります）。テンプレートを見分けのつく部分に変えてください";
  }
  return first + "\r\n" + second;
}

namespace {

// The indented line under a method's result line: its verdict at the job's
// T, the gap, and the T that find only the best.
std::string MethodDetail(const SearchOutcome& o, int choice) {
  const MethodAdvice& m = o.Methods[choice - 1];
  std::string line = "　　";
  if (!m.Best) return line + "照合できません";
  if (m.Rule < 4) return line + "どの T でも見つかりません";
  const BestJudgement j = JudgeBestPlacement(o, choice);
  const std::string percent = "（模様の一致 " + std::to_string(j.LikenessPercent) + " %）";
  const std::string unlike = j.LookAlike() ? "似ていますが一部が違います" + percent : "テンプレートに似ていません" + percent;
  // Method 3 has no T to narrow anything with.
  if (choice == 3) return line + "しきい値がなく、どの位置も「見つかった」と答えます" + (j.Convincing ? "" : "・最良の位置は" + unlike);
  line += std::string(m.Best->Found ? "見つかる" : "見つからない") + "（今の T = " +
          std::to_string(o.Job.ThresholdOffset) + "）";
  const Separation s = SeparationOf(o, choice);
  line += s.Gap ? "・2 位との差 " + std::to_string(*s.Gap) + " 点" : "・ほかの候補なし";
  if (!j.Convincing)
    return line + (j.LookAlike() ? "・最良の位置は一部が違うため T では絞れません" : "・最良の位置が似ていないため T では絞れません") + percent;
  return line + "・最良だけ見つかる T：" + (s.Any ? RangeWords(s) : "なし");
}

// Why the recommended method is recommended, or that none is.
std::string RecommendationLine(const SearchOutcome& o, int recommended) {
  if (recommended == 0) {
    // Why none: the best placements are no template (the verdict's words
    // say so and what to do), or they are, but a twin scores as high.
    const BestJudgement one = JudgeBestPlacement(o, 1), two = JudgeBestPlacement(o, 2);
    if (!one.Convincing && !two.Convincing) {
      if (one.LookAlike() || two.LookAlike())
        return std::string("おすすめの方式はありません：方式 1・2 の最良の位置はテンプレートに似ていますが、一部が違います。\r\n") +
               kLookAlikeAdvice;
      return "おすすめの方式はありません：方式 1・2 の最良の位置はテンプレートに似ていません。\r\n"
             "テンプレートの映った画面で確かめてください。";
    }
    return "おすすめの方式はありません：どの方式でも最良の位置だけが見つかる T がありません。\r\n"
           "テンプレートを見分けのつく部分から切り出し直してください。";
  }
  const Separation s = SeparationOf(o, recommended), other = SeparationOf(o, 3 - recommended);
  std::string line = "おすすめは方式 " + std::to_string(recommended) + " です：最良の位置だけが見つかる T が " +
                     (s.From ? std::to_string(s.Width) + " 通り" : std::string("下限なし"));
  if (other.Any && other.Width == s.Width) line += "で方式 " + std::to_string(3 - recommended) + " と同じ幅です。";
  else line += "と最も広く、描画が少し変わっても別の場所と取り違えにくいためです。";
  return line;
}

}  // namespace

std::string MethodTableText(const SearchOutcome& o, int selected_choice) {
  const bool detailed = o.Failure == LoadFailure::None && o.Match.Status == MatchStatus::Matched &&
                        (o.Methods[0].Best || o.Methods[1].Best || o.Methods[2].Best);
  const int recommended = detailed ? RecommendedMethod(o, selected_choice) : 0;
  std::vector<std::string> lines;
  for (int choice = 1; choice <= 3; ++choice) {
    lines.push_back(std::string(choice == selected_choice ? "●" : "○") + " 方式 " + std::to_string(choice) + "（" +
                    MethodName(choice) + "）" + (choice == recommended ? "【おすすめ】" : "") + "　" +
                    o.MethodLines[choice - 1]);
    if (detailed) lines.push_back(MethodDetail(o, choice));
  }
  if (detailed) lines.push_back(RecommendationLine(o, recommended));
  return JoinLines(lines);
}

std::string Method3Note(const SearchOutcome& o) {
  if (o.Failure != LoadFailure::None || o.Match.Status != MatchStatus::Matched) return {};
  std::string note = "方式 3 は T に関係なく常に「見つかった」と答え、値が正規化されていないため、"
                     "方式 1・2 と違う場所を指すことがあります。";
  auto at = [](const MatchOutputs& m) { return Position(m.MatchX, m.MatchY); };
  // A method placed the template when it reached a verdict: its result line
  // then carries the template's size.
  auto placed = [&](int i) { return o.MethodPlacements[i].TemplateWidth > 0; };
  const MatchOutputs& third = o.MethodPlacements[2];
  if (!placed(2) || (!placed(0) && !placed(1))) return note;
  std::string differ;
  for (int i : {0, 1}) {
    if (!placed(i)) continue;
    const MatchOutputs& m = o.MethodPlacements[i];
    if (m.MatchX == third.MatchX && m.MatchY == third.MatchY) continue;
    differ += "、方式 " + std::to_string(i + 1) + " は " + at(m);
  }
  if (differ.empty()) return note + "ここでは同じ場所 " + at(third) + " です。";
  note += "ここでは違います：方式 3 は " + at(third) + differ + "。";
  // What to do only while method 3 is selected, and only what helps.
  if (MethodChoice(o.Job.MethodNo) != 3) return note;
  const int recommended = RecommendedMethod(o, 3);
  if (recommended != 0) return note + "方式 " + std::to_string(recommended) + "（おすすめ）を使ってください。";
  if (const int other = OtherMethodThatFindsIt(o)) return note + "方式 " + std::to_string(other) + " を使ってください。";
  return note;
}

std::string LoadFailureText(LoadReason reason, const std::string& path) {
  if (reason == LoadReason::None) return {};
  if (path.empty()) return "画像を読み込めません：ファイル名が空です（ファイルを選んでください。）";
  return Quoted(path) + (reason == LoadReason::SixteenBit ? "は読み込めましたが照合できません：" : "を読み込めません：") +
         ReasonWords(reason) + "（" + ReasonAdvice(reason) + "）";
}

Legend HeatLegend(const SearchOutcome& o) {
  Legend l;
  l.LowerIsBetter = MethodFromNumber(o.Job.MethodNo) == MatchMethod::SqDiffNormed;
  if (o.Match.Status != MatchStatus::Matched) return l;
  // Worked out with the map on the worker thread; without it the extremes
  // are all there is.
  const HeatScale scale = o.Heat ? *o.Heat
                                 : HeatScale{l.LowerIsBetter ? o.Match.MaxValue : o.Match.MinValue,
                                             l.LowerIsBetter ? o.Match.MinValue : o.Match.MaxValue, false};
  l.Min = std::min(scale.Worse, scale.Better);
  l.Max = std::max(scale.Worse, scale.Better);
  l.FromPercentile = scale.FromPercentile;
  const std::string better = l.LowerIsBetter ? "（低いほど一致）" : "（高いほど一致）";
  l.Text = scale.FromPercentile
               ? "色：上位 " + std::to_string(100 - kHeatPercentile) + " % の境 " + Number(scale.Worse) + "（青）～最良 " +
                     Number(scale.Better) + "（赤）、それより悪い値はすべて青" + better
               : "色：最悪 " + Number(scale.Worse) + "（青）～最良 " + Number(scale.Better) + "（赤）" + better;
  return l;
}

std::string HoverText(const SearchOutcome& o, int x, int y) {
  const std::optional<Placement> p = PlacementAt(o, x, y);
  if (!p) return {};
  std::string text = "(" + std::to_string(p->X) + ", " + std::to_string(p->Y) + ")　値 " + Number(p->Value) +
                     "　スコア " + std::to_string(p->Score) + "　" + (p->Found ? "見つかる" : "見つからない");
  if (p->Rank == 1 && !JudgeBestPlacement(o).Convincing) return text + "（1 位・テンプレートとは違うかもしれません）";
  if (p->Rank > 0) text += "（" + std::to_string(p->Rank) + " 位）";
  return text;
}

}  // namespace imagefinder::viewer
