#include "converter/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "base/exception.h"
#include "base/file_stream.h"
#include "fakes.h"
#include "settings_fixtures.h"
#include "test_support.h"

using namespace testing_support;
using converter::ConversionOptions;
using converter::FeatureFlags;
using converter::Visibility;
using Lines = std::vector<std::string>;

TEST(SettingsLines, SplitByEveryKindOfBreakAndCutAtNul) {
  struct Case {
    std::string bytes;
    Lines expected;
  };
  const std::string sjis = "\x83\x5C\x95\x5C\x82\xA0";  // "ソ表あ": trail bytes 5C and A0
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},              // no break after the last line
      {"a\n\rb", {"a", "", "b"}},          // LF CR is two breaks
      {"a\n\r", {"a", ""}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},  // an empty line counts
      {"\r\n", {""}},
      {"", {}},
      {std::string("\0abc\r\n", 6), {}},
      {std::string("1\n2\n3\nfour\0cut\n5\n", 17), {"1", "2", "3", "four"}},
      {std::string("1\n2\n3\n\0four\n", 11), {"1", "2", "3"}},
      {sjis + "\r\n" + sjis, {sjis, sjis}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(converter::SplitLines(c.bytes), c.expected);
  }
}

TEST(SettingsLines, JoinEndsEveryLineWithCrLfAndCarriesLongLinesWhole) {
  EXPECT_EQ(converter::JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(converter::JoinLines({}), "");
  const std::string long_line(5000, 'x');
  EXPECT_EQ(converter::SplitLines(long_line + "\nend"), (Lines{long_line, "end"}));
  // CR, LF and CR LF files read alike and are written back with CR LF.
  for (const char* br : {"\r\n", "\n", "\r"}) {
    const std::string bytes = std::string("h") + br + "c1" + br + "c2";
    EXPECT_EQ(converter::JoinLines(converter::SplitLines(bytes)), "h\r\nc1\r\nc2\r\n");
  }
}

// --- Reading and writing in pieces ------------------------------------------------

namespace {

struct Collector : converter::LineSplitter::Sink {
  Lines lines;
  std::string current;
  void LineBytes(std::string_view piece) override {
    EXPECT_FALSE(piece.empty());
    current += piece;
  }
  void LineEnd() override {
    lines.push_back(std::move(current));
    current.clear();
  }
};

}  // namespace

// Whatever the cut between two pieces (a CR LF pair split, a NUL at the
// start of a piece), the lines are those of the whole text.
TEST(SettingsStream, PiecesCutAnywhereGiveTheLinesOfTheWholeText) {
  const std::string texts[] = {
      "a\r\nb\r\n", "a\rb\r", "a\n\rb", "\r\n\r\n", "a\r\nb", std::string("1\n2\r3\r\nfour\0cut\n5\n", 17),
      std::string("1\r\0\n2", 6), "\x83\x5C\x95\x5C\r\n\x82\xA0",
  };
  for (const std::string& text : texts) {
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      SCOPED_TRACE(testing::PrintToString(text) + " cut at " + std::to_string(cut));
      Collector collector;
      converter::LineSplitter splitter(collector);
      const bool more = splitter.Feed(std::string_view(text).substr(0, cut));
      if (more) splitter.Feed(std::string_view(text).substr(cut));
      splitter.Finish();
      EXPECT_EQ(collector.lines, converter::SplitLines(text));
    }
  }
}

// Files larger than the read chunk, lines longer than it and a header
// longer than the part of it that is held: "Attach.cwv" is what the lines
// joined in memory give, and the summary is that of the lines.
TEST(SettingsStream, AttachWrittenInPiecesEqualsTheLinesJoinedInMemory) {
  TempDir dir;
  const ConversionOptions options{Visibility::TrayIcon, false, true, false};
  std::string long_header = fixtures::Header(converter::kKeptHeaderBytes + 3 * converter::kReadChunk + 5);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string many;
  for (int i = 0; i < 5000; ++i) many += fixtures::Command(i % 7 == 0 ? fixtures::kUrl : fixtures::kClick) + (i % 3 ? "\n" : "\r\n");
  const Case cases[] = {
      {"many lines across chunks", fixtures::Header() + "\r" + many},
      {"a header longer than the part held", long_header + "\n" + many + "last"},
      {"a header of 4096 bytes and one more", fixtures::Header(converter::kKeptHeaderBytes + 1) + "\r\nx"},
      {"a command line longer than a chunk", fixtures::Bytes(fixtures::Lines({std::string(converter::kReadChunk * 2 + 7, 'y')}))},
      {"a short header", "C" + std::string(converter::kSignatureTail) + "\nb\nc"},
      {"a CR LF across the chunk boundary", std::string(converter::kReadChunk - 1, 'z') + "\r\n" + fixtures::Header()},
      {"no lines", ""},
      {"lone CRs, a NUL and what follows it", fixtures::Header() + "\r" + many + std::string("a\rb\0", 5) + many},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WriteFile(dir.File("s.cwv"), k.bytes);
    Lines lines = converter::SplitLines(k.bytes);
    converter::SettingsSummary summary = converter::ReadSettingsSummary(dir.File("s.cwv"));
    EXPECT_EQ(summary, converter::SummariseLines(lines));
    EXPECT_EQ(summary.LineCount, lines.size());
    EXPECT_LE(summary.Header.size(), converter::kKeptHeaderBytes);

    summary.Header = converter::RewriteHeader(summary.Header, options);
    // The copy sums the file up too, as the whole read does.
    EXPECT_EQ(converter::WriteAttachStream(dir.File("s.cwv"), summary, dir.File("Attach.cwv")),
              converter::SummariseLines(lines));
    if (lines.empty()) lines.emplace_back();
    lines[0] = converter::RewriteHeader(lines[0], options);
    EXPECT_TRUE(ReadFile(dir.File("Attach.cwv")) == converter::JoinLines(lines));
  }
}

TEST(SettingsStream, AFailedAllocationNamesTheFileInJapanese) {
  try {
    converter::NamingFileOnAllocationFailure("C:\\data\\big.cwv", []() -> int { throw std::bad_alloc(); });
    FAIL() << "no error";
  } catch (const base::EOutOfMemory& e) {
    EXPECT_EQ(e.Message(), "ファイル C:\\data\\big.cwv の処理中にメモリが足りなくなりました。");
  }
  EXPECT_EQ(converter::NamingFileOnAllocationFailure("x", [] { return 7; }), 7);
}

TEST(SettingsHeader, RewriteWritesTheFourMarksAtTheirPositions) {
  const ConversionOptions all_on{Visibility::Hidden, true, true, true};
  const ConversionOptions example{Visibility::Hidden, true, false, true};
  const ConversionOptions all_off{Visibility::TrayIcon, false, false, false};

  // Headers of 71 bytes or more keep their length; only bytes 1, 57, 70, 71
  // change.
  for (size_t length : {71u, 200u, 300u}) {
    SCOPED_TRACE(length);
    const std::string h = fixtures::Header(length);
    std::string expected = h;
    expected[0] = '1', expected[56] = ')', expected[69] = '1', expected[70] = '0';
    EXPECT_EQ(converter::RewriteHeader(h, example), expected);
    expected[0] = 'C', expected[56] = '-', expected[69] = '0', expected[70] = '0';
    EXPECT_EQ(converter::RewriteHeader(h, all_off), expected);
    EXPECT_EQ(converter::RewriteHeader(converter::RewriteHeader(h, all_on), all_off), expected);
  }

  // Shorter headers grow: the marks are written whether or not the header
  // reached their positions.
  const std::string h60 = fixtures::Header(60);
  const std::string r60 = converter::RewriteHeader(h60, all_on);
  EXPECT_EQ(r60, "1" + h60.substr(1, 55) + ")" + h60.substr(57, 3) + "11");
  EXPECT_EQ(r60.size(), 62u);
  // Rewritten again (entering step 3 twice), it grows again by the same rule.
  EXPECT_EQ(converter::RewriteHeader(r60, all_off), "C" + r60.substr(1, 55) + "-" + r60.substr(57, 5) + "00");

  const std::string h15 = fixtures::Header(15);
  EXPECT_EQ(converter::RewriteHeader(h15, all_off), "C" + h15.substr(1) + "-00");
  EXPECT_EQ(converter::RewriteHeader("", all_on), "1)11");
}

TEST(SettingsHeader, SignatureTailAtBytes2To15Only) {
  const std::string good = fixtures::Header();
  std::string converted = good;
  converted[0] = '1';
  std::string upper = good;
  upper.replace(1, 10, "LICKWEAVER");
  std::string full_width = "C" + std::string("lickweaver") + "\x83\x66\x81\x5B\x83\x5E" + good.substr(15);
  std::string shifted = " " + good;
  EXPECT_TRUE(converter::HasSignatureTail(good));
  EXPECT_TRUE(converter::HasSignatureTail(converted));  // byte 1 is not looked at
  EXPECT_TRUE(converter::HasSignatureTail(good.substr(0, 15)));
  EXPECT_FALSE(converter::HasSignatureTail(good.substr(0, 14)));
  EXPECT_FALSE(converter::HasSignatureTail(upper));
  EXPECT_FALSE(converter::HasSignatureTail(full_width));
  EXPECT_FALSE(converter::HasSignatureTail(shifted));
}

TEST(SettingsFeatures, KeywordsInTheCommandFieldOfLinesOf22BytesOrMore) {
  using fixtures::Command;
  auto flags = [](Lines extra, std::string header = fixtures::Header()) {
    return converter::ScanFeatures(fixtures::Lines(std::move(extra), std::move(header)));
  };
  auto only = [](bool FeatureFlags::*member) {
    FeatureFlags f;
    f.*member = true;
    return f;
  };
  const std::string lead = "\x82";  // a lead byte: the keyword then starts on a trail byte

  EXPECT_EQ(flags({}), FeatureFlags{});
  EXPECT_EQ(flags({Command(fixtures::kUrl, 22)}), only(&FeatureFlags::NeedsWebjump));
  EXPECT_EQ(flags({Command(fixtures::kUrl, 21)}), FeatureFlags{});  // reaches byte 21 but has no field
  EXPECT_EQ(flags({Command(fixtures::kStandby)}), only(&FeatureFlags::NeedsPwrnap));
  EXPECT_EQ(flags({Command(fixtures::kHibernate)}), only(&FeatureFlags::NeedsPwrnap));
  EXPECT_EQ(flags({Command(fixtures::kImage)}), only(&FeatureFlags::NeedsImageFinder));
  // "連携" anywhere in the field: from field byte 1, 2 or 3.
  EXPECT_EQ(flags({Command(std::string(fixtures::kLinkage) + "  ")}), only(&FeatureFlags::UsesLinkage));
  EXPECT_EQ(flags({Command(" " + std::string(fixtures::kLinkage) + " ")}), only(&FeatureFlags::UsesLinkage));
  EXPECT_EQ(flags({Command(lead + std::string(fixtures::kLinkage) + " ")}), only(&FeatureFlags::UsesLinkage));
  EXPECT_EQ(flags({Command("  " + std::string(fixtures::kLinkage))}), only(&FeatureFlags::UsesLinkage));
  EXPECT_EQ(flags({Command("   " + std::string(fixtures::kLinkage))}), FeatureFlags{});  // runs past the field
  // A keyword one byte off its place counts for nothing.
  EXPECT_EQ(flags({Command(" " + std::string(fixtures::kUrl))}), FeatureFlags{});
  EXPECT_EQ(flags({"0001,0000,0000" + std::string(fixtures::kUrl) + "  ,1"}), FeatureFlags{});

  // The header is scanned like every other line; its byte 181 is the
  // message mark.
  std::string header = fixtures::Header();
  header.replace(15, 6, fixtures::kImage);
  EXPECT_EQ(flags({}, header), only(&FeatureFlags::NeedsImageFinder));
  EXPECT_EQ(flags({}, fixtures::Header(181, '1')), only(&FeatureFlags::NeedsNotepop));
  EXPECT_EQ(flags({}, fixtures::Header(300, '1')), only(&FeatureFlags::NeedsNotepop));
  std::string h180 = fixtures::Header(180);
  EXPECT_EQ(flags({}, h180 + "1").NeedsNotepop, true);
  EXPECT_EQ(flags({}, h180).NeedsNotepop, false);

  FeatureFlags all{true, true, true, true, true};
  EXPECT_EQ(flags({Command(fixtures::kStandby), Command(fixtures::kUrl), Command(fixtures::kLinkage),
                   Command(fixtures::kImage)},
                  fixtures::Header(200, '1')),
            all);
}

TEST(SettingsPaths, FoldersNamesAndExtensions) {
  struct Case {
    const char* path;
    const char* folder;
    const char* ext;
    bool uac;
    const char* proposed;
  };
  const Case cases[] = {
      {"C:\\data\\demo.cwv", "C:\\data\\", ".cwv", false, "demo.exe"},
      {"C:\\data\\demo.cwvu", "C:\\data\\", ".cwvu", true, "demo.exe"},
      {"C:\\data\\DEMO.CWVU", "C:\\data\\", ".CWVU", true, "DEMO.exe"},
      {"C:\\data\\demo.Cwvu", "C:\\data\\", ".Cwvu", true, "demo.exe"},
      {"C:\\data\\demo.cwvu.bak", "C:\\data\\", ".bak", false, "demo.cwvu.exe"},
      {"C:\\data\\my.macro.cwv", "C:\\data\\", ".cwv", false, "my.macro.exe"},
      {"C:\\data\\noext", "C:\\data\\", "", false, "noext.exe"},
      {"C:\\data.cwvu\\noext", "C:\\data.cwvu\\", "", false, "noext.exe"},
      {"C:/data/demo.cwv", "C:/data/", ".cwv", false, "demo.exe"},
      {"C:demo.cwvu", "C:", ".cwvu", true, "demo.exe"},
      {"demo.cwv", "", ".cwv", false, "demo.exe"},
      {"D:\\\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\\\xE8\xA1\xA8.cwv", "D:\\\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\\",
       ".cwv", false, "\xE8\xA1\xA8.exe"},  // "データ\表.cwv" in UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(converter::FolderOf(c.path), c.folder);
    EXPECT_EQ(converter::ExtensionOf(c.path), c.ext);
    EXPECT_EQ(converter::IsUacSettingsPath(c.path), c.uac);
    EXPECT_EQ(converter::ProposedExecutableName(c.path), c.proposed);
  }
}

// --- The operations on a conversion run ---------------------------------------

class SettingsOperations : public testing::Test {
 protected:
  TempDir dir;
  fakes::Converter c{dir.Folder(), dir.Folder()};

  std::string Put(const std::string& name, const std::string& bytes) {
    WriteFile(dir.File(name), bytes);
    return dir.File(name);
  }
  bool Analyse(const std::string& path) {
    c.view.settings_path = path;
    return converter::AnalyseSettingsFile(c.run);
  }
};

TEST_F(SettingsOperations, AnalyseLoadsLinesFolderAndFlagsAndResetsFlagsEachTime) {
  const Lines linked = fixtures::Lines({fixtures::Command(fixtures::kLinkage)});
  const std::string first = Put("linked.cwv", fixtures::Bytes(linked));
  ASSERT_TRUE(Analyse(first));
  EXPECT_EQ(c.run.Settings, converter::SummariseLines(linked));
  EXPECT_EQ(c.run.Settings.Header, linked[0]);
  EXPECT_EQ(c.run.Settings.LineCount, linked.size());
  EXPECT_EQ(c.run.SettingsFolder, dir.Folder());
  EXPECT_TRUE(c.run.FeatureFlags.UsesLinkage);

  const std::string second = Put("plain.cwv", fixtures::Bytes(fixtures::Lines()));
  ASSERT_TRUE(Analyse(second));
  EXPECT_EQ(c.run.FeatureFlags, FeatureFlags{});

  // An empty file and one that starts with NUL load with no lines.
  for (const std::string& bytes : {std::string(), std::string("\0C", 2)}) {
    ASSERT_TRUE(Analyse(Put("empty.cwv", bytes)));
    EXPECT_TRUE(c.run.Settings.Empty());
    EXPECT_FALSE(converter::ValidateSettingsFile(c.run, dir.File("empty.cwv")));
  }
  EXPECT_TRUE(c.boxes.shown.empty());
}

// The unattended run reads only the start of the file to check it; the
// copy into "Attach.cwv" finds what the rest of the file needs.
TEST_F(SettingsOperations, AFeatureFarInTheFileIsFoundByTheCopyAfterACheckOfTheStart) {
  Lines lines = fixtures::Lines();
  for (int i = 0; i < 20000; ++i) lines.push_back(fixtures::Command(fixtures::kClick));
  lines.push_back(fixtures::Command(fixtures::kImage, 33));
  c.view.settings_path = Put("far.cwv", fixtures::Bytes(lines));
  ASSERT_TRUE(converter::AnalyseSettingsFile(c.run, converter::AnalysisDepth::Start));
  ASSERT_TRUE(converter::ValidateSettingsFile(c.run, c.view.settings_path));
  EXPECT_LT(c.run.Settings.LineCount, lines.size());
  EXPECT_FALSE(c.run.FeatureFlags.NeedsImageFinder);

  converter::WriteAttachFile(c.run);
  EXPECT_EQ(c.run.Settings.LineCount, lines.size());
  EXPECT_TRUE(c.run.FeatureFlags.NeedsImageFinder);
  EXPECT_EQ(c.run.FeatureFlags, converter::SummariseLines(lines).FeatureFlags);
}

TEST_F(SettingsOperations, AnalyseOfAMissingFileWarnsOnceAndGoesBackToStep0) {
  ASSERT_TRUE(Analyse(Put("a.cwv", fixtures::Bytes(fixtures::Lines({fixtures::Command(fixtures::kUrl)})))));
  c.run.CurrentStep = 2;
  // Missing as the system says: no such file, no such folder on the way
  // (also a file standing where a folder would be), a folder, no path.
  for (const std::string& missing : {dir.File("gone.cwv"), dir.File("gone/a.cwv"), dir.File("a.cwv/b.cwv"),
                                     dir.Folder(), std::string()}) {
    SCOPED_TRACE(missing);
    c.boxes.shown.clear();
    c.run.CurrentStep = 2;
    EXPECT_FALSE(Analyse(missing));
    EXPECT_EQ(c.boxes.shown, (Lines{"warning: " + std::string(converter::kMissingFileWarning)}));
    EXPECT_EQ(c.run.CurrentStep, 0);
    EXPECT_TRUE(c.run.Settings.Empty());
    EXPECT_EQ(c.run.FeatureFlags, FeatureFlags{});
    EXPECT_EQ(c.run.SettingsFolder, dir.Folder());  // kept from the last load
  }
}

// Where the system cannot say whether the file is there, or it is there but
// cannot be read, the error names the system's reason and the step shows no
// missing-file warning.
TEST_F(SettingsOperations, AnalyseNamesTheSystemsReasonForAnyOtherFailure) {
#ifdef _WIN32
  const std::string rejected = dir.File("a<b.cwv");  // a character no name may hold
#else
  const std::string rejected = dir.File(std::string(300, 'a') + ".cwv");  // longer than a name may be
#endif
  c.run.CurrentStep = 2;
  try {
    Analyse(rejected);
    ADD_FAILURE() << "no error";
  } catch (const base::EFOpenError& e) {
    EXPECT_NE(e.ErrorCode(), 0);
    EXPECT_NE(e.ErrorCode(), kNoSuchFile);
    EXPECT_NE(e.ErrorCode(), kNoSuchFolder);
    EXPECT_EQ(e.Path(), rejected);
    EXPECT_EQ(e.Message(), WithReason("ファイル " + rejected + " は開けません", e.ErrorCode()));
  }
  EXPECT_TRUE(c.boxes.shown.empty());
  EXPECT_EQ(c.run.CurrentStep, 2);
}

// A settings file that is one of the converter's temporary files would be
// overwritten by the conversion itself: refused, by identity, before
// anything is written.
TEST_F(SettingsOperations, ATemporaryFileOfTheConverterIsRefusedAsSettingsFile) {
  const std::string bytes = fixtures::Bytes(fixtures::Lines());
  for (const char* name : {"Attach.cwv", "Player.dat"}) {
    SCOPED_TRACE(name);
    Put(name, bytes);
    c.boxes.shown.clear();
    c.run.Failure = converter::ExitCode::Unexpected;
    c.run.SettingsFolder = "earlier/";
    // Spelt through a subfolder and back: the same file all the same.
    std::filesystem::create_directories(base::PathFromUtf8(dir.File("sub")));
    const std::string path = dir.File("sub/../") + name;
    EXPECT_FALSE(Analyse(path));
    EXPECT_EQ(c.boxes.shown, (Lines{"warning: 設定ファイル " + path +
                                    " は、変換中に書き換える一時ファイルと同じファイルです。\r\n"
                                    "設定ファイルを上書きしないよう、一時フォルダ以外の場所にコピーしてから指定して下さい。"}));
    EXPECT_EQ(c.run.Failure, converter::ExitCode::SettingsUnreadable);
    EXPECT_TRUE(c.run.Settings.Empty());
    EXPECT_EQ(c.run.SettingsFolder, "earlier/");
    EXPECT_EQ(ReadFile(dir.File(name)), bytes);
  }
  // A copy of it elsewhere is a settings file like any other.
  EXPECT_TRUE(Analyse(Put("copy.cwv", bytes)));
}

// Beyond the ceiling the file is refused before it is read (it is sparse
// here: a read would take minutes).
TEST_F(SettingsOperations, ASettingsFileBeyondTheCeilingIsRefusedUnread) {
  const std::string path = Put("huge.cwv", fixtures::Bytes(fixtures::Lines()));
  std::filesystem::resize_file(base::PathFromUtf8(path), converter::kLargestExecutable + 1);
  EXPECT_FALSE(Analyse(path));
  EXPECT_EQ(c.boxes.shown, (Lines{"warning: 設定ファイル " + path +
                                  " は大きすぎるため、実行ファイルにできません。\r\n"
                                  "作成する実行ファイルは 2 GB 未満でなければなりません。"}));
  EXPECT_EQ(c.run.Failure, converter::ExitCode::SettingsUnreadable);
  EXPECT_TRUE(c.run.Settings.Empty());
  std::filesystem::remove(base::PathFromUtf8(path));
}

TEST_F(SettingsOperations, ValidateNeedsSixLinesTheSignatureAndTheFile) {
  const std::string path = Put("v.cwvu", "");
  auto validate = [&](Lines lines, const std::string& p) {
    c.run.Settings = converter::SummariseLines(lines);
    return converter::ValidateSettingsFile(c.run, p);
  };
  Lines five = fixtures::Lines();
  five.pop_back();
  std::string bad = fixtures::Header();
  bad[5] = 'K';

  c.run.IsUacSettings = false;
  EXPECT_FALSE(validate(five, path));
  EXPECT_FALSE(validate(fixtures::Lines({}, bad), path));
  EXPECT_FALSE(validate(fixtures::Lines(), dir.File("vanished.cwvu")));
  EXPECT_FALSE(c.run.IsUacSettings);  // unchanged when validation fails

  EXPECT_TRUE(validate(fixtures::Lines(), path));
  EXPECT_TRUE(c.run.IsUacSettings);
  std::string converted = fixtures::Header();
  converted[0] = '1';
  EXPECT_TRUE(validate(fixtures::Lines({}, converted), Put("v.cwv", "")));
  EXPECT_FALSE(c.run.IsUacSettings);
}

TEST_F(SettingsOperations, WriteAttachFileRewritesLine1AndWritesCrLfLines) {
  const std::string source = "h" + fixtures::Header(200).substr(1) + "\nline 2\rline 3\r\nlast";
  ASSERT_TRUE(Analyse(Put("s.cwv", source)));
  c.view.SetOptionState(converter::OptionControl::Rad2, true);
  c.view.states[converter::OptionControl::Douji] = false;
  c.view.states[converter::OptionControl::EndClose] = true;
  c.view.states[converter::OptionControl::HotClose] = false;

  converter::WriteAttachFile(c.run);
  std::string header = fixtures::Header(200);
  header[0] = 'C', header[56] = '-', header[69] = '0', header[70] = '1';
  EXPECT_EQ(c.run.Settings.Header, header);
  EXPECT_EQ(ReadFile(dir.File("Attach.cwv")), header + "\r\nline 2\r\nline 3\r\nlast\r\n");

  // A shorter earlier file is replaced, not written over.
  ASSERT_TRUE(Analyse(Put("s.cwv", fixtures::Header(200))));
  converter::WriteAttachFile(c.run);
  EXPECT_EQ(ReadFile(dir.File("Attach.cwv")), header + "\r\n");
}

TEST_F(SettingsOperations, WriteAttachFileIntoAMissingFolderRaisesTheCreationError) {
  ASSERT_TRUE(Analyse(Put("s.cwv", fixtures::Bytes(fixtures::Lines()))));
  c.run.TempFolder = dir.File("missing") + "/";
  try {
    converter::WriteAttachFile(c.run);
    FAIL() << "no error";
  } catch (const base::EFCreateError& e) {
    EXPECT_EQ(e.Message(), WithReason("ファイル " + c.run.TempFolder + "Attach.cwv を作成できません", kNoSuchFolder));
  }
  EXPECT_EQ(c.run.Settings.Header[0], '1');  // line 1 was replaced first
}

#ifdef _WIN32
// Windows enforces sharing: another program writing the settings file keeps
// the converter from reading it, and "Attach.cwv" is held with no sharing.
TEST_F(SettingsOperations, SharingIsEnforcedOnWindows) {
  const std::string path = Put("busy.cwv", fixtures::Bytes(fixtures::Lines()));
  {
    auto reader = base::FileStream::OpenRead(path, base::Share::DenyNone);  // another reader does not block
    EXPECT_TRUE(Analyse(path));
  }
  {
    auto writer = base::FileStream::Create(dir.File("busy2.cwv"), base::Share::DenyNone);
    writer.WriteBuffer("C", 1);
    c.run.SettingsFolder = "earlier\\";
    c.run.FeatureFlags.NeedsWebjump = true;
    try {
      Analyse(dir.File("busy2.cwv"));
      ADD_FAILURE() << "no error";
    } catch (const base::EFOpenError& e) {
      // Not missing: held by another program, as the system says.
      EXPECT_EQ(e.Message(), WithReason("ファイル " + dir.File("busy2.cwv") + " は開けません", 32));
    }
    EXPECT_TRUE(c.run.Settings.Empty());
    EXPECT_FALSE(c.run.FeatureFlags.NeedsWebjump);
    EXPECT_EQ(c.run.SettingsFolder, "earlier\\");
  }
  {
    ASSERT_TRUE(Analyse(path));
    auto holder = base::FileStream::Create(dir.File("Attach.cwv"), base::Share::DenyNone);
    EXPECT_THROW(converter::WriteAttachFile(c.run), base::EFCreateError);
  }
}
#endif

// The example files are the demo's and the integration tests' input: each
// must be a valid settings file that calls for exactly its feature.
TEST(ExampleFiles, EachIsValidAndCallsForItsFeature) {
  struct Case {
    const char* name;
    FeatureFlags flags;
    bool uac;
  };
  const Case cases[] = {
      {"demo.cwv", {}, false},
      {"demo_uac.cwvu", {}, true},
      {"notepop.cwv", {true, false, false, false, false}, false},
      {"standby.cwv", {false, true, false, false, false}, false},
      {"hibernate.cwv", {false, true, false, false, false}, false},
      {"url.cwv", {false, false, true, false, false}, false},
      {"linkage.cwv", {false, false, false, true, false}, false},
      {"image.cwv", {false, false, false, false, true}, false},
      {"all_features.cwv", {true, true, true, true, true}, false},
  };
  TempDir dir;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fakes::Converter c{dir.Folder(), dir.Folder()};
    c.view.settings_path = std::string(CWV_EXAMPLES_DIR) + k.name;
    ASSERT_TRUE(converter::AnalyseSettingsFile(c.run));
    EXPECT_TRUE(converter::ValidateSettingsFile(c.run, c.view.settings_path));
    EXPECT_EQ(c.run.FeatureFlags, k.flags);
    EXPECT_EQ(c.run.IsUacSettings, k.uac);
    // CR LF throughout: written again, only the marks of the header change.
    converter::WriteAttachFile(c.run);
    const std::string source = ReadFile(c.view.settings_path);
    const std::string attach = ReadFile(dir.File("Attach.cwv"));
    EXPECT_EQ(attach.substr(c.run.Settings.Header.size()), source.substr(c.run.Settings.Header.size()));
    EXPECT_EQ(c.run.Settings.Header, converter::RewriteHeader(source.substr(0, source.find('\r')), converter::CurrentOptions(c.view)));
  }
}
