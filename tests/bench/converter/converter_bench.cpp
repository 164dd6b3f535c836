// A conversion with a 4 MB player stub: the assembly (AssembleExecutable:
// decipher the stub into "Player.dat", check its headers, stream it and
// "Attach.cwv" into a temporary file beside the target, put that in place) against the floor of the same work done
// plainly: deciphering with the same cipher, then copying the same bytes
// with stdio. Prints the ratio of the medians; the goal is 1.15 at most.
//
// And a whole unattended conversion of a 64 MB settings file read and
// written in pieces (the check of its start, "Attach.cwv" with the
// features summed up on the way, assembly) against the floor of the
// same files made plainly: the stub deciphered, the settings copied as they
// are into "Attach.cwv", both copied into the executable. Printed as
// "stream/whole 64MB: <ratio>"; the goal is 1.05 at most.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "converter/assembly.h"
#include "converter/conversion_run.h"
#include "converter/fakes.h"
#include "converter/settings_fixtures.h"
#include "test_support.h"
#include "tools/stub_tool.h"

namespace {

constexpr size_t kStubBytes = 4 << 20;
const char kKey[] = "Tandem Quills";

// The files of one conversion, made once.
struct Setup {
  testing_support::TempDir dir;
  std::string program = dir.File("");
  Setup() {
    testing_support::WriteFile(dir.File("Cwvcom.dat"),
                               tools::PackStub(testing_support::PeImage(kStubBytes, 3), kKey));
    testing_support::WriteFile(dir.File("Attach.cwv"), fixtures::Bytes(fixtures::Lines()));
  }
};

Setup& Files() {
  static Setup setup;
  return setup;
}

constexpr size_t kBigSettingsBytes = 64 << 20;

// A settings file of 64 MB: the header and commands of every feature,
// lines ending in CR LF like the macro tool writes them.
struct BigSetup {
  testing_support::TempDir dir;
  BigSetup() {
    testing_support::WriteFile(dir.File("Cwvcom.dat"),
                               tools::PackStub(testing_support::PeImage(kStubBytes, 3), kKey));
    std::string bytes = fixtures::Bytes(fixtures::Lines());
    const std::string block = fixtures::Bytes({fixtures::Command(fixtures::kClick), fixtures::Command(fixtures::kWait),
                                               fixtures::Command(fixtures::kUrl, 60), fixtures::Command(fixtures::kImage, 33)});
    bytes.reserve(kBigSettingsBytes + block.size());
    while (bytes.size() < kBigSettingsBytes) bytes += block;
    testing_support::WriteFile(dir.File("big.cwv"), bytes);
  }
};

BigSetup& BigFiles() {
  static BigSetup setup;
  return setup;
}

void BM_BuildExecutable(benchmark::State& state) {
  Setup& s = Files();
  fakes::Converter c{s.dir.Folder(), s.dir.Folder()};
  c.run.SettingsFolder = s.dir.Folder();
  c.view.executable_name = "demo.exe";
  for (auto _ : state) {
    if (converter::AssembleExecutable(c.run) != converter::AssemblyResult::Written)
      state.SkipWithError("no executable");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStubBytes);
}

void AppendPlain(std::FILE* out, const std::string& path, char* buffer, size_t size) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  while (size_t n = std::fread(buffer, 1, size, in)) std::fwrite(buffer, 1, n, out);
  std::fclose(in);
}

// The floor of an assembly: the stub deciphered into floor.dat, then
// floor.exe written as floor.dat followed by the settings, plainly copied.
template <typename Dir>
void DecipherAndJoin(stubcipher::TBlowfish& cipher, const Dir& dir, const std::string& settings, char* buffer) {
  cipher.SetKey(kKey);
  cipher.DecryptFile(dir.File("Cwvcom.dat"), dir.File("floor.dat"));
  cipher.Burn();
  std::FILE* out = std::fopen(dir.File("floor.exe").c_str(), "wb");
  AppendPlain(out, dir.File("floor.dat"), buffer, converter::kCopyChunk);
  AppendPlain(out, settings, buffer, converter::kCopyChunk);
  std::fclose(out);
}

void BM_DecipherAndCopyFloor(benchmark::State& state) {
  Setup& s = Files();
  stubcipher::TBlowfish cipher;
  auto buffer = std::make_unique<char[]>(converter::kCopyChunk);
  for (auto _ : state) DecipherAndJoin(cipher, s.dir, s.dir.File("Attach.cwv"), buffer.get());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStubBytes);
}

void BM_StreamedConversion64MB(benchmark::State& state) {
  BigSetup& s = BigFiles();
  fakes::Converter c{s.dir.Folder(), s.dir.Folder()};
  c.view.settings_path = s.dir.File("big.cwv");
  c.view.executable_name = "big.exe";
  for (auto _ : state) {
    // As the unattended run does it: the start of the file tells a settings
    // file, the copy reads the whole.
    if (!converter::AnalyseSettingsFile(c.run, converter::AnalysisDepth::Start) ||
        !converter::ValidateSettingsFile(c.run, c.view.settings_path))
      state.SkipWithError("not a settings file");
    converter::WriteAttachFile(c.run);
    if (converter::AssembleExecutable(c.run) != converter::AssemblyResult::Written)
      state.SkipWithError("no executable");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigSettingsBytes);
}

void CopyPlain(const std::string& from, const std::string& to, char* buffer) {
  std::FILE* out = std::fopen(to.c_str(), "wb");
  AppendPlain(out, from, buffer, converter::kCopyChunk);
  std::fclose(out);
}

void BM_DecipherAndCopyFloor64MB(benchmark::State& state) {
  BigSetup& s = BigFiles();
  stubcipher::TBlowfish cipher;
  auto buffer = std::make_unique<char[]>(converter::kCopyChunk);
  for (auto _ : state) {
    CopyPlain(s.dir.File("big.cwv"), s.dir.File("floor.cwv"), buffer.get());
    DecipherAndJoin(cipher, s.dir, s.dir.File("floor.cwv"), buffer.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigSettingsBytes);
}

// Keeps the median real time of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> median_ms;
  RatioReporter() : ConsoleReporter(OO_None) {}  // plain lines, for logs and grep
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.aggregate_name == "median") median_ms[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_BuildExecutable)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_DecipherAndCopyFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

BENCHMARK(BM_StreamedConversion64MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_DecipherAndCopyFloor64MB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

int main(int argc, char** argv) {
  // Repetitions of the benchmarks run interleaved in random order, so that a
  // change in the machine's load or its disk's write-back during the run
  // falls on both sides of a ratio alike. A flag given on the command line
  // still decides.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto build = reporter.median_ms.find("BM_BuildExecutable");
  auto floor = reporter.median_ms.find("BM_DecipherAndCopyFloor");
  if (build != reporter.median_ms.end() && floor != reporter.median_ms.end() && floor->second > 0)
    std::printf("ratio BuildExecutable / floor (4 MB stub, medians): %.3f (%.1f ms / %.1f ms; goal <= 1.15)\n",
                build->second / floor->second, build->second, floor->second);
  auto stream = reporter.median_ms.find("BM_StreamedConversion64MB");
  auto stream_floor = reporter.median_ms.find("BM_DecipherAndCopyFloor64MB");
  if (stream != reporter.median_ms.end() && stream_floor != reporter.median_ms.end() && stream_floor->second > 0)
    std::printf("stream/whole 64MB: %.3f (%.1f ms / %.1f ms, medians; goal <= 1.05)\n",
                stream->second / stream_floor->second, stream->second, stream_floor->second);
  benchmark::Shutdown();
  return 0;
}
