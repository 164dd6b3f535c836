#pragma once
// The stub tool: enciphers a file into the player stub format and deciphers a
// stub again. Used by the build to make Cwvcom.dat and Cwvcomu.dat from the
// sample player, and by people who ship their own player.
//
//   cwvstub pack   <input> <stub>   [--key-file <file>]
//   cwvstub unpack <stub>  <output> [--key-file <file>]
//
// The key phrase comes from --key-file, else from Cwvpack.ini in the tool's
// folder, else the shipped value. A key file that is a settings file (it has
// a section line, as Cwvpack.ini) is read as the converter reads its
// setting: [Stub] KeyPhrase, else the shipped value; any other key file
// gives its first line. The phrase is never printed. unpack writes only a
// complete Windows executable whose checksum holds, as the converter takes
// a player; anything else (a wrong phrase, a damaged stub) is refused. On
// failure the tool prints why, exits non-zero and leaves the output path as
// it was.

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
