// Pixseek.exe under Wine, started and read as a player does.

#include <gtest/gtest.h>

#include "imagefinder/finder_io.h"
#include "imagefinder/image_file.h"
#include "imagefinder/matching.h"
#include "pixseek_reader.h"

using namespace pixseek;
using testing_support::TempDir;

namespace {

class Pixseek : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = dir_.File("screen.png");
    button_ = dir_.File("button.png");
    WriteScene(screen_, button_);
  }
  TempDir dir_;
  std::string screen_;
  std::string button_;
};

TEST_F(Pixseek, InstancesStartedTogetherEachPublishTheirOwnResultOnce) {
  // Japanese characters and a blank in the folder and file names.
  const std::string folder = dir_.File("画像 フォルダ");
  CreateDirectoryW(base::Widen(folder).c_str(), nullptr);
  const std::string jp_screen = folder + "\\画面.bmp";
  const std::string jp_button = folder + "\\ボタン.png";
  WriteScene(jp_screen, jp_button);

  // A worn copy of the template scores differently under each method; the
  // expected lines come from the same matching run in this process.
  const std::string worn = dir_.File("worn.png");
  {
    cv::Mat m = imagefinder::LoadImageFile(button_);
    cv::Mat scratches(m.size(), m.type());
    cv::RNG(3).fill(scratches, cv::RNG::UNIFORM, 0, 90);
    cv::subtract(m, scratches, m);
    std::vector<uchar> bytes;
    cv::imencode(".png", m, bytes);
    testing_support::WriteFile(worn, std::string(bytes.begin(), bytes.end()));
  }
  auto expected = [&](int32_t method, int32_t t) {
    imagefinder::MatchOutputs out;
    const int32_t score = imagefinder::ImgSearch(worn, screen_, method, t, out);
    return imagefinder::ResultLine(score, out);
  };
  ASSERT_NE(expected(2, 5), expected(1, 5));

  const struct {
    const char* what;
    std::string args;
    std::string line;
  } cases[] = {
      {"method 1", Quote(button_) + " " + Quote(screen_) + " 1 0", "20,37,21,24,16,true"},
      {"japanese paths", Quote(jp_button) + " " + Quote(jp_screen) + " 1 0", "20,37,21,24,16,true"},
      {"method 3, a fifth argument", Quote(button_) + " " + Quote(screen_) + " 3 0 extra", "0,37,21,24,16,true"},
      {"method abc acts as 2", Quote(worn) + " " + Quote(screen_) + " abc 5", expected(2, 5)},
      {"offset past the score", Quote(button_) + " " + Quote(screen_) + " 1 $15", "20,37,21,24,16,false"},
      {"missing file", Quote(dir_.File("missing.png")) + " " + Quote(screen_) + " 1 0", "-1,0,0,0,0,false"},
  };
  std::vector<Instance> runs;
  for (const auto& c : cases) runs.push_back(Start(c.args));
  std::vector<Instance*> all;
  for (auto& r : runs) {
    ASSERT_TRUE(r.process.Handle()) << "Pixseek.exe did not start";
    all.push_back(&r);
  }
  WaitForResults(all, 120s);
  // Keep reading for a while: the caption must not change again.
  harness::WaitUntil(
      [&] {
        for (auto& r : runs) r.Poll();
        return false;
      },
      1500ms);

  for (size_t i = 0; i < runs.size(); ++i) {
    const auto& seen = runs[i].captions;
    ASSERT_FALSE(seen.empty()) << cases[i].what << ": no window of class " << kClass;
    EXPECT_EQ(seen.back(), cases[i].line) << cases[i].what;
    // Seen from outside: the initial caption at most, then the line.
    EXPECT_LE(seen.size(), 2u) << cases[i].what;
    if (seen.size() == 2) {
      EXPECT_EQ(seen.front(), kInitialCaption) << cases[i].what;
    }
    EXPECT_TRUE(runs[i].process.Running()) << cases[i].what << ": ended before its time";
    // Read every 20 ms from its start to well after its result: never shown.
    EXPECT_FALSE(runs[i].ever_visible) << cases[i].what << ": the window was shown";
    EXPECT_FALSE(IsWindowVisible(runs[i].window)) << cases[i].what;
  }
}

TEST_F(Pixseek, FewerThanFourArgumentsEndAtOnceWithoutAResult) {
  const std::string arg_lists[] = {"", Quote(button_) + " " + Quote(screen_) + " 1"};
  std::vector<Instance> runs;
  for (const auto& args : arg_lists) runs.push_back(Start(args));
  for (auto& r : runs) {
    ASSERT_TRUE(r.process.Handle());
    // Read the window while it lasts; the program must end well before its
    // lifetime of 60 s would.
    harness::WaitUntil([&] { return !r.Poll() && !r.process.Running(); }, harness::kPatience);
    EXPECT_EQ(r.process.Wait(1s), std::optional<DWORD>(0));
    for (const auto& caption : r.captions) EXPECT_EQ(caption, kInitialCaption);
    EXPECT_FALSE(r.ever_visible) << "the window was shown";
  }
}

TEST_F(Pixseek, AnEmptyPathLeavesTheCaptionAlone) {
  Instance run = Start("\"\" " + Quote(screen_) + " 1 0");
  // A control run published meanwhile, so the empty one had time to do so.
  Instance control = Start(Quote(button_) + " " + Quote(screen_) + " 1 0");
  WaitForResults({&control}, 120s);
  ASSERT_EQ(control.Last(), "20,37,21,24,16,true");
  harness::WaitUntil(
      [&] {
        run.Poll();
        return false;
      },
      1500ms);
  EXPECT_TRUE(run.process.Running());
  EXPECT_FALSE(run.ever_visible);
  EXPECT_FALSE(control.ever_visible);
  ASSERT_EQ(run.captions.size(), 1u);
  EXPECT_EQ(run.captions.front(), kInitialCaption);
}

}  // namespace
