// Pixseek.exe ends by itself about 60 s after its start, whether it has
// published or not, with exit code 0; until then the caption holds.

#include <gtest/gtest.h>

#include "pixseek_reader.h"

using namespace pixseek;
using testing_support::TempDir;

namespace {

TEST(PixseekLifetime, EndsAboutAMinuteAfterStartKeepingItsCaption) {
  TempDir dir;
  const std::string screen = dir.File("screen.png");
  WriteScene(screen, dir.File("button.png"));

  const auto started = std::chrono::steady_clock::now();
  Instance published = Start(Quote(dir.File("missing.png")) + " " + Quote(screen) + " 2 0");
  Instance waiting = Start(Quote(dir.File("button.png")) + " \"\" 2 0");
  ASSERT_TRUE(published.process.Handle());
  ASSERT_TRUE(waiting.process.Handle());

  // When each was last seen alive, counted from the start.
  std::chrono::steady_clock::duration lifetimes[2] = {};
  Instance* runs[2] = {&published, &waiting};
  harness::WaitUntil(
      [&] {
        bool any = false;
        for (int i = 0; i < 2; ++i) {
          if (lifetimes[i] != std::chrono::steady_clock::duration{}) continue;
          if (runs[i]->Poll() || runs[i]->process.Running()) {
            any = true;
          } else {
            lifetimes[i] = std::chrono::steady_clock::now() - started;
          }
        }
        return !any;
      },
      180s);

  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(runs[i]->process.Wait(5s), std::optional<DWORD>(0));
    // Generous bounds: the programs run under an emulator here.
    EXPECT_GE(lifetimes[i], 59s);
    EXPECT_LE(lifetimes[i], 150s);
  }

  ASSERT_FALSE(published.captions.empty());
  EXPECT_EQ(published.captions.back(), "-1,0,0,0,0,false");
  EXPECT_LE(published.captions.size(), 2u);
  ASSERT_EQ(waiting.captions.size(), 1u);
  EXPECT_EQ(waiting.captions.front(), kInitialCaption);
}

}  // namespace
