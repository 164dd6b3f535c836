#pragma once
// Every text the match viewer shows, in Japanese (UTF-8): the words of its
// advice (words.cpp), its window's labels, buttons, dialogs and status
// lines (win32/), in one place. A text with "{0}", "{1}", … takes the
// values that Fill puts there; several lines are joined by "\r\n".

#include <initializer_list>
#include <string>
#include <string_view>

namespace imagefinder::viewer::texts {

// The text with each "{n}" (n from 0 to 9) replaced by the n-th value.
inline std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size() + 32);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}') {
      const size_t n = static_cast<size_t>(text[i + 1] - '0');
      if (n < values.size()) out += *(values.begin() + n);
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// --- The images and why they did not load -----------------------------------

inline constexpr char kTemplateName[] = "テンプレート画像";
inline constexpr char kImageName[] = "検索画像";
inline constexpr char kCaptureName[] = "取り込んだ画面";
inline constexpr char kCannotLoad[] = "画像を読み込めません";
inline constexpr char kQuoted[] = "「{0}」";
inline constexpr char kEmptyFileName[] = "（ファイル名が空です）";

inline constexpr char kMissing[] = "ファイルがありません";
inline constexpr char kUnreadable[] = "ファイルを開けません（使用中か、読む権限がありません）";
inline constexpr char kUnsupported[] = "BMP・PNG・JPEG のどれでもありません";
inline constexpr char kSixteenBit[] = "16 ビットの画像です";
inline constexpr char kEmptyFile[] = "0 バイトの空のファイルです";
inline constexpr char kDamaged[] = "ファイルが壊れています";
inline constexpr char kTooLarge[] = "大きすぎて読み込めません";

inline constexpr char kMissingAdvice[] = "パスを確かめてください。";
inline constexpr char kUnreadableAdvice[] = "使っているプログラムを閉じてから、もう一度選んでください。";
inline constexpr char kUnsupportedAdvice[] = "BMP・PNG・JPEG のどれかで保存し直してください。";
inline constexpr char kSixteenBitAdvice[] = "8 ビット（24 ビットカラーか 8 ビットグレー）で保存し直してください。";
inline constexpr char kSaveAgainAdvice[] = "画像を保存し直してください。";
inline constexpr char kTooLargeAdvice[] = "必要な部分だけを切り出した画像を使ってください。";

inline constexpr char kLoadFailure[] = "{0}を読み込めません：{1}（{2}）";
inline constexpr char kReadNotMatched[] = "{0}は読み込めましたが照合できません：{1}（{2}）";
inline constexpr char kLoadFailureNoName[] = "画像を読み込めません：ファイル名が空です（ファイルを選んでください。）";

// --- Why two loaded images cannot be matched -----------------------------------

inline constexpr char kCannotMatch[] = "照合できません：";
inline constexpr char kAnd[] = "と";
inline constexpr char kGrey[] = "グレー";
inline constexpr char kColour[] = "カラー";
inline constexpr char kSixteenBitRefused[] = "{0}は読み込めましたが照合できません：{1}。\r\n{2}";
inline constexpr char kFormatRefused[] = "{0}は読み込めましたが照合できません：この形式の画像は照合できません。\r\n{1}";
inline constexpr char kChannelsDiffer[] = "照合できません：{0}は{1}、{2}は{3}です。{4}両方をカラーで（または両方をグレーで）保存し直してください。";
inline constexpr char kDepthsDiffer[] = "照合できません：{0}と{1}の色の深さが違います。{2}両方を 8 ビットで保存し直してください。";
inline constexpr char kNoMemory[] = "照合できません：メモリが足りません。\r\n小さな検索画像を使うか、ほかのプログラムを閉じてください。";
inline constexpr char kTemplateLarger[] = "照合できません：{0}が{1}より大きいです。{2}検索画像より小さいテンプレートを使うか、二つの画像を入れ替えてください。";
inline constexpr char kBothFailed[] = "画像を読み込めません：{0}と{1}の両方です。\r\n";

// --- Methods and the verdict ------------------------------------------------------

inline constexpr char kMethod1Name[] = "正規化二乗差";
inline constexpr char kMethod2Name[] = "正規化相互相関";
inline constexpr char kMethod3Name[] = "相関係数";
inline constexpr char kFound[] = "見つかりました";
inline constexpr char kNotFound[] = "見つかりません";
inline constexpr char kValues[] = "スコアマップの最小値 MinValue = {0}　最大値 MaxValue = {1}　スコア = {2}　{3}";

inline constexpr char kNever[] = "どの T でも見つかりません：";
inline constexpr char kRule1[] =
    "最良の位置が左上の角 (0,0) で完全に一致すると、Pixseek は「見つからない」と答えます。\r\n"
    "テンプレートを画面の別の部分から切り出すか、もっと大きな画像の中で検索してください。";
inline constexpr char kRule2[] =
    "どの位置の値も 1 で違いがないため、Pixseek は「見つからない」と答えます。\r\n"
    "一色だけの画像でないか確かめ、模様のある部分をテンプレートにしてください。";
inline constexpr char kRule3[] =
    "MinValue が -0.9 以下で MaxValue がちょうど 1 のため、Pixseek は「見つからない」と答えます。\r\n"
    "方式 1 か 2 を選ぶか、テンプレートを別の部分から切り出してください。";
inline constexpr char kNotANumber[] = "スコアマップに数でない値があります。\r\n画像を 8 ビットの PNG か BMP で保存し直してください。";

inline constexpr char kFoundUpTo[] = "T が {0} 以下なら見つかります（今の T = {1}：{2}）";
inline constexpr char kAlsoFoundThere[] = "\r\nただし今の T ではほかの位置 {0} も見つかります（下の注意）。";
inline constexpr char kScoreShort[] = "\r\n最良の位置のスコア {0} が T に届きません。";
inline constexpr char kFoundAtOrBelow[] = "T を {0} 以下にすると見つかります。";
inline constexpr char kOnlyBestWith[] = "{0} にすると最良の位置だけが見つかります{1}。";
inline constexpr char kFoundButOthersToo[] = "T を {0} 以下にすると見つかりますが、ほかの位置も同じく見つかります。";
inline constexpr char kMethod3Always[] = "T に関係なく見つかります（方式 3 にはしきい値がありません）";
// One T with a margin from a range: its lower end lies just above another
// place's score, which a small change of the screen can reach.
inline constexpr char kMarginWhy[] = "（{0}～{1} の中ほど：下限はほかの位置のスコアのすぐ上で、画面が少し変わると届くため）";
inline constexpr char kOneT[] = "T = {0}";

// --- A best placement that is not convincing ------------------------------------

inline constexpr char kMethod3ElsewhereSwitch[] =
    "方式 3 は別の場所 {0} を選んでいます：方式 {1} はテンプレートを {2} に見つけています（模様の一致 {3} %）。\r\n"
    "方式 {1}{4}に切り替えてください。";
inline constexpr char kRecommendedMark[] = "（おすすめ）";
inline constexpr char kNotRecommendedMark[] = " ";
inline constexpr char kLookAlike[] = "最良の位置 {0} はテンプレートに似ていますが、同じではありません：模様は {1} % 一致しますが、一部が違います{2}。\r\n";
inline constexpr char kRegion[] = "（テンプレートの {0} から {1}×{2}、比較の枠）";
inline constexpr char kAlikeButWide[] = "最良の位置 {0} はテンプレートと同じものではないかもしれません：模様は {1} % 一致しますが、テンプレートの広い範囲で違います。\r\n";
inline constexpr char kMaybeAbsent[] = "テンプレートはこの画面にないかもしれません：最良の位置 {0} は模様が {1} % しか一致しません。\r\n";
inline constexpr char kMethod3StillFound[] =
    "方式 3 はそれでも「見つかった」と答えます。テンプレートの映った画面で、方式 1 か 2 で確かめてください。";
inline constexpr char kLookAlikeAdvice[] =
    "テンプレートの映った画面で確かめるか、違いの分かる部分まで含めて大きめに切り出し直してください。";
inline constexpr char kLookAlikeFound[] =
    "今の T = {0} ではここが「見つかった」ことになり、マクロは別のものをクリックします。T を {1} 以上にするとここは見つからなくなります。";
inline constexpr char kRightlyNotFound[] = "今の T = {0} で見つからないのは正しい答えかもしれません。";
inline constexpr char kAbsentFound[] =
    "今の T = {0} ではここが「見つかった」ことになります。テンプレートが映っているか確かめ、T は {1} 以上にしてください。";
inline constexpr char kCheckOnAScreenWithIt[] = "テンプレートの映った画面で確かめてください。";

// --- T as typed -------------------------------------------------------------------

inline constexpr char kThresholdHint[] = "T には {0} ～ {1} の整数を半角数字で入力してください（符号 + と - は使えます）。";

// --- Placements and the warning -------------------------------------------------

inline constexpr char kFoundShort[] = "見つかる";
inline constexpr char kNotFoundShort[] = "見つからない";
inline constexpr char kPlacementLine[] = "{0} 位　({1}, {2})　マップの値 {3}　スコア {4}　{5}";
inline constexpr char kWarningHead[] = "注意：マクロが別の場所を見つけるおそれがあります。{0} 位 ({1}, {2}) ";
inline constexpr char kWarningAlsoFound[] = "も今の T = {0} で見つかります（Pixseek が答えるのは最良の位置だけですが、画面が少し変わるとマクロがそこをクリックするおそれがあります）";
inline constexpr char kWarningClose[] = "のスコア {0} は最良の {1} と {2} 点しか違いません";
inline constexpr char kWarningMethod3[] = "方式 3 にはしきい値がないため、最良の位置だけに絞れません。";
inline constexpr char kUseRecommended[] = "方式 {0}（おすすめ）を使ってください";
inline constexpr char kNoMethodNarrows[] = "方式 1・2 でも絞れないため、テンプレートを見分けのつく部分に変えてください";
inline constexpr char kOnlyBestWithShort[] = "{0} にすると最良の位置だけが見つかります{1}";
inline constexpr char kPassing[] =
    "\r\nほかの位置 {0} も今の T の条件を満たしますが、テンプレートに似ていません（模様の一致 {1} %）。Pixseek が答えるのは最良の位置だけです。";
inline constexpr char kPassingCure[] = "{0} にすると最良の位置だけが条件を満たします。";
inline constexpr char kNoTNarrows[] =
    "最良の位置だけが見つかる T はありません（同じスコアの候補があります）。テンプレートを見分けのつく部分に変えてください";

// --- The method table -------------------------------------------------------------

inline constexpr char kMethodLine[] = "{0} 方式 {1}（{2}）{3}　{4}";
inline constexpr char kSelected[] = "●";
inline constexpr char kNotSelected[] = "○";
inline constexpr char kRecommendedTag[] = "【おすすめ】";
inline constexpr char kDetailIndent[] = "　　";
inline constexpr char kDetailNoMatch[] = "照合できません";
inline constexpr char kDetailNever[] = "どの T でも見つかりません";
inline constexpr char kLikeness[] = "（模様の一致 {0} %）";
inline constexpr char kDetailLookAlike[] = "似ていますが一部が違います";
inline constexpr char kDetailUnlike[] = "テンプレートに似ていません";
inline constexpr char kDetailMethod3[] = "しきい値がなく、どの位置も「見つかった」と答えます";
inline constexpr char kDetailMethod3Best[] = "・最良の位置は";
inline constexpr char kDetailAtT[] = "{0}（今の T = {1}）";
inline constexpr char kDetailGap[] = "・2 位との差 {0} 点";
inline constexpr char kDetailNoRunnerUp[] = "・ほかの候補なし";
inline constexpr char kDetailLookAlikeNoT[] = "・最良の位置は一部が違うため T では絞れません";
inline constexpr char kDetailUnlikeNoT[] = "・最良の位置が似ていないため T では絞れません";
inline constexpr char kDetailAlikeButWide[] = "似ていますが広い範囲で違います";
inline constexpr char kDetailWideNoT[] = "・最良の位置は広い範囲で違うため T では絞れません";
inline constexpr char kDetailOnlyBest[] = "・最良だけ見つかる T：{0}";
inline constexpr char kNone[] = "なし";
inline constexpr char kRangeAll[] = "{0} 以下のすべて";
// Word joiners (U+2060) inside the brackets: Japanese text may wrap
// before any character, and the count would be torn from its word.
inline constexpr char kRangeCount[] = "（{0}\u2060通\u2060り）";
inline constexpr char kNoneRecommendedLookAlike[] =
    "おすすめの方式はありません：方式 1・2 の最良の位置はテンプレートに似ていますが、一部が違います。\r\n";
inline constexpr char kNoneRecommendedWide[] =
    "おすすめの方式はありません：方式 1・2 の最良の位置はテンプレートに似ていますが、広い範囲で違います。\r\n";
inline constexpr char kNoneRecommendedUnlike[] =
    "おすすめの方式はありません：方式 1・2 の最良の位置はテンプレートに似ていません。\r\n";
inline constexpr char kNoneRecommendedTwins[] =
    "おすすめの方式はありません：どの方式でも最良の位置だけが見つかる T がありません。\r\n"
    "テンプレートを見分けのつく部分から切り出し直してください。";
inline constexpr char kRecommendation[] = "おすすめは方式 {0} です：最良の位置だけが見つかる T が {1} 通り";
inline constexpr char kRecommendationUnbounded[] = "おすすめは方式 {0} です：最良の位置だけが見つかる T に下限がなく（{1} 以下のすべて）";
inline constexpr char kSameWidth[] = "で方式 {0} と同じ幅です。";
inline constexpr char kSameWidthUnbounded[] = "、方式 {0} と同じです。";
inline constexpr char kWidest[] = "と最も広く、描画が少し変わっても別の場所と取り違えにくいためです。";
inline constexpr char kWidestUnbounded[] = "、描画が少し変わっても別の場所と取り違えにくいためです。";

// --- Method 3's note --------------------------------------------------------------

inline constexpr char kMethod3Note[] =
    "方式 3 は T に関係なく常に「見つかった」と答え、値が正規化されていないため、方式 1・2 と違う場所を指すことがあります。";
inline constexpr char kMethod3Same[] = "ここでは同じ場所 {0} です。";
inline constexpr char kMethod3Differs[] = "ここでは違います：方式 3 は {0}{1}。";
inline constexpr char kMethod3OtherAt[] = "、方式 {0} は {1}";
inline constexpr char kUseRecommendedNote[] = "方式 {0}（おすすめ）を使ってください。";
inline constexpr char kUseMethodNote[] = "方式 {0} を使ってください。";

// --- The heat map and the pointer ---------------------------------------------------

inline constexpr char kLowerIsBetter[] = "（低いほど一致）";
inline constexpr char kHigherIsBetter[] = "（高いほど一致）";
inline constexpr char kLegendPercentile[] = "色：上位 {0} % の境 {1}（青）～最良 {2}（赤）、それより悪い値はすべて青{3}";
inline constexpr char kLegendExtremes[] = "色：最悪 {0}（青）～最良 {1}（赤）{2}";
inline constexpr char kLegendLeftPercentile[] = "左端は上位 {0} % の境（それより悪い位置も青）";
inline constexpr char kLegendLeftWorst[] = "左端は最も悪い値";
// Between the legend's two sentences where they share a line.
inline constexpr char kLegendJoin[] = "、";
inline constexpr char kLegendRightLower[] = "右ほどよく一致（値が低いほど一致）";
inline constexpr char kLegendRightHigher[] = "右ほどよく一致（値が高いほど一致）";
inline constexpr char kHover[] = "({0}, {1})　マップの値 {2}　スコア {3}　{4}";
inline constexpr char kHoverBestInDoubt[] = "（1 位・テンプレートとは違うかもしれません）";
inline constexpr char kHoverRank[] = "（{0} 位）";

// --- A template cut at another display scaling ---------------------------------------

inline constexpr char kScalingHeadline[] =
    "テンプレートは別の表示スケール（拡大率）で切り出されたようです：この画面では {0}×{1}（約 {2} %）の大きさで {3} に見つかります（模様の一致 {4} %）。\r\n";
inline constexpr char kScalingAdvice[] =
    "この画面で切り出し直すか（検索画像の上で範囲をドラッグ）、[拡大縮小して保存]で大きさを合わせたテンプレートを保存してください（近似です：保存したものをここで確かめてください）。"
    "または、テンプレートを切り出したときの表示スケールでマクロを実行してください。";

inline constexpr char kScalingPending[] = "\r\n（別の表示スケールで切り出されたテンプレートかどうかを調べています…）";

// --- A cut template and its enlargement ---------------------------------------------------

inline constexpr char kProposal[] =
    "提案：範囲を {0} から {1}×{2} に広げると（点線の枠）、この位置だけが見つかります（T = {3} なら確実：{4}～{5} の {6} 通り）。[提案の範囲にする]で切り出し直せます。";
inline constexpr char kProposalWidest[] =
    "提案：範囲を {0} から {1}×{2} に広げると（点線の枠）、最良の位置だけが見つかる T が {3} 通り（{4}～{5}）に広がります。面積 4 倍までではこれが最も広く、10 通りには届きません。[提案の範囲にする]で切り出し直せます。";
inline constexpr char kProposalIdentical[] =
    "広げても見分けられません：面積 4 倍までの範囲で、ほかの位置の周りも同じ模様です。見分けのつくもの（ラベルや隣のボタン）まで含めて切り出し直してください。";
inline constexpr char kProposalNoBetter[] =
    "面積 4 倍まで広げても、最良の位置だけが見つかる T は広がりません。見分けのつくもの（ラベルや隣のボタン）まで含めて切り出し直してください。";
inline constexpr char kProposalPending[] = "広げれば見分けられるかを調べています…";
inline constexpr char kCutNote[] = "切り出したテンプレート {0}×{1}（検索画像の {2} から）：ここで判定しています。[テンプレートを保存]でファイルにするとマクロで使えます。";

// --- The displays to capture --------------------------------------------------------

inline constexpr char kDisplayName[] = "ディスプレイ {0}{1} {2} × {3}";
inline constexpr char kPrimaryDisplay[] = "（メイン）";

// --- The window -------------------------------------------------------------------------

inline constexpr char kCaption[] = "Pixcheck 画像検索の確認";
inline constexpr char kFontName[] = "ＭＳ Ｐゴシック";
inline constexpr char kTemplateLabel[] = "テンプレート画像(&E)：";
inline constexpr char kImageLabel[] = "検索画像(&I)：";
inline constexpr char kCaptureButton[] = "画面を取り込む(&S)";
inline constexpr char kSaveButton[] = "保存(&V)…";
inline constexpr char kMethodLabel[] = "方式：";
inline constexpr char kMethodRadio[] = "{0} {1}(&{0})";
inline constexpr char kThresholdLabel[] = "T(&T)：";
inline constexpr char kCopyButton[] = "コマンドをコピー(&C)";
inline constexpr char kResultLabel[] = "結果(&R)：";
inline constexpr char kZoomInButton[] = "＋";
inline constexpr char kZoomOutButton[] = "－";
inline constexpr char kZoomFitButton[] = "全体(&F)";
inline constexpr char kHeatMapCheck[] = "スコアマップを表示(&M)";
inline constexpr char kMatchLabel[] = "テンプレートと一致した部分：";
inline constexpr char kPlacementsLabel[] = "候補（よく一致する順）(&P)：";
inline constexpr char kMethodsLabel[] = "3 つの方式の結果(&O)：";
inline constexpr char kBrowseTip[] = "開く";
inline constexpr char kUnexpectedError[] = "予期しないエラーが発生しました";

// --- The about box -----------------------------------------------------------------------

// The window menu's item, and the box it opens: the version and licence,
// then the third-party notices that a Pixseek.exe carries.
inline constexpr char kAboutItem[] = "バージョン情報(&A)...";
inline constexpr char kAboutTitle[] = "Pixcheck のバージョン情報";
inline constexpr char kAboutProduct[] = "{0} 画像検索の確認ツール Pixcheck　バージョン {1}\r\n{2}。{3} で提供されます。";
inline constexpr char kAboutNoticesOf[] =
    "次の Pixseek.exe が内蔵する、リンクされたライブラリの著作権表示とライセンス（Pixseek.exe をコピーした"
    "フォルダにも、これが一緒に届きます）:\r\n{0}";
inline constexpr char kAboutNoNotices[] = "（このファイルには著作権表示が入っていないか、読み込めません）";
inline constexpr char kAboutOtherPixseek[] = "別の Pixseek.exe(&P)...";
inline constexpr char kAboutPixseekFilter[] = "Pixseek.exe";
inline constexpr char kImageFiles[] = "画像ファイル (*.bmp;*.png;*.jpg;*.jpeg)";
inline constexpr char kBitmapFiles[] = "ビットマップ (*.bmp)";
inline constexpr char kPngFiles[] = "PNG (*.png)";
inline constexpr char kJpegFiles[] = "JPEG (*.jpg;*.jpeg)";
inline constexpr char kAllFiles[] = "すべてのファイル (*.*)";
inline constexpr char kCaptureNotSaved[] =
    "取り込んだ画面はまだ保存されていません。[保存]で BMP ファイルにしてから、コマンドをコピーしてください。";
inline constexpr char kCutNotSaved[] =
    "切り出したテンプレートはまだ保存されていません。[テンプレートを保存]でファイルにしてから、コマンドをコピーしてください。";
inline constexpr char kClipboardFailed[] = "クリップボードに書き込めません";
inline constexpr char kCommandCopied[] = "コマンドをコピーしました：{0}";
inline constexpr char kChooseImages[] = "テンプレート画像と検索画像を指定してください（ファイルをドロップしても指定できます）";
inline constexpr char kOrCutOne[] = "\r\nテンプレートは、検索画像の上で [範囲を切り出す] を押してドラッグしても作れます。";
inline constexpr char kCountdown[] = "{0} 秒後に画面を取り込みます（このウィンドウは取り込みの間隠れます）";
inline constexpr char kSearching[] = "検索中…";
inline constexpr char kSearchingPrevious[] = "検索中…（表示は前回の検索の結果です）";
// The verdict is shown; the cures (the scaling sweep, the enlargement of a
// cut) are still being worked out.
inline constexpr char kDiagnosing[] = "改善策を調べています…（判定は表示のとおりです）";
inline constexpr char kUnsavedCapture[] = "画面キャプチャ {0}（未保存：[保存]で BMP ファイルにするとマクロで使えます）";
inline constexpr char kCaptureFailed[] = "画面を取り込めません";
inline constexpr char kCaptureCue[] = "画面キャプチャ（未保存）";
inline constexpr char kCaptureFileName[] = "画面キャプチャ.bmp";
inline constexpr char kNoBmp[] = "画像を BMP にできません";
inline constexpr char kPreviousVeil[] = "前回の検索の結果です（検索中）";
inline constexpr char kMatchedCaption[] = "一致した部分";
inline constexpr char kTemplateCaption[] = "テンプレート";
inline constexpr char kZoomFitting[] = "全体 {0}%";
inline constexpr char kZoomScaled[] = "倍率 {0}%";
inline constexpr char kCutModeButton[] = "範囲を切り出す(&X)";
inline constexpr char kSaveTemplateButton[] = "テンプレートを保存(&A)…";
inline constexpr char kTakeProposalButton[] = "提案の範囲にする(&G)";
inline constexpr char kSaveScaledButton[] = "拡大縮小して保存(&Z)…";
inline constexpr char kCutCue[] = "切り出したテンプレート（未保存）";
inline constexpr char kTemplateFileName[] = "テンプレート.bmp";
inline constexpr char kScaledFileName[] = "テンプレート_{0}%.bmp";
inline constexpr char kNoImage[] = "画像をこの形式にできません";
inline constexpr char kCutting[] = "範囲 {0}×{1}（{2} から）：ボタンを離すとテンプレートになります";
inline constexpr char kCutModeHint[] = "検索画像の上でドラッグして範囲を切り出します（矢印キーで 1 ピクセル動かし、Shift+矢印キーで大きさを変えます）";

// The line for the caller where no window can be created (no display): the
// system's reason, when it gives one, fills {0}.
inline constexpr char kNoWindowLine[] =
    "Pixcheck: エラー: ウィンドウを作成できません。{0}Pixcheck は画面（ディスプレイ）のある所で起動して下さい。";
// The line of an error that no box could show.
inline constexpr char kErrorLine[] = "Pixcheck: エラー: {0}";

}  // namespace imagefinder::viewer::texts
