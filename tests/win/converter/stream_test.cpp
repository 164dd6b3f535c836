// Big settings files, converted unattended: a 300 MB file converts with the
// converter's peak working set under 64 MB and gives the right bytes, and a
// conversion killed while it writes "Attach.cwv" or while it writes the
// executable leaves the earlier executable as it was and nothing that the
// next conversion of the same output leaves behind. Killed under Cwvpack.com,
// such a conversion is no success: Cwvpack.com says what is left and ends
// with code 8.
//
// The big files are written and compared in pieces: this test is a 32-bit
// process too, and holds no more of them than a chunk.

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "converter_harness.h"
#include "converter/texts.h"
#include "expected_output.h"

using namespace cwvtest;
using Texts = std::vector<std::string>;

namespace {

constexpr size_t kChunk = 1 << 20;

class Stream : public Installation {
 protected:
  // A settings file of at least size bytes, written in pieces: the demo's
  // lines, then the same megabyte of plain waits over and over. Lines end
  // in CR LF, so the converter changes nothing but the header's marks.
  void WriteBigSettings(const std::string& path, uint64_t size) {
    const std::string block = SettingsOfSize("", kChunk);
    std::ofstream out(base::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    const std::string head = ReadBytes(ExampleFile("demo.cwv"));
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    for (uint64_t written = head.size(); written < size; written += block.size())
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    ASSERT_TRUE(out.good()) << path;
  }

  // True when the executable is the deciphered stub followed by the
  // settings file with the default marks, compared piece by piece.
  ::testing::AssertionResult ConvertedFrom(const std::string& exe, const std::string& settings) {
    const std::string player = DecipheredStub(install, "Cwvcom.dat", root + "player.plain");
    std::ifstream out(base::PathFromUtf8(exe), std::ios::binary);
    std::ifstream in(base::PathFromUtf8(settings), std::ios::binary);
    if (!out || !in) return ::testing::AssertionFailure() << "cannot open " << exe << " or " << settings;
    auto a = std::make_unique<char[]>(kChunk);
    auto b = std::make_unique<char[]>(kChunk);
    out.read(a.get(), static_cast<std::streamsize>(player.size()));
    if (static_cast<size_t>(out.gcount()) != player.size() || std::string(a.get(), player.size()) != player)
      return ::testing::AssertionFailure() << "the executable does not start with the player";
    for (uint64_t offset = 0;; offset += kChunk) {
      in.read(b.get(), kChunk);
      const auto n = static_cast<size_t>(in.gcount());
      out.read(a.get(), static_cast<std::streamsize>(n + (n < kChunk ? 1 : 0)));  // one more at the end: none
      if (offset == 0 && n > 70) b[0] = '1', b[56] = ')', b[69] = '1', b[70] = '1';
      if (static_cast<size_t>(out.gcount()) != n || std::memcmp(a.get(), b.get(), n) != 0)
        return ::testing::AssertionFailure() << "the settings differ in the megabyte at " << offset;
      if (n < kChunk) return ::testing::AssertionSuccess();
    }
  }

  SIZE_T PeakOfConversion(const std::string& settings);

  std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(base::PathFromUtf8(folder)))
      names.push_back(base::PathToUtf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
};

uint64_t SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!GetFileAttributesExW(base::Widen(path).c_str(), GetFileExInfoStandard, &d)) return 0;
  return (uint64_t{d.nFileSizeHigh} << 32) | d.nFileSizeLow;
}

}  // namespace

TEST_F(Stream, A300MBSettingsFileConvertsInBoundedMemoryToTheRightBytes) {
  const std::string settings = data + "big.cwv";
  WriteBigSettings(settings, 300ull << 20);
  ASSERT_GE(SizeOf(settings), 300ull << 20);

  // What Wine and the program take whatever the file: a small conversion.
  CopyInto(ExampleFile("demo.cwv"), data + "small.cwv");
  const SIZE_T small = PeakOfConversion(data + "small.cwv");
  std::printf("peak working set of a conversion of the demo: %.1f MB\n", small / 1048576.0);
  std::filesystem::remove(base::PathFromUtf8(data + "small.cwv"));
  std::filesystem::remove(base::PathFromUtf8(data + "small.exe"));

  const SIZE_T peak = PeakOfConversion(settings);
  ASSERT_GT(peak, 0u) << "no reading of the working set";
  std::printf("peak working set of a 300 MB conversion: %.1f MB\n", peak / 1048576.0);
  EXPECT_LT(peak, SIZE_T{64} << 20);

  EXPECT_TRUE(ConvertedFrom(data + "big.exe", settings));
  EXPECT_EQ(FilesIn(data), (Texts{"big.cwv", "big.exe"}));
  std::filesystem::remove(base::PathFromUtf8(temp + "Attach.cwv"));
}

// Converts the settings file unattended and returns the peak working set of
// the converter (0 when it could not be read); the run must end with 0
// and show no box.
SIZE_T Stream::PeakOfConversion(const std::string& settings) {
  harness::Process p = harness::Start(install + "Cwvpack.exe", "-s \"" + settings + "\"");
  EXPECT_TRUE(p.Handle());
  if (!p.Handle()) return 0;
  // The peak is read while the program runs (its counters go with it); it
  // only ever grows, so the last reading before the end is the peak of the
  // whole run but for its last moments, which free rather than take.
  SIZE_T peak = 0;
  std::optional<DWORD> code;
  harness::WaitUntil(
      [&] {
        PROCESS_MEMORY_COUNTERS pmc{};
        pmc.cb = sizeof pmc;
        if (GetProcessMemoryInfo(p.Handle(), &pmc, sizeof pmc)) peak = std::max(peak, pmc.PeakWorkingSetSize);
        auto boxes = harness::TopWindows("#32770", p.Pid());
        if (!boxes.empty() && IsWindowVisible(boxes.front())) {
          ADD_FAILURE() << "a box: " << harness::ReadMessageBox(boxes.front()).text;
          harness::PressButton(boxes.front(), IDOK);
        }
        code = p.Wait(std::chrono::milliseconds(0));
        return code.has_value();
      },
      600s);
  EXPECT_EQ(code, 0u) << settings;
  return peak;
}

TEST_F(Stream, AConversionKilledAtAnyMomentLeavesNothingAfterTheNextConversion) {
  const std::string settings = data + "big.cwv";
  WriteBigSettings(settings, 160ull << 20);
  const uint64_t size = SizeOf(settings);
  const std::string attach = temp + "Attach.cwv";
  const std::string partial = data + "big.exe.part";
  struct Case {
    const char* moment;
    std::function<bool()> reached;
  };
  // The unattended run reads only the start of the settings file before it
  // copies it into the temporary file, summing it up on the way: reading the
  // file is writing the temporary copy.
  const Case cases[] = {
      {"while writing the temporary copy",
       [&] { return SizeOf(attach) > (1u << 20) && SizeOf(attach) < size / 2 && !FileThere(partial); }},
      {"while writing the executable", [&] { return SizeOf(partial) > (16u << 20) && SizeOf(partial) < size / 2; }},
  };
  const std::string earlier = "earlier executable";
  for (const auto& k : cases) {
    SCOPED_TRACE(k.moment);
    // The run is frozen once the moment is seen and killed only if it is
    // still there: a machine that runs it fast (or a test thread that was
    // kept waiting) may see the moment just as it passes; then try again.
    bool killed = false;
    for (int attempt = 0; attempt < 10 && !killed; ++attempt) {
      WriteBytes(data + "big.exe", earlier);
      std::filesystem::remove(base::PathFromUtf8(attach));
      harness::Process p = harness::Start(install + "Cwvpack.exe", "-s \"" + settings + "\"");
      ASSERT_TRUE(p.Handle());
      ASSERT_TRUE(harness::WaitUntil([&] { return k.reached() || !p.Running(); }, 600s));
      ASSERT_TRUE(p.Freeze());
      killed = p.Running() && k.reached();
      p.Kill();
      if (!killed) std::printf("%s: passed before it could be held; again\n", k.moment);
    }
    ASSERT_TRUE(killed) << "never held in the moment";
    // The size first: a finished conversion's executable is far too big to show.
    ASSERT_EQ(SizeOf(data + "big.exe"), earlier.size());
    EXPECT_EQ(ReadBytes(data + "big.exe"), earlier);
  }
  // The killed conversions left a partial executable; the next conversion
  // of the same output (a small file now, under the same name) takes it
  // over and leaves nothing but the executable.
  EXPECT_TRUE(FileThere(partial));
  WriteBytes(settings, ReadBytes(ExampleFile("demo.cwv")));
  ConverterRun run = RunConverter("-s \"" + settings + "\"");
  ASSERT_EQ(run.exit_code, 0u);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_TRUE(ConvertedFrom(data + "big.exe", settings));
  EXPECT_EQ(FilesIn(data), (Texts{"big.cwv", "big.exe"}));
  // Nor any temporary file: the killed runs' went with the next one.
  EXPECT_EQ(FilesIn(temp), Texts{});
}

namespace {

// The process that parent started last under the name, or 0.
DWORD ChildOf(DWORD parent, const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

}  // namespace

// Killed while it writes the executable, with an exit code of 0 as Wine
// reports for a process killed from outside: Cwvpack.com does not pass that
// 0 on. It says that the conversion did not finish and what was left, and
// ends with code 8; the earlier executable stays.
TEST_F(Stream, AConversionKilledUnderTheConsoleProgramIsNoSuccess) {
  const std::string settings = data + "big.cwv";
  WriteBigSettings(settings, 160ull << 20);
  const uint64_t size = SizeOf(settings);
  const std::string partial = data + "big.exe.part";
  const std::string earlier = "earlier executable";
  const auto writing = [&] { return SizeOf(partial) > (16u << 20) && SizeOf(partial) < size / 2; };
  bool killed = false;
  DWORD code = 0;
  std::string err;
  for (int attempt = 0; attempt < 10 && !killed; ++attempt) {
    WriteBytes(data + "big.exe", earlier);
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, &sa, 0));
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdError = write;
    PROCESS_INFORMATION pi{};
    std::wstring command = L"\"" + base::Widen(install + "Cwvpack.com") + L"\" -s \"" + base::Widen(settings) + L"\" /quiet";
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &si, &pi));
    CloseHandle(write);
    CloseHandle(pi.hThread);
    harness::Process com(pi.hProcess, pi.dwProcessId);
    err.clear();
    std::thread reader([&] {
      char buf[4096];
      DWORD n = 0;
      while (ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) err.append(buf, n);
    });
    DWORD child_id = 0;
    ASSERT_TRUE(harness::WaitUntil([&] { return (child_id = ChildOf(pi.dwProcessId, L"Cwvpack.exe")) != 0 || !com.Running(); }, 60s));
    HANDLE child = child_id ? OpenProcess(PROCESS_ALL_ACCESS, FALSE, child_id) : nullptr;
    if (child) {
      harness::Process converter(child, child_id);
      ASSERT_TRUE(harness::WaitUntil([&] { return writing() || !converter.Running(); }, 600s));
      ASSERT_TRUE(converter.Freeze());
      killed = converter.Running() && writing();
      TerminateProcess(child, 0);
      WaitForSingleObject(child, 120000);
    }
    const auto ended = com.Wait(120s);
    ASSERT_TRUE(ended.has_value()) << "Cwvpack.com still waits";
    code = *ended;
    reader.join();
    CloseHandle(read);
    if (!killed) std::printf("passed the moment before it could be held; again\n");
  }
  ASSERT_TRUE(killed) << "never held while writing the executable";
  EXPECT_EQ(code, 8u);
  EXPECT_EQ(err, settings + ": エラー: " + std::string(converter::kUnfinishedText) +
                     std::string(converter::kUnfinishedLeftBefore) + temp + "Attach.cwv、" + temp + "Player.dat、" +
                     partial + std::string(converter::kUnfinishedLeftAfter) +
                     std::string(converter::kUnfinishedAdvice) + "\r\n");
  ASSERT_EQ(SizeOf(data + "big.exe"), earlier.size());
  // The next conversion through it is a success again, and takes over what
  // the killed one left.
  WriteBytes(settings, ReadBytes(ExampleFile("demo.cwv")));
  harness::Process next = harness::Start(install + "Cwvpack.com", "-s \"" + settings + "\" /quiet");
  EXPECT_EQ(next.Wait(120s), 0u);
  EXPECT_TRUE(ConvertedFrom(data + "big.exe", settings));
  EXPECT_EQ(FilesIn(data), (Texts{"big.cwv", "big.exe"}));
  EXPECT_EQ(FilesIn(temp), Texts{});
}
