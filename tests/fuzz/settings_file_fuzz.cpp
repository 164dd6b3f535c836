// The settings file as the converter reads it: the bytes cut into lines, the
// signature, the features of the command fields and the rewritten header;
// and the settings path as the wizard takes it apart.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/settings_file.h"
#include "fuzz_support.h"

using namespace converter;

namespace {

// Collects what a line splitter hands on.
struct Collector : LineSplitter::Sink {
  std::vector<std::string> lines;
  std::string current;
  void LineBytes(std::string_view piece) override { current += piece; }
  void LineEnd() override { lines.push_back(std::move(current)); current.clear(); }
};

// The length of a header of n bytes once its four marks are written.
size_t RewrittenSize(size_t n) {
  auto clip = [](size_t v, size_t lo, size_t hi) { return v < lo ? 0 : std::min(v, hi) - lo; };
  return 4 + clip(n, 1, 56) + clip(n, 57, 69) + (n > 71 ? n - 71 : 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> lines = SplitLines(bytes);
  // A NUL ends the text; the breaks belong to no line.
  FUZZ_CHECK(lines == SplitLines(bytes.substr(0, bytes.find('\0'))));
  size_t carried = 0;
  for (const auto& line : lines) {
    FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    carried += line.size();
  }
  FUZZ_CHECK(carried <= size);
  // Written out and read again, the lines come back as they were.
  FUZZ_CHECK(SplitLines(JoinLines(lines)) == lines);

  const FeatureFlags features = ScanFeatures(lines);
  FUZZ_CHECK(features == ScanFeatures(SplitLines(JoinLines(lines))));

  // Read in pieces, cut anywhere (here in three, where the input says), the
  // bytes give the same lines and the same summary.
  const size_t cut1 = size == 0 ? 0 : data[0] % (size + 1);
  const size_t cut2 = size == 0 ? 0 : cut1 + (size - cut1) / 2;
  Collector collector;
  LineSplitter split(collector);
  SettingsScanner scanner;
  LineSplitter scan(scanner);
  for (auto piece : {bytes.substr(0, cut1), bytes.substr(cut1, cut2 - cut1), bytes.substr(cut2)}) {
    split.Feed(piece);
    scan.Feed(piece);
  }
  split.Finish();
  scan.Finish();
  FUZZ_CHECK(collector.lines == lines);
  const SettingsSummary summary = scanner.Summary();
  FUZZ_CHECK(summary == SummariseLines(lines));
  FUZZ_CHECK(summary.FeatureFlags == features);
  FUZZ_CHECK(summary.LineCount == lines.size());

  // Written in pieces from the file, "Attach.cwv" is the lines joined with the
  // header rewritten, as when they were all held in memory. Files cost more
  // than all the rest: one input in four goes through them.
  if (size % 4 == 0) {
    const std::string& folder = fuzz::ScratchFolder();
    fuzz::WriteWholeFile(folder + "s.cwv", bytes);
    SettingsSummary rewritten = summary;
    ConversionOptions options;
    options.Visibility = (size & 1) ? Visibility::Hidden : Visibility::TrayIcon;
    rewritten.Header = RewriteHeader(summary.Header, options);
    WriteAttachStream(folder + "s.cwv", rewritten, folder + "Attach.cwv");
    std::vector<std::string> expected = lines.empty() ? std::vector<std::string>{""} : lines;
    expected[0] = RewriteHeader(expected[0], options);
    FUZZ_CHECK(fuzz::ReadWholeFile(folder + "Attach.cwv") == JoinLines(expected));
  }

  if (!lines.empty()) {
    const std::string& header = lines.front();
    const bool signed_header = HasSignatureTail(header);
    FUZZ_CHECK(!signed_header || header.size() >= 15);
    // Every mark on and off, and the combination that the input's size picks.
    for (const int bits : {0, 15, static_cast<int>(size % 16)}) {
      ConversionOptions options;
      options.ExitOnControlKey = bits & 1;
      options.Visibility = (bits & 2) ? Visibility::Hidden : Visibility::TrayIcon;
      options.StartAtLaunch = bits & 4;
      options.ExitAtEnd = bits & 8;
      const std::string out = RewriteHeader(header, options);
      FUZZ_CHECK(out.size() == RewrittenSize(header.size()));
      FUZZ_CHECK(out[0] == (options.ExitOnControlKey ? '1' : 'C'));
      if (header.size() >= 15) FUZZ_CHECK(HasSignatureTail(out) == signed_header);
      if (header.size() >= 71) {
        // Only the four marks change.
        FUZZ_CHECK(out[56] == (options.Visibility == Visibility::Hidden ? ')' : '-'));
        FUZZ_CHECK(out[69] == (options.StartAtLaunch ? '1' : '0'));
        FUZZ_CHECK(out[70] == (options.ExitAtEnd ? '1' : '0'));
        std::string expected = header;
        expected[0] = out[0];
        expected[56] = out[56];
        expected[69] = out[69];
        expected[70] = out[70];
        FUZZ_CHECK(out == expected);
      }
    }
  }

  // The same bytes as a settings path typed into the wizard.
  const std::string path(bytes);
  FUZZ_CHECK(FolderOf(path) + FileNameOf(path) == path);
  const std::string name = FileNameOf(path);
  const std::string extension = ExtensionOf(path);
  FUZZ_CHECK(name.size() >= extension.size() && name.ends_with(extension));
  const std::string proposed = ProposedExecutableName(path);
  FUZZ_CHECK(proposed.ends_with(".exe"));
  FUZZ_CHECK(proposed == name.substr(0, name.size() - extension.size()) + ".exe");
  (void)IsUacSettingsPath(path);
  return 0;
}
