// The Windows services behind the converter's interfaces, against the real
// registry and file system (under Wine in this build).

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "base/utf.h"
#include "converter/win32/registry_options.h"
#include "converter/win32/system_services.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// A key of its own under the current user, removed afterwards.
class RegistryOptions : public testing::Test {
 protected:
  std::string key = "Software\\Velmora\\CwvpackTest" + std::to_string(GetCurrentProcessId());
  win32::RegistryOptionStore store{key};

  ~RegistryOptions() override { RegDeleteTreeW(HKEY_CURRENT_USER, base::Widen(key).c_str()); }

  void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY form = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, base::Widen(key + "\\Form").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &form, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(form, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(form);
  }
  bool KeyExists(const std::string& path) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, base::Widen(path).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
  }
};

}  // namespace

TEST_F(RegistryOptions, OpeningCreatesTheKeyButNotTheSubkey) {
  store.Open();
  EXPECT_TRUE(KeyExists(key));
  EXPECT_FALSE(KeyExists(key + "\\Form"));
  EXPECT_EQ(store.Read("Left"), std::nullopt);
}

TEST_F(RegistryOptions, StringValuesRoundTripAndOtherTypesReadAsMissing) {
  store.Open();
  store.Write("Left", "-200");
  store.Write("Note", "設定ファイル");
  EXPECT_EQ(store.Read("Left"), "-200");
  EXPECT_EQ(store.Read("Note"), "設定ファイル");

  HKEY form = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, base::Widen(key + "\\Form").c_str(), 0, KEY_READ, &form), ERROR_SUCCESS);
  DWORD type = 0;
  RegQueryValueExW(form, L"Left", nullptr, &type, nullptr, nullptr);
  RegCloseKey(form);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

  const DWORD number = 5;
  SetRaw(L"Top", REG_DWORD, &number, sizeof number);
  SetRaw(L"rad1", REG_EXPAND_SZ, L"1", 4);
  SetRaw(L"rad2", REG_SZ, L"12", 4);  // stored without its NUL
  EXPECT_EQ(store.Read("Top"), std::nullopt);
  EXPECT_EQ(store.Read("rad1"), std::nullopt);
  EXPECT_EQ(store.Read("rad2"), "12");
}

TEST(WinSystemServices, TemporaryFolderAndCopiesThatNeverOverwrite) {
  win32::Application app(GetModuleHandleW(nullptr), "test");
  win32::WinSystemServices system(app, [] { return HWND{}; });
  const std::string temp = system.TempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');

  TempDir dir;
  WriteFile(dir.File("a.exe"), "new");
  WriteFile(dir.File("b.exe"), "old");
  EXPECT_TRUE(system.CopyFileNoOverwrite(dir.File("a.exe"), dir.File("c.exe")));
  EXPECT_FALSE(system.CopyFileNoOverwrite(dir.File("a.exe"), dir.File("b.exe")));
  EXPECT_FALSE(system.CopyFileNoOverwrite(dir.File("missing.exe"), dir.File("d.exe")));
  EXPECT_FALSE(system.CopyFileNoOverwrite(dir.File("a.exe"), dir.File("a.exe")));
  EXPECT_EQ(ReadFile(dir.File("c.exe")), "new");
  EXPECT_EQ(ReadFile(dir.File("b.exe")), "old");
  EXPECT_EQ(ReadFile(dir.File("a.exe")), "new");
  EXPECT_FALSE(Exists(dir.File("d.exe")));
}

TEST(WinSystemServices, TheNamedLockIsExclusiveAcrossThreadsAndAnAbandonedOneIsTakenOver) {
  const std::string name = "CwvpackTestLock" + std::to_string(GetCurrentProcessId());
  // Another thread, as another process would: a mutex is its owner's
  // again and again.
  auto elsewhere = [&](DWORD timeout) {
    bool got = false;
    std::thread([&] { got = win32::AcquireNamedMutex(name, timeout) != nullptr; }).join();
    return got;
  };
  {
    auto lock = win32::AcquireNamedMutex(name, 0);
    ASSERT_TRUE(lock);
    EXPECT_FALSE(elsewhere(200));
  }
  EXPECT_TRUE(elsewhere(0));

  // A holder that ends without releasing it (its handle is left open, as a
  // crashed process's is until the system closes it).
  std::thread([&] { (void)win32::AcquireNamedMutex(name, 0).release(); }).join();
  EXPECT_TRUE(win32::AcquireNamedMutex(name, 0));

  // A name that some other kind of object has: no lock, no wait.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, base::Widen(name + "Event").c_str());
  EXPECT_FALSE(win32::AcquireNamedMutex(name + "Event", 0));
  CloseHandle(event);
}
