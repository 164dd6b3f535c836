#pragma once
// The converter's options in the registry: string values (REG_SZ) in the
// subkey "Form" of HKEY_CURRENT_USER\Software\Velmora\Cwvpack. A value of
// another type reads as missing, as if it had never been written.

#include <optional>
#include <string>

#include "converter/services.h"
#include "base/win32/handles.h"

namespace win32 {

class RegistryOptionStore : public converter::OptionStore {
 public:
  // key: the converter's key under HKEY_CURRENT_USER (tests use their own).
  explicit RegistryOptionStore(std::string key);

  void Open() override;
  std::optional<std::string> Read(const std::string& name) override;
  void Write(const std::string& name, const std::string& value) override;

 private:
  std::string key_;
  UniqueKey root_;
};

}  // namespace win32
