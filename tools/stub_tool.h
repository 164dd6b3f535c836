#pragma once
// The stub tool: enciphers a file into the player stub format and deciphers a
// stub again. Used by the build to make Cwvcom.dat and Cwvcomu.dat from the
// sample player, and by people who ship their own player.
//
//   cwvstub pack   <input> <stub>   [--key-file <file>]
//   cwvstub unpack <stub>  <output> [--key-file <file>]
//
// The key phrase comes from --key-file (the file's first line), else from
// Cwvpack.ini in the tool's folder, else the shipped value. It is never
// printed. On failure the tool prints why, exits non-zero and leaves the
// output path as it was.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// Runs the tool with args (without the program name); program_folder ends
// with a path separator. Returns the exit code.
int RunStubTool(const std::vector<std::string>& args, const std::string& program_folder,
                std::ostream& out, std::ostream& err);

// Enciphers data into the stub format: a pad of 1 to 8 bytes, each holding
// the pad's length, then Blowfish ECB under key.
std::string PackStub(const std::string& data, const std::string& key);

}  // namespace tools
