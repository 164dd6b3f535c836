#include "converter/win32/registry_options.h"

#include <vector>

#include "base/exception.h"
#include "base/utf.h"
#include "converter/conversion_run.h"
#include "converter/texts.h"

namespace win32 {
namespace {

const std::wstring kSubkey = base::Widen(converter::kOptionsSubkey);

}  // namespace

RegistryOptionStore::RegistryOptionStore(std::string key) : key_(std::move(key)) {}

// Failure is silent here: root_ stays as it was, so while it is empty the next Read or Write tries
// again.
void RegistryOptionStore::Open() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, base::Widen(key_).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS)
    root_.Reset(key);
}

std::optional<std::string> RegistryOptionStore::Read(const std::string& name) {
  if (!root_) Open();
  if (!root_) return std::nullopt;
  HKEY form_key = nullptr;
  if (RegOpenKeyExW(root_.Get(), kSubkey.c_str(), 0, KEY_QUERY_VALUE, &form_key) != ERROR_SUCCESS)
    return std::nullopt;
  UniqueKey form(form_key);
  const std::wstring wname = base::Widen(name);
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(form.Get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // Sizes are in bytes: "ab" stored with its NUL gives 6, hence 4 elements and 8 bytes offered to
  // the second query.
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  // The value may change between the two queries, so type and result are checked again; one that
  // outgrew the buffer reads as missing.
  if (RegQueryValueExW(form.Get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // The stored text may or may not end with its NUL.
  std::wstring text(data.data(), size / sizeof(wchar_t));
  // Cuts at the first NUL, dropping the terminator and anything after it.
  text.resize(std::wcslen(text.c_str()));
  return base::Narrow(text);
}

void RegistryOptionStore::Write(const std::string& name, const std::string& value) {
  if (!root_) Open();
  HKEY form_key = nullptr;
  if (!root_ || RegCreateKeyExW(root_.Get(), kSubkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                nullptr, &form_key, nullptr) != ERROR_SUCCESS)
    throw base::Exception(std::string(converter::kRegistryKeyBefore) + key_ + "\\" +
                          std::string(converter::kOptionsSubkey) + std::string(converter::kRegistryKeyAfter));
  UniqueKey form(form_key);
  const std::wstring data = base::Widen(value);
  if (RegSetValueExW(form.Get(), base::Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    throw base::Exception(std::string(converter::kRegistryValueBefore) + name +
                          std::string(converter::kRegistryValueAfter));
}

}  // namespace win32
