#pragma once
// What a conversion must write, worked out without the converter: the
// player stub deciphered by the cipher alone, and the settings with the
// marks that the options give.

#include <cstdio>
#include <string>

#include "converter_harness.h"

// <windows.h> makes DecryptFile a macro of its own; here it is the cipher's.
#undef DecryptFile
#include "stubcipher/Blowfish.h"
#include "stubcipher/KeyPhrase.h"

namespace cwvtest {

// The stub of the installation (a folder ending with a separator)
// deciphered under the installation's key phrase, by way of a scratch file.
inline std::string DecipheredStub(const std::string& install, const std::string& stub, const std::string& scratch) {
  stubcipher::TBlowfish cipher;
  cipher.SetKey(stubcipher::ReadKeyPhrase(install));
  cipher.DecryptFile(install + stub, scratch);
  cipher.Burn();
  return ReadBytes(scratch);
}

// The settings (lines ending in CR LF) as they follow the player when no
// options are stored: exit on the control key "1", hidden ")", start at
// launch "1", exit at the end "1".
inline std::string WithDefaultMarks(std::string settings) {
  settings[0] = '1', settings[56] = ')', settings[69] = '1', settings[70] = '1';
  return settings;
}

// A settings file of at least size bytes: the example's lines, then plain
// waits that call for no companion file.
inline std::string SettingsOfSize(const std::string& example, size_t size) {
  std::string s = example;
  for (int n = 7; s.size() < size; ++n) {
    char line[64];
    std::snprintf(line, sizeof line, "%04d,0000,0500,WAIT  ,%08d\r\n", n % 10000, n);
    s += line;
  }
  return s;
}

}  // namespace cwvtest
