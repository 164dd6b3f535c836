// Cwvpack.exe -s … /quiet as a build pipeline runs it: what it writes to its
// caller, read through a pipe on its standard error and from the console of
// a caller that gives it no handle, its exit code, the bytes it writes, that
// no window of it is ever shown and that it leaves no temporary file. Then
// runs started together: on one target, and twenty on their own.
// Runs under code page 932 and again under 1252.

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <thread>

#include "base/system_error.h"
#include "expected_output.h"

using namespace cwvtest;
using Lines = std::vector<std::string>;

namespace {

// A run of the converter with its standard error on a pipe (or, with a
// console caller, in that caller's console), watched every 20 ms for a
// visible window of its own.
class Watched {
 public:
  Watched(const std::wstring& command, const std::string& cwd, bool piped) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE write = nullptr;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    DWORD flags = 0;
    if (piped) {
      if (!CreatePipe(&read_, &write, &sa, 0)) return;
      SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
      si.dwFlags = STARTF_USESTDHANDLES;
      si.hStdError = write;
    } else {
      flags = CREATE_NEW_CONSOLE;
    }
    std::wstring cmd = command;
    const std::wstring wcwd = base::Widen(cwd);
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, piped, flags, nullptr,
                                        cwd.empty() ? nullptr : wcwd.c_str(), &si, &pi);
    if (write) CloseHandle(write);
    if (!started) return;
    CloseHandle(pi.hThread);
    process_ = harness::Process(pi.hProcess, pi.dwProcessId);
    if (read_) {
      reader_ = std::thread([this] {
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(read_, buf, sizeof buf, &n, nullptr) && n > 0) text_.append(buf, n);
      });
    }
  }
  ~Watched() {
    process_.Kill();
    if (reader_.joinable()) reader_.join();
    if (read_) CloseHandle(read_);
  }

  bool Started() const { return process_.Handle() != nullptr; }
  DWORD Pid() const { return process_.Pid(); }

  // Looks once for a visible window of the process (the converter's: a
  // console caller has its own console window, which is not looked at).
  void Poll(DWORD pid) {
    for (HWND w : harness::TopWindows("", pid))
      if (IsWindowVisible(w)) ever_visible = true;
  }

  // The exit code once it has ended; nothing while it runs.
  std::optional<DWORD> Ended() {
    auto code = process_.Wait(std::chrono::milliseconds(0));
    if (code && reader_.joinable()) reader_.join();
    return code;
  }
  const std::string& Text() const { return text_; }

  bool ever_visible = false;

 private:
  harness::Process process_;
  HANDLE read_ = nullptr;
  std::thread reader_;
  std::string text_;
};

// The converter started by the console caller (which may have started a
// console host too).
DWORD ChildOf(DWORD parent) {
  DWORD found = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, L"Cwvpack.exe") == 0)
      found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

struct Outcome {
  std::optional<DWORD> exit_code;  // nothing: still running at the ceiling
  Lines lines;                     // what the caller read, line by line
  bool ever_visible = false;
};

// What the caller read, cut into lines; CR LF and LF end a line.
Lines LinesOf(const std::string& text) {
  Lines lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// How the caller reads.
enum class Caller { Pipe, Console };
const char* Name(Caller c) { return c == Caller::Pipe ? "pipe" : "console"; }

class QuietRun : public Installation {
 protected:
  std::string example;
  std::string standard;  // the deciphered stub

  void SetUp() override {
    Installation::SetUp();
    example = ReadBytes(ExampleFile("demo.cwv"));
    standard = DecipheredStub(install, "Cwvcom.dat", root + "standard.plain");
  }

  std::wstring ConverterCommand(const std::string& args) {
    return L"\"" + base::Widen(install + "Cwvpack.exe") + L"\" " + base::Widen(args);
  }

  // Runs the converter with the command-line tail, all at once for several,
  // read by the caller, until each ends or the ceiling passes (a run that
  // waits on a box never ends).
  std::vector<Outcome> Run(const std::vector<std::string>& tails, Caller caller, const std::string& cwd = {},
                           std::chrono::milliseconds ceiling = 480s) {
    std::vector<std::unique_ptr<Watched>> runs;
    std::vector<std::string> dumps;
    for (size_t i = 0; i < tails.size(); ++i) {
      if (caller == Caller::Pipe) {
        runs.push_back(std::make_unique<Watched>(ConverterCommand(tails[i]), cwd, true));
      } else {
        dumps.push_back(root + "console" + std::to_string(i) + ".txt");
        const std::wstring command = L"\"" + base::Widen(harness::OwnFolder() + "console_caller.exe") + L"\" \"" +
                                     base::Widen(dumps.back()) + L"\" " + ConverterCommand(tails[i]);
        runs.push_back(std::make_unique<Watched>(command, cwd, false));
      }
      EXPECT_TRUE(runs.back()->Started()) << tails[i];
    }
    std::vector<Outcome> outcomes(tails.size());
    std::vector<DWORD> pids(tails.size());
    harness::WaitUntil(
        [&] {
          bool all = true;
          for (size_t i = 0; i < runs.size(); ++i) {
            if (outcomes[i].exit_code || !runs[i]->Started()) continue;
            if (!pids[i]) pids[i] = caller == Caller::Pipe ? runs[i]->Pid() : ChildOf(runs[i]->Pid());
            if (pids[i]) runs[i]->Poll(pids[i]);
            outcomes[i].exit_code = runs[i]->Ended();
            all = all && outcomes[i].exit_code;
          }
          return all;
        },
        ceiling);
    for (size_t i = 0; i < runs.size(); ++i) {
      // A converter still running at the ceiling goes with its caller.
      if (!outcomes[i].exit_code && caller == Caller::Console && pids[i]) {
        if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, pids[i])) {
          TerminateProcess(p, 99);
          CloseHandle(p);
        }
      }
      outcomes[i].ever_visible = runs[i]->ever_visible;
      outcomes[i].lines = LinesOf(caller == Caller::Pipe ? runs[i]->Text() : ReadBytes(dumps[i]));
    }
    return outcomes;
  }

  Outcome RunOne(const std::string& tail, Caller caller, const std::string& cwd = {}) {
    return Run({tail}, caller, cwd).front();
  }

  std::string Written(const std::string& settings, const std::string& exe) {
    const auto size = ReadBytes(exe).size();
    return settings + ": 実行ファイル " + exe + " を作成しました (" + std::to_string(size) + " バイト)。";
  }
};

std::string Q(const std::string& path) { return "\"" + path + "\""; }

TEST_F(QuietRun, EachOutcomeHasItsLinesItsExitCodeAndItsBytesAndNoWindowShows) {
  MakeFolder(data + "out");
  const std::string usage_first = "使い方: Cwvpack.exe -s <設定ファイル> [スイッチ]";  // after the settings path
  const std::string ini = ReadBytes(install + "Cwvpack.ini");
  const std::string stub = ReadBytes(install + "Cwvcom.dat");
  enum class Content { Example, Garbage, None };
  struct Case {
    const char* name;  // of the settings file in data\, and of its case
    std::string switches;
    int code;
    Lines texts = {};  // the caller's lines after "<settings file>: " (a usage text: its first line)
    std::string exe = {};      // written (under data\), and compared with the stub and the settings
    std::string marks = "1)11";  // the options it must carry
    Content content = Content::Example;
    std::function<void()> arrange = {};  // before the run, which then runs alone
    std::function<void()> restore = {};  // after it
  };
  HANDLE not_a_mutex = nullptr;
  HANDLE held = nullptr;  // a file that another program holds open
  const auto hold = [&](const std::string& path) {
    held = CreateFileW(base::Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << path;
  };
  // The system's reason for a file in use, as an error's line gives it: a
  // break that no full stop ends reads as a space.
  const std::string in_use = base::SystemErrorText(ERROR_SHARING_VIOLATION);
  const std::string in_use_then = in_use + (in_use.ends_with("。") ? "" : " ");
  const std::string reinstall = "プレイヤーファイルを入れ直して下さい。";
  const std::string key_advice =
      "プレイヤーファイルを暗号化したときのキーフレーズ（1 から 56 バイト）を書くか、KeyPhrase の行を消して出荷時のキーフレーズに戻して下さい。";
  const auto in = [&](const std::string& name) { return data + name; };
  const Case cases[] = {
      {"written", "/quiet", 0, {}, "written.exe"},
      {"to a file", "/out:" + Q(in("out\\named.exe")) + " -QUIET", 0, {}, "out\\named.exe"},
      {"into a folder", "/quiet /out:" + Q(in("out")), 0, {}, "out\\into a folder.exe"},
      {"options", "/quiet /visibility:tray /start:off /ctrlkey:off", 0, {}, "options.exe", "C-01"},
      {"missing", "/quiet", 3, {"警告: 指定されたファイルが存在しません。もう一度ファイルの指定をやり直して下さい。"}, {}, {},
       Content::None},
      {"garbage", "/quiet", 4, {"警告: 指定されたファイルは、形式が違います。もう一度ファイルの指定をやり直して下さい。"}, {},
       {}, Content::Garbage},
      {"no such folder", "/quiet /out:" + Q(in("none\\x.exe")), 6,
       {"エラー: ファイル " + in("none\\x.exe") + " を作成できません。" + base::SystemErrorText(ERROR_PATH_NOT_FOUND)}},
      // A folder quoted with its closing backslash is that folder: the quote
      // closes, the backslash stays, and the proposed name goes in it.
      {"a quote after a backslash", "\"/out:" + in("none") + "\\\" /quiet", 6,
       {"エラー: ファイル " + in("none\\a quote after a backslash.exe") + " を作成できません。" +
        base::SystemErrorText(ERROR_PATH_NOT_FOUND)}},
      {"itself", "/quiet /out:" + Q(in("itself.cwv")), 6,
       {"警告: 作成する実行ファイル " + in("itself.cwv") +
        " は、設定ファイルと同じファイルです。設定ファイルを上書きしないよう、別の名前にして下さい。"}},
      {"a temporary file", "/quiet /out:" + Q(temp + "Player.dat"), 6,
       {"警告: 作成する実行ファイル " + temp + "Player.dat は、変換に使う一時ファイルです。別の名前か、別のフォルダにして下さい。"}},
      {"the stub", "/quiet /out:" + Q(install + "Cwvcom.dat"), 6,
       {"警告: 作成する実行ファイル " + install +
        "Cwvcom.dat は、変換プログラム（Cwvpack）自身のファイルです。上書きしないよう、別の名前か、別のフォルダにして下さい。"}},
      {"unknown", "/quiet /loud", 2, {"警告: スイッチ 「/loud」 は使えません。", usage_first}},
      {"repeated", "/quiet -Quiet", 2, {"警告: スイッチ 「-Quiet」 が二度指定されています。", usage_first}},
      {"bad value", "/companions:maybe /quiet", 2,
       {"警告: スイッチ 「/companions:maybe」 の値が違います。/companions:yes|no のどれかを指定して下さい。", usage_first}},
      {"hidden and off", "/quiet /visibility:hidden /exit:off", 2,
       {"警告: /visibility:hidden と /exit:off は同時に指定できません。"
        "何も表示しない実行ファイルは、起動時に再生を始め、再生の終了時と操作キーで終了します。",
        usage_first}},
      {"no stub", "/quiet", 5, {"警告: プレイヤーファイル " + install + "Cwvcom.dat がありません。実行ファイルの作成に失敗しました。"}, {}, {},
       Content::Example,
       [&] { DeleteFileW(base::Widen(install + "Cwvcom.dat").c_str()); },
       [&] { WriteBytes(install + "Cwvcom.dat", stub); }},
      {"wrong key phrase", "/quiet", 5,
       {"警告: プレイヤーファイル " + install +
        "Cwvcom.dat を復号しても実行ファイルになりません。キーフレーズ（Cwvpack.ini）か、プレイヤーファイルが間違っています。"},
       {}, {}, Content::Example, [&] { WriteBytes(install + "Cwvpack.ini", "[Stub]\r\nKeyPhrase=Tandem Quils\r\n"); },
       [&] { WriteBytes(install + "Cwvpack.ini", ini); }},
      // The stub held by another program, cut short, empty; the key phrase
      // empty or too long: the fixed texts stay, the file and what to do
      // follow.
      {"held stub", "/quiet", 5,
       {"エラー: Blowfish: Input file not found プレイヤーファイル " + install + "Cwvcom.dat はありますが、開けません。" +
        in_use_then + "このファイルを使っているプログラムを閉じてから、もう一度変換して下さい。"},
       {}, {}, Content::Example, [&] { hold(install + "Cwvcom.dat"); }, [&] { CloseHandle(held); }},
      {"truncated stub", "/quiet", 5,
       {"警告: プレイヤーファイル " + install +
        "Cwvcom.dat の大きさが 8 バイトの倍数ではないため、復号できません（ファイルが途中で切れています）。" + reinstall},
       {}, {}, Content::Example, [&] { WriteBytes(install + "Cwvcom.dat", stub.substr(0, stub.size() - 5)); },
       [&] { WriteBytes(install + "Cwvcom.dat", stub); }},
      {"empty stub", "/quiet", 5,
       {"警告: プレイヤーファイル " + install + "Cwvcom.dat は空（0 バイト）のため、復号できません。" + reinstall},
       {}, {}, Content::Example, [&] { WriteBytes(install + "Cwvcom.dat", ""); },
       [&] { WriteBytes(install + "Cwvcom.dat", stub); }},
      {"empty key phrase", "/quiet", 5,
       {"エラー: Blowfish: Key must be between 1 and 56 bytes キーフレーズは " + install +
        "Cwvpack.ini の [Stub] にある KeyPhrase で、いまは空です。" + key_advice},
       {}, {}, Content::Example, [&] { WriteBytes(install + "Cwvpack.ini", "[Stub]\r\nKeyPhrase=\r\n"); },
       [&] { WriteBytes(install + "Cwvpack.ini", ini); }},
      {"long key phrase", "/quiet", 5,
       {"エラー: Blowfish: Key must be between 1 and 56 bytes キーフレーズは " + install +
        "Cwvpack.ini の [Stub] にある KeyPhrase で、いまは 56 バイトより長くなっています。" + key_advice},
       {}, {}, Content::Example,
       [&] { WriteBytes(install + "Cwvpack.ini", "[Stub]\r\nKeyPhrase=" + std::string(60, 'q') + "\r\n"); },
       [&] { WriteBytes(install + "Cwvpack.ini", ini); }},
      // The executable held open by another program (a player still
      // running): in use, not denied; and a folder where its partial file
      // goes.
      {"held", "/quiet", 6,
       {"エラー: ファイル " + in("held.exe") + " を作成できません。" + in_use_then +
        "このファイルを使っているプログラム（実行中のこの実行ファイルなど）を終了してから、もう一度変換して下さい。"
        "以前の実行ファイルはそのままです。"},
       {}, {}, Content::Example,
       [&] {
         WriteBytes(in("held.exe"), "earlier executable");
         hold(in("held.exe"));
       },
       [&] {
         CloseHandle(held);
         EXPECT_EQ(ReadBytes(in("held.exe")), "earlier executable");
         DeleteFileW(base::Widen(in("held.exe")).c_str());
       }},
      {"part folder", "/quiet", 6,
       {"エラー: ファイル " + in("part folder.exe.part") + " を作成できません。同じ名前のフォルダがあります。"
        "作成中の実行ファイルを書く場所に同じ名前のフォルダがあります。このフォルダを移すか削除してから、もう一度変換して下さい。"},
       {}, {}, Content::Example, [&] { MakeFolder(in("part folder.exe.part")); },
       [&] { RemoveDirectoryW(base::Widen(in("part folder.exe.part")).c_str()); }},
      // The lock cannot be had at all: its name belongs to another kind of
      // object.
      {"no lock", "/quiet", 7,
       {"警告: 他の実行ファイルの作成が終わらないため、作成を始められません。しばらくしてから、もう一度やり直して下さい。"}, {}, {},
       Content::Example, [&] { not_a_mutex = CreateEventW(nullptr, TRUE, FALSE, L"WeavepackerConversionMutex"); },
       [&] { CloseHandle(not_a_mutex); }},
  };

  const auto settings_of = [&](const Case& k) { return in(std::string(k.name) + ".cwv"); };
  const auto tail_of = [&](const Case& k) { return "-s " + Q(settings_of(k)) + " " + k.switches; };
  const auto check = [&](const Case& k, const Outcome& run) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(run.exit_code.has_value()) << "still running: waiting on a box?";
    EXPECT_EQ(*run.exit_code, static_cast<DWORD>(k.code));
    EXPECT_FALSE(run.ever_visible) << "a window of the converter was shown";
    const std::string settings = settings_of(k);
    Lines expected;
    for (const auto& text : k.texts) expected.push_back(settings + ": " + text);
    if (!k.exe.empty()) expected.push_back(Written(settings, in(k.exe)));
    if (k.code == 2) {
      ASSERT_GE(run.lines.size(), 2u);
      EXPECT_EQ(Lines(run.lines.begin(), run.lines.begin() + 2), expected);
      EXPECT_GT(run.lines.size(), 15u);  // the whole usage text, every line starting as the others
      for (const auto& line : run.lines) EXPECT_EQ(line.rfind(settings + ": ", 0), 0u) << line;
    } else {
      EXPECT_EQ(run.lines, expected);
    }
    if (!k.exe.empty()) {
      std::string attach = example;
      const int positions[] = {0, 56, 69, 70};
      for (int i = 0; i < 4; ++i) attach[positions[i]] = k.marks[i];
      EXPECT_TRUE(ReadBytes(in(k.exe)) == standard + attach) << k.exe;
    } else {
      EXPECT_FALSE(FileThere(in(std::string(k.name) + ".exe")));
    }
  };

  for (const Caller caller : {Caller::Pipe, Caller::Console}) {
    SCOPED_TRACE(std::string("through the ") + Name(caller));
    for (const auto& k : cases) {
      DeleteFileW(base::Widen(in(k.exe.empty() ? std::string(k.name) + ".exe" : k.exe)).c_str());
      if (k.content == Content::Example) WriteBytes(settings_of(k), example);
      if (k.content == Content::Garbage) WriteBytes(settings_of(k), "not a settings file");
    }
    // Those that need nothing else all at once, then the others alone.
    std::vector<const Case*> together;
    std::vector<std::string> tails;
    for (const auto& k : cases) {
      if (k.arrange) continue;
      together.push_back(&k);
      tails.push_back(tail_of(k));
    }
    // What a killed run left: refused runs delete it too, under the lock,
    // while the others convert.
    WriteBytes(temp + "Attach.cwv", "left by a killed run");
    WriteBytes(temp + "Player.dat", "left by a killed run");
    const std::vector<Outcome> runs = Run(tails, caller);
    for (size_t i = 0; i < together.size(); ++i) check(*together[i], runs[i]);
    // Whatever their outcome, the runs took their temporary files with them.
    const auto no_temporary_files = [&] {
      EXPECT_FALSE(FileThere(temp + "Attach.cwv"));
      EXPECT_FALSE(FileThere(temp + "Player.dat"));
    };
    no_temporary_files();
    EXPECT_TRUE(ReadBytes(install + "Cwvcom.dat") == stub) << "a run wrote over the stub";
    for (const auto& k : cases) {
      if (!k.arrange) continue;
      k.arrange();
      const Outcome run = RunOne(tail_of(k), caller);
      k.restore();
      check(k, run);
      SCOPED_TRACE(k.name);
      no_temporary_files();
    }
  }
  // Nothing stored by any of them.
  EXPECT_FALSE(FormKeyExists());
}

TEST_F(QuietRun, CompanionOffersAreAnsweredByTheSwitchAndTheAnswersReported) {
  for (const char* name : {"Notepop.exe", "Pwrnap.exe", "Webjump.exe", "Pixseek.exe"})
    WriteBytes(install + name, std::string("shipped ") + name);
  CopyInto(ExampleFile("all_features.cwv"), data + "all.cwv");
  const std::string settings = data + "all.cwv";
  const std::string offer_tail = "を置く必要があります。all.exeと同時に";
  for (const bool yes : {false, true}) {
    for (const Caller caller : {Caller::Pipe, Caller::Console}) {
      SCOPED_TRACE(std::string(yes ? "yes" : "no") + " through the " + Name(caller));
      for (const char* f : {"all.exe", "Notepop.exe", "Pwrnap.exe", "Webjump.exe", "Pixseek.exe"})
        DeleteFileW(base::Widen(data + f).c_str());
      const Outcome run =
          RunOne("-s " + Q(settings) + " /quiet" + (yes ? " /companions:yes" : ""), caller);
      ASSERT_TRUE(run.exit_code.has_value()) << "still running: waiting on a box?";
      EXPECT_EQ(*run.exit_code, 0u);
      EXPECT_FALSE(run.ever_visible);
      // Four offers with their answers, the linkage notice, after a yes the
      // files copied, the success.
      ASSERT_EQ(run.lines.size(), yes ? 11u : 10u) << testing::PrintToString(run.lines);
      const std::string answer = settings + (yes ? ": 回答: はい (/companions:yes)" : ": 回答: いいえ (/companions:no)");
      for (size_t i : {0u, 2u, 4u, 7u}) {
        EXPECT_EQ(run.lines[i].rfind(settings + ": 確認: この設定ファイルは『", 0), 0u) << run.lines[i];
        EXPECT_EQ(run.lines[i + 1], answer);
      }
      EXPECT_NE(run.lines[0].find("Notepop.exe" + offer_tail + "Notepop.exeも作成しますか？"), std::string::npos);
      EXPECT_EQ(run.lines[6], settings + ": 情報: この設定ファイルは『連携』機能が使われていますが、"
                                         "連携先の設定ファイルをexeに含めることはできません。指定した設定ファイルのみexe化しました");
      if (yes) {
        EXPECT_EQ(run.lines[9], settings + ": 情報: all.exeと同じ場所に、次のファイルをコピーしました。"
                                           "Notepop.exe Pwrnap.exe Webjump.exe Pixseek.exe");
      }
      EXPECT_EQ(run.lines.back(), Written(settings, data + "all.exe"));
      for (const char* name : {"Notepop.exe", "Pwrnap.exe", "Webjump.exe", "Pixseek.exe"})
        EXPECT_EQ(ReadBytes(data + name), yes ? std::string("shipped ") + name : std::string()) << name;
    }
  }
}

TEST_F(QuietRun, HelpIsWrittenToTheCallerInsteadOfOpeningTheWizard) {
  for (const char* form : {"/?", "-?", "/help"}) {
    for (const Caller caller : {Caller::Pipe, Caller::Console}) {
      SCOPED_TRACE(std::string(form) + " through the " + Name(caller));
      const Outcome run = RunOne(form, caller);
      ASSERT_TRUE(run.exit_code.has_value());
      EXPECT_EQ(*run.exit_code, 0u);
      EXPECT_FALSE(run.ever_visible);
      ASSERT_FALSE(run.lines.empty());
      EXPECT_EQ(run.lines.front(), "使い方: Cwvpack.exe -s <設定ファイル> [スイッチ]");
      EXPECT_EQ(run.lines.back(),
                "  8  (Cwvpack.com のみ) Cwvpack.exe が変換の途中で終了した (強制終了、異常終了)。実行ファイルは作成していない");
    }
  }
}

TEST_F(QuietRun, RunsStartedTogetherOnOneTargetEachReportTheSizeOfWhatTheyWrote) {
  // Five settings files of distinct sizes, one executable; small enough for
  // an emulated machine, large enough that a run takes a while.
  constexpr int kRuns = 5;
  std::vector<std::string> tails;
  std::vector<std::string> sources;
  for (int i = 0; i < kRuns; ++i) {
    const std::string name = data + "big" + std::to_string(i) + ".cwv";
    sources.push_back(SettingsOfSize(example, (1u << 20) + 4096 * static_cast<size_t>(i)));
    WriteBytes(name, sources.back());
    tails.push_back("-s " + Q(name) + " /quiet /out:" + Q(data + "one.exe"));
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::vector<Outcome> runs = Run(tails, Caller::Pipe);
    const std::string written = ReadBytes(data + "one.exe");
    bool one_complete = false;
    for (int i = 0; i < kRuns; ++i) {
      ASSERT_TRUE(runs[i].exit_code.has_value());
      EXPECT_EQ(*runs[i].exit_code, 0u);
      const std::string own = standard + WithDefaultMarks(sources[i]);
      const std::string settings = data + "big" + std::to_string(i) + ".cwv";
      EXPECT_EQ(runs[i].lines, Lines{settings + ": 実行ファイル " + data + "one.exe を作成しました (" +
                                     std::to_string(own.size()) + " バイト)。"});
      one_complete = one_complete || written == own;
    }
    EXPECT_TRUE(one_complete) << "the executable is no run's complete result";
    EXPECT_FALSE(FileThere(temp + "Attach.cwv") || FileThere(temp + "Player.dat"));
  }
}

TEST_F(QuietRun, ExitOneSaysWhyAndAFolderQuotedWithItsBackslashIsThatFolder) {
  WriteBytes(data + "demo.cwv", example);
  {
    // Another process holds the probed mutex: nothing is converted.
    // The line says what to close; the usage text is written all the same.
    HANDLE probed = CreateMutexW(nullptr, TRUE, L"WeavepackerMutex");
    const Outcome run = RunOne("-s " + Q(data + "demo.cwv") + " /quiet", Caller::Pipe);
    const Outcome usage = RunOne("/?", Caller::Pipe);
    CloseHandle(probed);
    ASSERT_TRUE(run.exit_code.has_value());
    EXPECT_EQ(*run.exit_code, 1u);
    EXPECT_EQ(run.lines, Lines{data + "demo.cwv: エラー: 他のプログラムが WeavepackerMutex を持っているため、変換しませんでした。"
                                      "WeavepackerMutex を持っているプログラム（以前の版の Weavepacker など）を終了してから、"
                                      "もう一度変換して下さい。"});
    EXPECT_FALSE(FileThere(data + "demo.exe"));
    ASSERT_TRUE(usage.exit_code.has_value());
    EXPECT_EQ(*usage.exit_code, 0u);
    ASSERT_FALSE(usage.lines.empty());
    EXPECT_EQ(usage.lines.front(), "使い方: Cwvpack.exe -s <設定ファイル> [スイッチ]");
  }
  {
    // A settings path that is a folder, quoted with its closing backslash:
    // the switches after it stay switches, so the refusal is a line.
    MakeFolder(data + "q dir");
    const Outcome run = RunOne("-s " + Q(data + "q dir\\") + " /quiet", Caller::Pipe);
    ASSERT_TRUE(run.exit_code.has_value()) << "still running: waiting on a box?";
    EXPECT_EQ(*run.exit_code, 3u);
    EXPECT_FALSE(run.ever_visible);
    EXPECT_EQ(run.lines, Lines{data + "q dir\\: 警告: 指定されたファイルが存在しません。もう一度ファイルの指定をやり直して下さい。"});
  }
  // A folder with a space quoted with its closing backslash.
  MakeFolder(data + "with space");
  const Outcome run = RunOne("-s " + Q(data + "demo.cwv") + " /quiet \"/out:" + data + "with space\\\"", Caller::Pipe);
  ASSERT_TRUE(run.exit_code.has_value());
  EXPECT_EQ(*run.exit_code, 0u);
  EXPECT_EQ(run.lines, Lines{Written(data + "demo.cwv", data + "with space\\demo.exe")});
  EXPECT_TRUE(ReadBytes(data + "with space\\demo.exe") == standard + WithDefaultMarks(example));
}

// A command run with its standard output and standard error on two pipes.
struct Piped {
  std::optional<DWORD> exit_code;
  std::string out;
  std::string err;
};

Piped RunPiped(std::wstring command, std::chrono::milliseconds ceiling = 300s) {
  Piped result;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE reads[2] = {};
  HANDLE writes[2] = {};
  for (int i = 0; i < 2; ++i) {
    if (!CreatePipe(&reads[i], &writes[i], &sa, 0)) return result;
    SetHandleInformation(reads[i], HANDLE_FLAG_INHERIT, 0);
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writes[0];
  si.hStdError = writes[1];
  PROCESS_INFORMATION pi{};
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  for (HANDLE w : writes) CloseHandle(w);
  std::string* texts[2] = {&result.out, &result.err};
  std::thread readers[2];
  for (int i = 0; i < 2; ++i) {
    readers[i] = std::thread([&, i] {
      char buf[4096];
      DWORD n = 0;
      while (ReadFile(reads[i], buf, sizeof buf, &n, nullptr) && n > 0) texts[i]->append(buf, n);
    });
  }
  if (started) {
    CloseHandle(pi.hThread);
    harness::Process process(pi.hProcess, pi.dwProcessId);
    result.exit_code = process.Wait(ceiling);
    process.Kill();
  }
  for (auto& r : readers) r.join();
  for (HANDLE r : reads) CloseHandle(r);
  return result;
}

TEST_F(QuietRun, TheConsoleProgramWaitsPassesTheStreamsAndEndsWithTheCode) {
  WriteBytes(data + "demo.cwv", example);
  MakeFolder(data + "with space");
  const std::wstring com = L"\"" + base::Widen(install + "Cwvpack.com") + L"\" ";
  const std::string usage_first = "使い方: Cwvpack.exe -s <設定ファイル> [スイッチ]";
  {
    SCOPED_TRACE("/? from a pipe");
    const Piped run = RunPiped(com + L"/?");
    EXPECT_EQ(run.exit_code, 0u);
    ASSERT_FALSE(LinesOf(run.out).empty());
    EXPECT_EQ(LinesOf(run.out).front(), usage_first);
    EXPECT_EQ(run.err, "");
  }
  struct Case {
    const char* name;
    std::string tail;
    DWORD code;
    std::function<std::string()> first_line;  // read after the run
  };
  const auto line = [](std::string text) { return [text] { return text; }; };
  const Case cases[] = {
      {"written", "-s " + Q(data + "demo.cwv") + " /quiet", 0,
       [&] { return Written(data + "demo.cwv", data + "demo.exe"); }},
      {"into a folder quoted with its backslash", "-s " + Q(data + "demo.cwv") + " /quiet \"/out:" + data + "with space\\\"",
       0, [&] { return Written(data + "demo.cwv", data + "with space\\demo.exe"); }},
      {"missing", "-s " + Q(data + "none.cwv") + " /quiet", 3,
       line(data + "none.cwv: 警告: 指定されたファイルが存在しません。もう一度ファイルの指定をやり直して下さい。")},
      {"usage", "-s " + Q(data + "demo.cwv") + " /quiet /loud", 2,
       line(data + "demo.cwv: 警告: スイッチ 「/loud」 は使えません。")},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " from a pipe");
    const Piped run = RunPiped(com + base::Widen(k.tail));
    EXPECT_EQ(run.exit_code, k.code);
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(LinesOf(run.err).empty());
    EXPECT_EQ(LinesOf(run.err).front(), k.first_line());
  }
  // From a console: the lines appear in it, the code comes back.
  for (const auto& k : {cases[0], cases[2]}) {
    SCOPED_TRACE(std::string(k.name) + " from a console");
    const std::string dump = root + "console.txt";
    DeleteFileW(base::Widen(dump).c_str());
    Watched caller(L"\"" + base::Widen(harness::OwnFolder() + "console_caller.exe") + L"\" \"" + base::Widen(dump) +
                       L"\" " + com + base::Widen(k.tail),
                   {}, false);
    ASSERT_TRUE(caller.Started());
    std::optional<DWORD> code;
    harness::WaitUntil([&] { return (code = caller.Ended()).has_value(); }, 300s);
    EXPECT_EQ(code, k.code);
    EXPECT_EQ(LinesOf(ReadBytes(dump)), Lines{k.first_line()});
  }
  // A batch file that types the command as a user would: the console
  // program is found before Cwvpack.exe, and the batch file gets its code.
  WriteBytes(root + "convert.bat",
             "@cd /d \"%~dp0install\"\r\n@Cwvpack -s \"%~1\" /quiet\r\n@exit /b %ERRORLEVEL%\r\n");
  for (const auto& k : {cases[0], cases[2]}) {
    SCOPED_TRACE(std::string(k.name) + " in a batch file run by cmd /c");
    const std::string settings = k.code == 0 ? data + "demo.cwv" : data + "none.cwv";
    const Piped run = RunPiped(L"cmd.exe /c \"\"" + base::Widen(root + "convert.bat") + L"\" \"" +
                               base::Widen(settings) + L"\"\"");
    EXPECT_EQ(run.exit_code, k.code);
    ASSERT_FALSE(LinesOf(run.err).empty()) << run.out;
    EXPECT_EQ(LinesOf(run.err).front(), k.first_line());
  }
  EXPECT_FALSE(FileThere(temp + "Attach.cwv") || FileThere(temp + "Player.dat"));
}

TEST_F(QuietRun, TwentyRunsStartedTogetherAllWriteTheirOwnExecutable) {
  std::vector<std::string> tails;
  std::vector<std::string> settings;
  std::vector<std::string> sources;
  for (int i = 0; i < 20; ++i) {
    // Each its own settings: the example with lines of its own.
    const std::string name = data + "macro" + std::to_string(i) + ".cwv";
    sources.push_back(SettingsOfSize(example, 2000 + 700 * static_cast<size_t>(i)));
    WriteBytes(name, sources.back());
    settings.push_back(name);
    tails.push_back("-s " + Q(name) + " /quiet");
  }
  const std::vector<Outcome> runs = Run(tails, Caller::Pipe);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(settings[i]);
    ASSERT_TRUE(runs[i].exit_code.has_value()) << "still running: waiting on a box?";
    EXPECT_EQ(*runs[i].exit_code, 0u);
    EXPECT_FALSE(runs[i].ever_visible);
    const std::string exe = data + "macro" + std::to_string(i) + ".exe";
    EXPECT_EQ(runs[i].lines, Lines{Written(settings[i], exe)});
    EXPECT_TRUE(ReadBytes(exe) == standard + WithDefaultMarks(sources[i]));
  }
}

}  // namespace
