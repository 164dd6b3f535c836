#include "tools/stub_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "stubcipher/KeyPhrase.h"
#include "test_support.h"

using namespace testing_support;

namespace {

struct ToolRun {
  int code;
  std::string out, err;
};

// Arguments start at the command, without a program name. String streams take the place of the
// console, so the printed text can be searched.
ToolRun Tool(const std::vector<std::string>& args, const std::string& folder) {
  std::ostringstream out, err;
  int code = tools::RunStubTool(args, folder, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace

TEST(KeyPhrase, IniLookup) {
  struct Case {
    std::string text;
    const char* expected;  // nullptr: not found
  };
  const Case cases[] = {
      {"[Stub]\r\nKeyPhrase=Secret One\r\n", "Secret One"},
      {"[other]\nKeyPhrase=no\n[ stub ]\n  keyphrase =  spaced  \n", "spaced"},
      {"[Stub]\nKeyPhrase=\"quoted value \"\n", "quoted value "},
      {"; KeyPhrase=x\n[Stub]\n;KeyPhrase=commented\n", nullptr},
      {"KeyPhrase=outside\n", nullptr},
      {"[Stub]\nKeyPhraseX=other\n", nullptr},
      // As the system reads it: only the first section of the name, and a
      // NUL ends the value.
      {"[Stub]\nOther=1\n[Other]\n[Stub]\nKeyPhrase=second\n", nullptr},
      {"[Stub]\nKeyPhrase=first\n[Stub]\nKeyPhrase=second\n", "first"},
      {std::string("[Stub]\nKeyPhrase=ab\0cd\n", 23), "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = stubcipher::FindIniValue(c.text, "Stub", "KeyPhrase");
    if (c.expected) {
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(*v, c.expected);
    } else {
      EXPECT_FALSE(v.has_value());
    }
  }
}

TEST(KeyPhrase, ShippedValueUnlessTheSettingSaysOtherwise) {
  TempDir dir;
  EXPECT_EQ(stubcipher::ReadKeyPhrase(dir.Folder()), "Tandem Quills");
  // A file with the section but without the key must act like no file.
  WriteFile(dir.File("Cwvpack.ini"), "[Stub]\r\n");
  EXPECT_EQ(stubcipher::ReadKeyPhrase(dir.Folder()), "Tandem Quills");
  WriteFile(dir.File("Cwvpack.ini"), "[Stub]\r\nKeyPhrase=Other Phrase\r\n");
  EXPECT_EQ(stubcipher::ReadKeyPhrase(dir.Folder()), "Other Phrase");
}

namespace {

// The UTF-16 form of an ASCII text, with its byte-order mark.
std::string Utf16(std::string_view ascii, bool little_endian) {
  std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    // For 'A' little endian gives 41 00 and big endian 00 41.
    out += little_endian ? c : '\0';
    out += little_endian ? '\0' : c;
  }
  return out;
}

}  // namespace

// The file as editors save it: the Windows profile functions read all of
// these, and so must the converter and the stub tool.
TEST(KeyPhrase, ReadFromEveryEncodingAndLineEndThatWindowsReads) {
  // The wrong phrase comes first, in another section, so a lookup that ignored sections would be
  // caught.
  const std::string ini = "; settings\r\n[Other]\r\nKeyPhrase=wrong\r\n[Stub]\r\nKeyPhrase=Other Phrase\r\n";
  std::string cr_only = ini;
  std::erase(cr_only, '\n');
  std::string lf_only = ini;
  std::erase(lf_only, '\r');
  struct Case {
    const char* name;
    // A std::string and not a char pointer, as the UTF-16 forms hold zero bytes that would end a C
    // string early.
    std::string bytes;
  };
  const Case cases[] = {
      {"ANSI, CR LF", ini},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + ini},
      {"UTF-16 LE with its mark", Utf16(ini, true)},
      {"UTF-16 BE with its mark", Utf16(ini, false)},
      {"CR only", cr_only},
      {"LF only", lf_only},
      {"UTF-8 mark and CR only", "\xEF\xBB\xBF" + cr_only},
      {"UTF-16 LE and CR only", Utf16(cr_only, true)},
      {"mark then the section at once", "\xEF\xBB\xBF[Stub]\nKeyPhrase=Other Phrase"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Decoding and lookup are checked in memory first and then through the file, so a failure
    // shows which half broke.
    EXPECT_EQ(stubcipher::FindIniValue(stubcipher::DecodeIniText(c.bytes), "Stub", "KeyPhrase"), "Other Phrase");
    WriteFile(dir.File("Cwvpack.ini"), c.bytes);
    EXPECT_EQ(stubcipher::ReadKeyPhrase(dir.Folder()), "Other Phrase");
  }
  // Without the setting, in any encoding, the shipped phrase.
  for (const std::string& bytes : {Utf16("[Stub]\r\n", true), std::string("\xEF\xBB\xBF"), std::string("\xFF\xFE")}) {
    WriteFile(dir.File("Cwvpack.ini"), bytes);
    EXPECT_EQ(stubcipher::ReadKeyPhrase(dir.Folder()), "Tandem Quills");
  }
  // A text beyond ASCII in UTF-16 comes back as UTF-8.
  EXPECT_EQ(stubcipher::DecodeIniText(std::string("\xFF\xFE\x75\x97", 4)), "\xE9\x9D\xB5");  // U+9775
}

TEST(StubTool, PackAndUnpackRoundTripWithoutPrintingTheKey) {
  TempDir dir;
  const std::string player = PeImage(10000);
  WriteFile(dir.File("player.exe"), player);
  ToolRun pack = Tool({"pack", dir.File("player.exe"), dir.File("Cwvcom.dat")}, dir.Folder());
  ASSERT_EQ(pack.code, 0) << pack.err;
  EXPECT_EQ(ReadFile(dir.File("Cwvcom.dat")).size(), 10000u + 8u);
  ToolRun unpack = Tool({"unpack", dir.File("Cwvcom.dat"), dir.File("back.exe")}, dir.Folder());
  ASSERT_EQ(unpack.code, 0) << unpack.err;
  EXPECT_EQ(ReadFile(dir.File("back.exe")), player);
  EXPECT_FALSE(Exists(dir.File("back.exe.part")));
  for (const auto& text : {pack.out, pack.err, unpack.out, unpack.err}) EXPECT_EQ(text.find("Tandem"), std::string::npos);
}

// The phrase from a plain key file (its first line), or from a settings
// file as the converter reads Cwvpack.ini; a stub that the phrase does not
// decipher to a complete executable is refused and nothing is written.
TEST(StubTool, KeyFromTheSettingOrFromAKeyFile) {
  TempDir dir;
  const std::string player = PeImage(0x1800, 7);
  WriteFile(dir.File("player.exe"), player);
  WriteFile(dir.File("key.txt"), "Another Phrase\r\n");
  ASSERT_EQ(Tool({"pack", dir.File("player.exe"), dir.File("a.dat"), "--key-file", dir.File("key.txt")}, dir.Folder()).code, 0);
  struct Case {
    const char* name;
    std::string key_file;  // empty: the setting beside the tool
    bool deciphers;
  };
  const Case cases[] = {
      {"the shipped phrase", "", false},
      {"the same first line", "Another Phrase\n", true},
      {"a settings file with the phrase", "; comment\r\n[Stub]\r\nKeyPhrase=Another Phrase\r\n", true},
      {"a settings file in UTF-16", Utf16("[Stub]\nKeyPhrase=Another Phrase", true), true},
      {"a settings file without the key: the shipped phrase, not its first line", "[Stub]\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"unpack", dir.File("a.dat"), dir.File("out.exe")};
    if (!c.key_file.empty()) {
      WriteFile(dir.File("key.ini"), c.key_file);
      args.insert(args.end(), {"--key-file", dir.File("key.ini")});
    }
    WriteFile(dir.File("out.exe"), "earlier");
    ToolRun r = Tool(args, dir.Folder());
    EXPECT_EQ(r.code, c.deciphers ? 0 : 1) << r.err;
    EXPECT_EQ(ReadFile(dir.File("out.exe")), c.deciphers ? player : "earlier");
    EXPECT_FALSE(Exists(dir.File("out.exe.part")));
    if (!c.deciphers) {
      EXPECT_NE(r.err.find("does not decipher to a complete Windows executable"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
  // The same phrase given as the setting beside the tool.
  WriteFile(dir.File("Cwvpack.ini"), "[Stub]\nKeyPhrase=Another Phrase\n");
  ASSERT_EQ(Tool({"unpack", dir.File("a.dat"), dir.File("right.exe")}, dir.Folder()).code, 0);
  EXPECT_EQ(ReadFile(dir.File("right.exe")), player);
}

// What deciphers under the right phrase but is no player: a file cut short
// before it was enciphered, and one whose checksum does not hold.
TEST(StubTool, RefusesWhatIsNoCompleteExecutable) {
  TempDir dir;
  std::string cut = PeImage(0x1800, 3).substr(0, 0x1000);
  std::string damaged = PeImage(0x1800, 3);
  damaged[0x80 + 24 + 64] = 1;  // a checksum that the bytes do not give
  for (const std::string& bytes : {cut, damaged, PatternBytes(5000)}) {
    WriteFile(dir.File("in.exe"), bytes);
    ASSERT_EQ(Tool({"pack", dir.File("in.exe"), dir.File("s.dat")}, dir.Folder()).code, 0);
    ToolRun r = Tool({"unpack", dir.File("s.dat"), dir.File("out.exe")}, dir.Folder());
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(Exists(dir.File("out.exe")));
    EXPECT_FALSE(Exists(dir.File("out.exe.part")));
  }
}

TEST(StubTool, BadInputLeavesTheOutputAsItWas) {
  TempDir dir;
  WriteFile(dir.File("ragged.dat"), "123");
  WriteFile(dir.File("empty.txt"), "");
  // Known content in the output's place, so any write to it shows.
  WriteFile(dir.File("out.exe"), "earlier");
  // The last two calls fail on the key file, empty or missing: a key file that was asked for is
  // not silently replaced by the shipped phrase.
  const std::vector<std::vector<std::string>> calls = {
      {"unpack", dir.File("ragged.dat"), dir.File("out.exe")},
      {"unpack", dir.File("missing.dat"), dir.File("out.exe")},
      {"pack", dir.File("missing.exe"), dir.File("out.exe")},
      {"pack", dir.File("ragged.dat"), dir.File("out.exe"), "--key-file", dir.File("empty.txt")},
      {"pack", dir.File("ragged.dat"), dir.File("out.exe"), "--key-file", dir.File("nokey.txt")},
  };
  for (const auto& args : calls) {
    // Reads two arguments, which each of these calls has; the list further down includes an empty
    // one.
    SCOPED_TRACE(args[0] + " " + args[1]);
    ToolRun r = Tool(args, dir.Folder());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cwvstub: "), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("out.exe")), "earlier");
    EXPECT_FALSE(Exists(dir.File("out.exe.part")));
  }
  // A wrong command line gives 2, apart from the 1 of a failed job: no arguments, too few, an
  // unknown command, and an option without its value.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"pack", "a"}, {"crunch", "a", "b"}, {"pack", "a", "b", "--key-file"}}) {
    EXPECT_EQ(Tool(args, dir.Folder()).code, 2);
  }
}
