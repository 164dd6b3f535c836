// A conversion with a 4 MB player stub: the assembly (AssembleExecutable:
// decipher the stub into "Player.dat", check its headers, stream it and
// "Attach.cwv" into a temporary file beside the target, put that in place) against the floor of the same work done
// plainly: deciphering with the same cipher, then copying the same bytes
// with stdio. Prints the ratio of the medians; the goal is 1.15 at most.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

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

void BM_DecipherAndCopyFloor(benchmark::State& state) {
  Setup& s = Files();
  stubcipher::TBlowfish cipher;
  auto buffer = std::make_unique<char[]>(converter::kCopyChunk);
  for (auto _ : state) {
    cipher.SetKey(kKey);
    cipher.DecryptFile(s.dir.File("Cwvcom.dat"), s.dir.File("floor.dat"));
    cipher.Burn();
    std::FILE* out = std::fopen(s.dir.File("floor.exe").c_str(), "wb");
    AppendPlain(out, s.dir.File("floor.dat"), buffer.get(), converter::kCopyChunk);
    AppendPlain(out, s.dir.File("Attach.cwv"), buffer.get(), converter::kCopyChunk);
    std::fclose(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kStubBytes);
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

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto build = reporter.median_ms.find("BM_BuildExecutable");
  auto floor = reporter.median_ms.find("BM_DecipherAndCopyFloor");
  if (build != reporter.median_ms.end() && floor != reporter.median_ms.end() && floor->second > 0)
    std::printf("ratio BuildExecutable / floor (4 MB stub, medians): %.3f (%.1f ms / %.1f ms; goal <= 1.15)\n",
                build->second / floor->second, build->second, floor->second);
  benchmark::Shutdown();
  return 0;
}
