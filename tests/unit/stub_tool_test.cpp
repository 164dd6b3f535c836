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

ToolRun Tool(const std::vector<std::string>& args, const std::string& folder) {
  std::ostringstream out, err;
  int code = tools::RunStubTool(args, folder, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace

TEST(KeyPhrase, IniLookup) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: not found
  };
  const Case cases[] = {
      {"[Stub]\r\nKeyPhrase=Secret One\r\n", "Secret One"},
      {"[other]\nKeyPhrase=no\n[ stub ]\n  keyphrase =  spaced  \n", "spaced"},
      {"[Stub]\nKeyPhrase=\"quoted value \"\n", "quoted value "},
      {"; KeyPhrase=x\n[Stub]\n;KeyPhrase=commented\n", nullptr},
      {"KeyPhrase=outside\n", nullptr},
      {"[Stub]\nKeyPhraseX=other\n", nullptr},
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
  WriteFile(dir.File("Cwvpack.ini"), "[Stub]\r\n");
  EXPECT_EQ(stubcipher::ReadKeyPhrase(dir.Folder()), "Tandem Quills");
  WriteFile(dir.File("Cwvpack.ini"), "[Stub]\r\nKeyPhrase=Other Phrase\r\n");
  EXPECT_EQ(stubcipher::ReadKeyPhrase(dir.Folder()), "Other Phrase");
}

TEST(StubTool, PackAndUnpackRoundTripWithoutPrintingTheKey) {
  TempDir dir;
  const std::string player = PatternBytes(10000);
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

TEST(StubTool, KeyFromTheSettingOrFromAKeyFile) {
  TempDir dir;
  WriteFile(dir.File("player.exe"), "MZ player");
  WriteFile(dir.File("key.txt"), "Another Phrase\r\n");
  ASSERT_EQ(Tool({"pack", dir.File("player.exe"), dir.File("a.dat"), "--key-file", dir.File("key.txt")}, dir.Folder()).code, 0);
  // The default phrase does not decipher it to the original...
  Tool({"unpack", dir.File("a.dat"), dir.File("wrong.exe")}, dir.Folder());
  EXPECT_NE(ReadFile(dir.File("wrong.exe")), "MZ player");
  // ...the same phrase given as the setting beside the tool does.
  WriteFile(dir.File("Cwvpack.ini"), "[Stub]\nKeyPhrase=Another Phrase\n");
  ASSERT_EQ(Tool({"unpack", dir.File("a.dat"), dir.File("right.exe")}, dir.Folder()).code, 0);
  EXPECT_EQ(ReadFile(dir.File("right.exe")), "MZ player");
}

TEST(StubTool, BadInputLeavesTheOutputAsItWas) {
  TempDir dir;
  WriteFile(dir.File("ragged.dat"), "123");
  WriteFile(dir.File("empty.txt"), "");
  WriteFile(dir.File("out.exe"), "earlier");
  const std::vector<std::vector<std::string>> calls = {
      {"unpack", dir.File("ragged.dat"), dir.File("out.exe")},
      {"unpack", dir.File("missing.dat"), dir.File("out.exe")},
      {"pack", dir.File("missing.exe"), dir.File("out.exe")},
      {"pack", dir.File("ragged.dat"), dir.File("out.exe"), "--key-file", dir.File("empty.txt")},
      {"pack", dir.File("ragged.dat"), dir.File("out.exe"), "--key-file", dir.File("nokey.txt")},
  };
  for (const auto& args : calls) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    ToolRun r = Tool(args, dir.Folder());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cwvstub: "), std::string::npos);
    EXPECT_EQ(ReadFile(dir.File("out.exe")), "earlier");
    EXPECT_FALSE(Exists(dir.File("out.exe.part")));
  }
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"pack", "a"}, {"crunch", "a", "b"}, {"pack", "a", "b", "--key-file"}}) {
    EXPECT_EQ(Tool(args, dir.Folder()).code, 2);
  }
}
