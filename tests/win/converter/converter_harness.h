#pragma once
// What the converter's integration tests share: a scratch installation of
// the converter with a temporary folder of its own, a run of Cwvpack.exe that
// answers its message boxes from a script and records them, a run of a
// console program that captures what it prints, and the converter's
// registry key.

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/utf.h"
#include "win_harness.h"

namespace cwvtest {

using namespace std::chrono_literals;

// A Unix path of the build machine as Wine sees it.
inline std::string FromBuildMachine(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

inline std::string DistFile(const std::string& name) { return FromBuildMachine(CWV_DIST_DIR) + name; }
inline std::string ExampleFile(const std::string& name) { return FromBuildMachine(CWV_EXAMPLES_DIR) + name; }

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(base::PathFromUtf8(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(base::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
inline bool FileThere(const std::string& path) {
  DWORD a = GetFileAttributesW(base::Widen(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
inline void MakeFolder(const std::string& path) { CreateDirectoryW(base::Widen(path).c_str(), nullptr); }
inline void CopyInto(const std::string& from, const std::string& to) {
  ASSERT_TRUE(CopyFileW(base::Widen(from).c_str(), base::Widen(to).c_str(), FALSE)) << from;
}

// The converter's key under the current user.
inline const wchar_t* kOptionsKey = L"Software\\Velmora\\Cwvpack";
inline const wchar_t* kFormKey = L"Software\\Velmora\\Cwvpack\\Form";

inline void DeleteOptions() { RegDeleteTreeW(HKEY_CURRENT_USER, kOptionsKey); }

inline bool FormKeyExists() {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFormKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// A stored value as "REG_SZ:text", "type N", or "missing".
inline std::string StoredValue(const std::string& name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kFormKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return "missing";
  wchar_t data[256] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  DWORD type = 0;
  LONG rc = RegQueryValueExW(k, base::Widen(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return "missing";
  if (type != REG_SZ) return "type " + std::to_string(type);
  return "REG_SZ:" + base::Narrow(data);
}

inline void Store(const std::string& name, DWORD type, const void* data, DWORD size) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kFormKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(k, base::Widen(name).c_str(), 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(k);
}
inline void StoreText(const std::string& name, const std::string& text) {
  const std::wstring w = base::Widen(text);
  Store(name, REG_SZ, w.c_str(), static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
}

// A box as the user saw it, and the button that answered it.
struct SeenBox {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;  // labels of the visible buttons, in id order
  int answered = 0;
};

struct ConverterRun {
  std::optional<DWORD> exit_code;  // nothing: it did not end in time
  std::vector<SeenBox> boxes;
};

// A scratch installation: install\ holds the distribution folder's files,
// tmp\ is the converter's temporary folder (TMP and TEMP of the programs
// started from here), data\ is for settings files. Everything goes at the
// end, and the converter's registry key is removed before and after.
class Installation : public testing::Test {
 protected:
  std::string root;
  std::string install;
  std::string temp;
  std::string data;

  void SetUp() override {
    wchar_t buf[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, buf);
    root = base::Narrow(buf) + "cwvpack-test-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount()) + "\\";
    install = root + "install\\";
    temp = root + "tmp\\";
    data = root + "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\\";  // "データ"
    for (const auto& f : {root, install, temp, data}) MakeFolder(f);
    for (const char* f : {"Cwvpack.exe", "Cwvpack.com", "Cwvcom.dat", "Cwvcomu.dat", "Cwvpack.ini"})
      CopyInto(DistFile(f), install + f);
    saved_tmp_ = Env(L"TMP");
    saved_temp_ = Env(L"TEMP");
    SetEnvironmentVariableW(L"TMP", base::Widen(temp).c_str());
    SetEnvironmentVariableW(L"TEMP", base::Widen(temp).c_str());
    DeleteOptions();
  }

  void TearDown() override {
    SetEnvironmentVariableW(L"TMP", saved_tmp_.c_str());
    SetEnvironmentVariableW(L"TEMP", saved_temp_.c_str());
    DeleteOptions();
    std::error_code ec;
    std::filesystem::remove_all(base::PathFromUtf8(root), ec);
  }

  // Runs Cwvpack.exe from the installation with the command-line tail,
  // answering each box with the next button of the script (IDOK when it is
  // exhausted), and records the boxes until the program ends. cwd is its
  // current folder (this program's when empty).
  ConverterRun RunConverter(const std::string& args, std::deque<int> answers = {},
                            std::chrono::milliseconds timeout = 180s, const std::string& cwd = {}) {
    return RunConverters({{args, cwd}}, std::move(answers), timeout).front();
  }

  // A start of Cwvpack.exe: the command-line tail and the current folder.
  struct Launch {
    std::string args;
    std::string cwd;
  };

  // Starts Cwvpack.exe once for each entry, all at once (each is created
  // suspended, then all are let go together), then watches them together as
  // RunConverter watches one, with one script of answers for the boxes of
  // all of them in the order they show.
  std::vector<ConverterRun> RunConverters(const std::vector<Launch>& starts, std::deque<int> answers = {},
                                          std::chrono::milliseconds timeout = 180s) {
    std::vector<ConverterRun> runs(starts.size());
    std::vector<harness::Process> processes;
    std::vector<HANDLE> threads;
    for (const auto& s : starts) {
      std::wstring cmd = L"\"" + base::Widen(install + "Cwvpack.exe") + L"\" " + base::Widen(s.args);
      const std::wstring cwd = base::Widen(s.cwd);
      STARTUPINFOW si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                          cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
        ADD_FAILURE() << "Cwvpack.exe did not start";
        break;
      }
      processes.emplace_back(pi.hProcess, pi.dwProcessId);
      threads.push_back(pi.hThread);
    }
    for (HANDLE t : threads) ResumeThread(t);
    for (HANDLE t : threads) CloseHandle(t);
    if (processes.size() != starts.size()) return runs;
    const auto end = std::chrono::steady_clock::now() + timeout;
    size_t running = processes.size();
    while (running > 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
      for (size_t i = 0; i < processes.size(); ++i) {
        if (runs[i].exit_code) continue;
        if (auto code = processes[i].Wait(0ms)) {
          runs[i].exit_code = code;
          --running;
          continue;
        }
        auto boxes = harness::TopWindows("#32770", processes[i].Pid());
        if (boxes.empty() || !IsWindowVisible(boxes.front())) continue;
        // Shown; give it a moment to finish activating, then read it.
        std::this_thread::sleep_for(300ms);
        SeenBox seen = Read(boxes.front());
        seen.answered = answers.empty() ? IDOK : answers.front();
        if (!answers.empty()) answers.pop_front();
        harness::PressButton(boxes.front(), seen.answered);
        harness::WaitUntil([&] { return !IsWindow(boxes.front()); }, harness::kPatience);
        runs[i].boxes.push_back(seen);
      }
    }
    return runs;
  }

  static SeenBox Read(HWND box) {
    SeenBox seen;
    harness::MessageBoxView v = harness::ReadMessageBox(box);
    seen.caption = v.caption;
    seen.text = v.text;
    for (const auto& [id, label] : v.buttons)
      if (IsWindowVisible(GetDlgItem(box, id))) seen.buttons.push_back(label);
    return seen;
  }

 private:
  static std::wstring Env(const wchar_t* name) {
    wchar_t buf[32768];
    DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    return std::wstring(buf, n < 32768 ? n : 0);
  }
  std::wstring saved_tmp_;
  std::wstring saved_temp_;
};

// Runs a console program and returns its exit code and what it printed.
struct Printed {
  DWORD exit_code = 0xFFFFFFFF;
  std::string out;
};

inline Printed RunConsole(const std::string& exe) {
  Printed result;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &sa, 0)) return result;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write;
  si.hStdError = write;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring cmd = L"\"" + base::Widen(exe) + L"\"";
  const BOOL started =
      CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  CloseHandle(write);
  if (started) {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(read, buf, sizeof buf, &n, nullptr) && n > 0) result.out.append(buf, n);
    WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &result.exit_code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  CloseHandle(read);
  // The C runtime may write "\r\n"; compare with "\n".
  std::string out;
  for (char c : result.out)
    if (c != '\r') out += c;
  result.out = out;
  return result;
}

}  // namespace cwvtest
