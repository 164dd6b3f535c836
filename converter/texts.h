#pragma once
// The converter's texts that a person reads: the titles, warnings and lines
// of the portable core, read by the core, the Windows side and the tests
// alike. The wizard's titles and warnings are fixed and stand exactly as
// they are; where a person needs more (which file, why, what to do), a text
// of ours follows them. Texts that name a file are split into the parts
// before and after its path.

#include <string_view>

namespace converter {

// --- The step machine and the run (conversion_run.h). ---

inline constexpr std::string_view kTitleStep0 = "Clickweaver設定ファイルの選択";
inline constexpr std::string_view kTitleStep1 = "作成する実行ファイルの設定";
inline constexpr std::string_view kTitleStep2 = "作成する実行ファイルの名前";
inline constexpr std::string_view kTitleStep3 = "作成完了！";
inline constexpr std::string_view kFormatWarning =
    "指定されたファイルは、形式が違います。もう一度\r\nファイルの指定をやり直して下さい。";
inline constexpr std::string_view kBuildFailedWarning = "\r\n実行ファイルの作成に失敗しました。";
// Warnings that name a file: the parts before and after the path.
inline constexpr std::string_view kBadStubWarningBefore = "プレイヤーファイル ";
inline constexpr std::string_view kBadStubWarningAfter =
    " を復号しても実行ファイルになりません。\r\nキーフレーズ（Cwvpack.ini）か、プレイヤーファイルが間違っています。";
// The unattended run names the stub it did not find; the wizard keeps
// kBuildFailedWarning.
inline constexpr std::string_view kMissingStubWarningAfter = " がありません。\r\n実行ファイルの作成に失敗しました。";
inline constexpr std::string_view kDamagedStubWarningAfter =
    " は壊れています（復号した実行ファイルのチェックサムが合いません）。\r\nプレイヤーファイルを入れ直して下さい。";
// The warnings about the executable to write begin alike.
inline constexpr std::string_view kOutputWarningBefore = "作成する実行ファイル ";
inline constexpr std::string_view kOutputIsSettingsWarningAfter =
    " は、設定ファイルと同じファイルです。\r\n設定ファイルを上書きしないよう、別の名前にして下さい。";
inline constexpr std::string_view kOutputIsTemporaryWarningAfter =
    " は、変換に使う一時ファイルです。\r\n別の名前か、別のフォルダにして下さい。";
inline constexpr std::string_view kOutputIsOwnFileWarningAfter =
    " は、変換プログラム（Cwvpack）自身のファイルです。\r\n上書きしないよう、別の名前か、別のフォルダにして下さい。";
inline constexpr std::string_view kTooLargeOutputWarningAfter = " は 2 GB 以上になるため、作成できません。";
inline constexpr std::string_view kReadOnlyOutputWarningAfter =
    " は読み取り専用のため、上書きできません。\r\n読み取り専用を外すか、別の名前にして下さい。";
// The line of an unattended run that ends at once because another process
// holds the probed mutex.
inline constexpr std::string_view kProbedMutexHeldText =
    "他のプログラムが WeavepackerMutex を持っているため、変換しませんでした。";
// What to close then: the window that the probe brought forward, or, when
// there was none, the program that holds the mutex.
inline constexpr std::string_view kProbedWindowAdvice =
    "そのプログラムのウィンドウ（Weavepacker）を前面に出しました。閉じてから、もう一度変換して下さい。";
inline constexpr std::string_view kProbedMutexAdvice =
    "WeavepackerMutex を持っているプログラム（以前の版の Weavepacker など）を終了してから、もう一度変換して下さい。";
// An allocation that failed, around the settings path.
inline constexpr std::string_view kOutOfMemoryBefore = "設定ファイル ";
inline constexpr std::string_view kOutOfMemoryAfter = " を変換する途中で、メモリが足りなくなりました。";
// The line of a start that needs a window where none can be opened (no
// display): the system's reason, when it gives one, follows the first
// sentence.
inline constexpr std::string_view kNoWindowText = "ウィンドウを作成できません。";
inline constexpr std::string_view kNoWindowAdvice =
    "画面（ディスプレイ）のない所で変換するには、-s <設定ファイル> /quiet で起動して下さい。";
inline constexpr std::string_view kSilentTitle = "EXE生成中…";
inline constexpr std::string_view kApplicationTitle = "Weavepacker Pro";

// --- The conversion lock (run_state.h). ---

// The warning of a step that could not have the lock.
inline constexpr std::string_view kLockWarning =
    "他の実行ファイルの作成が終わらないため、作成を始められません。\r\nしばらくしてから、もう一度やり直して下さい。";

// --- The assembly and the companion files (assembly.h). ---

// Why an executable name that no system call was asked about cannot be
// created: it leaves only a folder, or an existing folder has it.
inline constexpr std::string_view kNoFileNameReason = "ファイル名がありません。";
inline constexpr std::string_view kFolderOfTheNameReason = "同じ名前のフォルダがあります。";

// The information box after the offers: the executable name, then the
// copied files, one a line; then, when some were not copied, the second
// part and those files.
inline constexpr std::string_view kCopiedFilesText = "と同じ場所に、次のファイルをコピーしました。\r\n";
inline constexpr std::string_view kNothingCopiedText = "と同じ場所にコピーしたファイルはありません。\r\n";
inline constexpr std::string_view kNotCopiedFilesText =
    "\r\n次のファイルはコピーしませんでした（同じ名前のファイルが既にあるか、コピー元が見つかりません）。\r\n";

// --- The analysis of the settings file (settings_file.h). ---

// The warning of an analysis that finds no file at the path.
inline constexpr std::string_view kMissingFileWarning =
    "指定されたファイルが存在しません。もう一度\r\nファイルの指定をやり直して下さい。";

// Warnings of the analysis that name the settings file: the parts before
// and after its path.
inline constexpr std::string_view kTemporarySettingsWarningBefore = "設定ファイル ";
inline constexpr std::string_view kTemporarySettingsWarningAfter =
    " は、変換中に書き換える一時ファイルと同じファイルです。\r\n"
    "設定ファイルを上書きしないよう、一時フォルダ以外の場所にコピーしてから指定して下さい。";
inline constexpr std::string_view kTooLargeSettingsWarningBefore = "設定ファイル ";
inline constexpr std::string_view kTooLargeSettingsWarningAfter =
    " は大きすぎるため、実行ファイルにできません。\r\n作成する実行ファイルは 2 GB 未満でなければなりません。";

// --- What a person can do about a failed file operation. ---
// Lines that follow the text of an error (some of those texts are fixed,
// and say neither the file nor what to do), and the warnings for a stub
// that cannot be deciphered at all.

// The key phrase in Cwvpack.ini is empty or too long for the cipher: after
// "Blowfish: Key must be between 1 and 56 bytes", around the settings' path.
inline constexpr std::string_view kKeyPhraseBefore = "キーフレーズは ";
inline constexpr std::string_view kKeyPhraseEmptyAfter = " の [Stub] にある KeyPhrase で、いまは空です。";
inline constexpr std::string_view kKeyPhraseTooLongAfter = " の [Stub] にある KeyPhrase で、いまは 56 バイトより長くなっています。";
inline constexpr std::string_view kKeyPhraseAdvice =
    "プレイヤーファイルを暗号化したときのキーフレーズ（1 から 56 バイト）を書くか、KeyPhrase の行を消して出荷時のキーフレーズに戻して下さい。";
// A stub that exists but cannot be opened: after "Blowfish: Input file not
// found", the path, the system's reason and what to do.
inline constexpr std::string_view kStubUnreadableBefore = "プレイヤーファイル ";
inline constexpr std::string_view kStubUnreadableAfter = " はありますが、開けません。";
inline constexpr std::string_view kStubInUseAdvice =
    "このファイルを使っているプログラムを閉じてから、もう一度変換して下さい。";
inline constexpr std::string_view kStubUnreadableAdvice =
    "このファイルを読めるようにする（アクセス権を確かめる）か、プレイヤーファイルを入れ直して下さい。";
// Stubs that no key deciphers, after kBadStubWarningBefore and the path.
inline constexpr std::string_view kEmptyStubWarningAfter =
    " は空（0 バイト）のため、復号できません。\r\nプレイヤーファイルを入れ直して下さい。";
inline constexpr std::string_view kTruncatedStubWarningAfter =
    " の大きさが 8 バイトの倍数ではないため、復号できません（ファイルが途中で切れています）。\r\nプレイヤーファイルを入れ直して下さい。";
// A temporary file ("Attach.cwv", "Player.dat") that cannot be written.
inline constexpr std::string_view kTemporaryUnwritableBefore = "一時ファイル ";
inline constexpr std::string_view kTemporaryUnwritableAfter = " を書き込めません。";
inline constexpr std::string_view kTemporaryDiskFullAdvice =
    "一時フォルダ（環境変数 TEMP の場所）のドライブの空きを増やすか、TEMP を空きのあるドライブのフォルダにして下さい。";
inline constexpr std::string_view kTemporaryUnwritableAdvice =
    "一時フォルダ（環境変数 TEMP の場所）に書き込めるか確かめて下さい。";
// The executable that cannot be written, in use, or with a folder in the
// way of its partial file.
inline constexpr std::string_view kOutputUnwritableBefore = "実行ファイル ";
inline constexpr std::string_view kOutputUnwritableAfter = " を書き込めません。";
inline constexpr std::string_view kOutputDiskFullAdvice =
    "ディスクの空きを増やすか、空きのあるドライブに作成して下さい。以前の実行ファイルはそのままです。";
inline constexpr std::string_view kOutputInUseAdvice =
    "このファイルを使っているプログラム（実行中のこの実行ファイルなど）を終了してから、もう一度変換して下さい。以前の実行ファイルはそのままです。";
inline constexpr std::string_view kPartialFolderAdvice =
    "作成中の実行ファイルを書く場所に同じ名前のフォルダがあります。このフォルダを移すか削除してから、もう一度変換して下さい。";
// The reason of a write that the system gave no code for, on a disk
// without room.
inline constexpr std::string_view kDiskFullReason = "ディスクの空きがありません。";

// --- The wizard's window (converter/win32/). ---
// C strings, for the window's layout table.

// "Weavepacker Pro　Version9.0", with an ideographic space.
inline constexpr char kWizardCaption[] = "Weavepacker Pro\u3000Version9.0";
inline constexpr char kWelcomeText[] =
    "Weavepacker Pro へようこそ！\r\n\r\n"
    "このツールはClickweaver Proで作成された設定ファイル(*.cwv)をClickweaver Proがインストールされていない環境でも実行できるよう、"
    "実行ファイル(*.exe)に変換するアプリケーションです。\r\n\r\n"
    "このツールを使って変換された実行ファイルは、ご自由に配布していただくことが可能です。";
inline constexpr char kChooseSettingsLabel[] = "変換するClickweaver設定ファイルの選択：";
inline constexpr char kVisibilityLabel[] = "作成する実行ファイルの可視性";
inline constexpr char kHiddenOption[] = "何も表示しない(&F)";
inline constexpr char kTrayOption[] = "トレイアイコンで表示する(&T)";
inline constexpr char kStartAtLaunchOption[] = "起動と同時に再生(&R)";
inline constexpr char kExitAtEndOption[] = "最後まで再生したら終了(&D)";
inline constexpr char kExitOnKeyOption[] = "再生・停止の制御キーで終了(&K)";
inline constexpr char kNoteMark[] = "※";
inline constexpr char kControlKeyNote[] = "安全に処理を途中停止できるよう、できる限り再生・停止の制御キーはClickweaver側で設定しておいてください。";
inline constexpr char kNameStepText[] = "作成する実行ファイルの名前を決めて下さい。\r\n\r\n特に問題がなければ[次へ]を押すと、元の設定ファイルと同じ場所に実行ファイルが作成されます。";
inline constexpr char kFileNameLabel[] = "ファイル名：";
inline constexpr char kDoneStepText[] = "実行ファイルの作成が完了しました。\r\n\r\n作成した実行ファイルをどうぞご活用下さい！";
inline constexpr char kOpenFolderButton[] = "作成先のフォルダを開く(&F)";
inline constexpr char kRestartLink[] = "最初に戻る";
inline constexpr char kHelpButton[] = "ヘルプ(&H)";
inline constexpr char kBackButton[] = "< 戻る(&B)";
inline constexpr char kNextButton[] = "次へ(&N) >";
inline constexpr char kCloseButton[] = "閉じる(&C)";
// The open-file dialog's descriptions, and the browse button's tooltip.
inline constexpr char kSettingsFilter[] = "Clickweaver Pro設定ﾌｧｲﾙ(*.cwv)";
inline constexpr char kUacSettingsFilter[] = "Clickweaver Pro(UACﾓｰﾄﾞ)設定ﾌｧｲﾙ(*.cwvu)";
inline constexpr char kBrowseTooltip[] = "開く";
// The captions of the converter's message boxes.
inline constexpr std::string_view kWarningCaption = "警告";
inline constexpr std::string_view kInformationCaption = "情報";
inline constexpr std::string_view kConfirmCaption = "確認";

// --- A run that ended before it finished (starter_report.h). ---

// The line of Cwvpack.com when the converter it started ended without
// finishing (killed, crashed): what happened, what is left, what to do.
inline constexpr std::string_view kUnfinishedText =
    "Cwvpack.exe が変換の途中で終了しました（強制終了されたか、異常終了しました）。実行ファイルは作成されていません。";
inline constexpr std::string_view kUnfinishedNothingLeftText = "残ったファイルはありません。";
inline constexpr std::string_view kUnfinishedLeftBefore = "残っている可能性のあるファイル: ";
inline constexpr std::string_view kUnfinishedLeftAfter =
    "。これらは次の変換が削除します（.part は同じ実行ファイルを次に作成したとき）。";
inline constexpr std::string_view kUnfinishedAdvice = "もう一度変換して下さい。";

}  // namespace converter
