#pragma once
// The converter's texts that a person reads: the titles, warnings and lines
// of the portable core, read by the core, the Windows side and the tests
// alike. The wizard's titles and warnings are fixed and stand exactly as
// they are; where a person needs more (which file, why, what to do), a text
// of ours follows them. Texts that name a file are split into the parts
// before and after its path.

#include <string_view>

namespace converter {

// --- The command line (command_line.h). ---

// The usage text, lines separated by "\r\n": the forms of the command line,
// every switch and every exit code.
inline constexpr std::string_view kUsageText =
    "使い方: Cwvpack.exe -s <設定ファイル> [スイッチ]\r\n"
    "  /quiet                  画面もメッセージボックスも出さず、メッセージを呼び出し元に書き出す (ディスプレイがなくても変換できる)\r\n"
    "  /companions:yes|no      必要ファイルをコピーするか (/quiet のときの既定は no)\r\n"
    "  /out:<パス>             作成する実行ファイル (フォルダなら、その中に設定ファイルと同じ名前で)\r\n"
    "  /visibility:hidden|tray 何も表示しない / トレイアイコンで表示する\r\n"
    "  /start:on|off           起動時に再生を始める\r\n"
    "  /exit:on|off            再生が終わったら終了する\r\n"
    "  /ctrlkey:on|off         操作キーで終了する\r\n"
    "スイッチは / でも - でも始められ、大文字と小文字を区別せず、それぞれ一度だけ指定できます。\r\n"
    "指定しなかった設定には、前回ウィザードで選んだ内容が使われます。\r\n"
    "Cwvpack.exe /? はこの説明を表示します。/s、-S、-s<パス> はウィザードを開きます。\r\n"
    "コンソールでは Cwvpack (Cwvpack.com) と入力すると、変換の終わりを待って終了コードを返します。\r\n"
    "終了コード:\r\n"
    "  0  実行ファイルを作成した\r\n"
    "  1  予期しないエラー、他のプログラムが WeavepackerMutex を持っている、または /quiet なしでウィンドウを作成できない (ディスプレイがない)\r\n"
    "  2  スイッチの誤り (何も変換していない)\r\n"
    "  3  設定ファイルがない、読めない、2 GB 以上ある、または変換に使う一時ファイル\r\n"
    "  4  設定ファイルの形式が違う\r\n"
    "  5  プレイヤーファイルがない、読めない、復号できない、または壊れている\r\n"
    "  6  実行ファイルを書き込めない (フォルダがない、ディスクがいっぱい、使用中、読み取り専用、2 GB 以上になる、設定ファイルや一時ファイルや変換プログラム自身のファイルと同じ)\r\n"
    "  7  他の変換が終わらず、作成を始められなかった\r\n"
    "  8  (Cwvpack.com のみ) Cwvpack.exe が変換の途中で終了した (強制終了、異常終了)。実行ファイルは作成していない";
// The usage errors: the switch as given, in 「」, between the parts.
inline constexpr std::string_view kQuoteOpen = "「";
inline constexpr std::string_view kQuoteClose = "」";
inline constexpr std::string_view kSwitchBefore = "スイッチ ";
inline constexpr std::string_view kUnknownSwitchAfter = " は使えません。";
inline constexpr std::string_view kRepeatedSwitchAfter = " が二度指定されています。";
// After "スイッチ /<name>".
inline constexpr std::string_view kNoValueMiddle = " に値は付けられません: ";
inline constexpr std::string_view kNeedsPathMiddle = " にはパスが必要です: ";
// After the switch: the name, ":", the values it takes, then the end.
inline constexpr std::string_view kBadValueMiddle = " の値が違います。/";
inline constexpr std::string_view kBadValueAfter = " のどれかを指定して下さい。";
// Hidden with one of the three options said off, around that switch.
inline constexpr std::string_view kHiddenConflictBefore = "/visibility:hidden と ";
inline constexpr std::string_view kHiddenConflictAfter =
    " は同時に指定できません。何も表示しない実行ファイルは、起動時に再生を始め、再生の終了時と操作キーで終了します。";
inline constexpr std::string_view kStoredHiddenBefore = "保存されている設定は「何も表示しない」のため、";
inline constexpr std::string_view kStoredHiddenAfter = " は指定できません。/visibility:tray と一緒に指定して下さい。";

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
// The buttons of the converter's message boxes, on every system language.
inline constexpr std::string_view kOkButton = "OK";
inline constexpr std::string_view kYesButton = "はい(&Y)";
inline constexpr std::string_view kNoButton = "いいえ(&N)";
// The stored options that cannot be written: around the key, the value.
inline constexpr std::string_view kRegistryKeyBefore = "レジストリキー ";
inline constexpr std::string_view kRegistryKeyAfter = " を作成できません";
inline constexpr std::string_view kRegistryValueBefore = "レジストリ値 ";
inline constexpr std::string_view kRegistryValueAfter = " を書き込めません";
// Cwvpack.com's line when it cannot start the converter beside it.
inline constexpr std::string_view kStartFailedBefore = "Cwvpack.com: ";
inline constexpr std::string_view kStartFailedAfter = " を起動できません。";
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
