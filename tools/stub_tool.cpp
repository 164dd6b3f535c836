#include "tools/stub_tool.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <system_error>

#include "base/exception.h"
#include "base/file_stream.h"
#include "base/utf.h"
#include "converter/pe_image.h"
#include "stubcipher/Blowfish.h"
#include "stubcipher/KeyPhrase.h"

namespace tools {
namespace {

constexpr const char* kUsage =
    "usage: cwvstub pack <input> <stub> [--key-file <file>]\n"
    "       cwvstub unpack <stub> <output> [--key-file <file>]\n";

class ToolError : public base::Exception {
 public:
  using base::Exception::Exception;
};

std::string ReadWholeFile(const std::string& path) {
  // Writers are denied while the file is open, so the size taken here still holds for the read
  // below.
  auto in = base::FileStream::OpenRead(path, base::Share::DenyWrite);
  std::string data(static_cast<size_t>(in.Size()), '\0');
  in.ReadBuffer(data.data(), data.size());
  return data;
}

// A settings file (one with a section line, as Cwvpack.ini) gives the phrase
// as the converter reads it: [Stub] KeyPhrase, else the shipped value. Any
// other file gives its first line.
std::string KeyFromFile(const std::string& path) {
  const std::string text = stubcipher::DecodeIniText(ReadWholeFile(path));
  if (auto v = stubcipher::FindIniValue(text, "Stub", "KeyPhrase")) return *v;
  size_t at = 0;
  while (at < text.size()) {
    const size_t first = text.find_first_not_of(" \t", at);
    if (first != std::string::npos && first < text.size() && text[first] == '[') {
      return std::string(stubcipher::kShippedKeyPhrase);
    }
    const size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  if (line.empty()) throw ToolError("the key file " + path + " holds no key phrase");
  return line;
}

// A name beside the target for writing, so that the target changes only
// when the new file is complete.
std::string TemporaryBeside(const std::string& target) { return target + ".part"; }

void ReplaceWith(const std::string& temporary, const std::string& target) {
  std::error_code ec;
  std::filesystem::rename(base::PathFromUtf8(temporary), base::PathFromUtf8(target), ec);
  if (ec) throw ToolError("cannot replace " + target + ": " + ec.message());
}

// Runs while another error is being reported, so its own failure is dropped; the file may not
// exist yet.
void RemoveQuietly(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(base::PathFromUtf8(path), ec);
}

}  // namespace

std::string PackStub(const std::string& data, const std::string& key) {
  // Always 1 to 8, so the last byte always tells how much to strip: 13 bytes get 3 more, while 16
  // get a full 8.
  const size_t pad = 8 - data.size() % 8;
  std::string out = data;
  out.append(pad, static_cast<char>(pad));

  stubcipher::TBlowfish cipher;
  cipher.SetKey(key);
  stubcipher::TBlowCore& core = cipher.Core();
  for (size_t i = 0; i < out.size(); i += 8) {
    auto* p = reinterpret_cast<uint8_t*>(out.data() + i);
    // Each half is loaded high byte first and stored back the same way, so the result doesn't
    // depend on the machine's byte order.
    uint32_t l = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    uint32_t r = (uint32_t{p[4]} << 24) | (uint32_t{p[5]} << 16) | (uint32_t{p[6]} << 8) | p[7];
    core.Left = &l;
    core.Right = &r;
    core.EncipherHalves();
    for (int b = 0; b < 4; ++b) {
      p[b] = static_cast<uint8_t>(l >> (24 - 8 * b));
      p[4 + b] = static_cast<uint8_t>(r >> (24 - 8 * b));
    }
  }
  // The halves pointed at locals of the loop body, which are gone by now.
  core.Left = core.Right = nullptr;
  cipher.Burn();
  return out;
}

int RunStubTool(const std::vector<std::string>& args, const std::string& program_folder,
                std::ostream& out, std::ostream& err) {
  std::vector<std::string> positional;
  std::string key_file;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--key-file") {
      if (i + 1 == args.size()) {
        err << "cwvstub: --key-file needs a file name\n" << kUsage;
        return 2;
      }
      key_file = args[++i];
    } else if (args[i] == "--help" || args[i] == "-h") {
      out << kUsage;
      return 0;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 3 || (positional[0] != "pack" && positional[0] != "unpack")) {
    err << kUsage;
    return 2;
  }
  const std::string& input = positional[1];
  const std::string& output = positional[2];
  const std::string temporary = TemporaryBeside(output);
  try {
    const std::string key = key_file.empty() ? stubcipher::ReadKeyPhrase(program_folder) : KeyFromFile(key_file);
    if (positional[0] == "pack") {
      std::string packed = PackStub(ReadWholeFile(input), key);
      auto f = base::FileStream::Create(temporary, base::Share::DenyAll);
      f.WriteBuffer(packed.data(), packed.size());
      f.Close();
    } else {
      stubcipher::TBlowfish cipher;
      cipher.SetKey(key);
      cipher.DecryptFile(input, temporary);
      cipher.Burn();
      // As the converter does: a stub that does not decipher to a complete
      // executable whose checksum holds is no player, and is not written.
      if (!converter::IsCompletePeImageFile(temporary) || !converter::PeChecksumHoldsFile(temporary)) {
        throw ToolError(input + " does not decipher to a complete Windows executable under this key phrase " +
                        "(a wrong phrase or a damaged stub); nothing was written");
      }
    }
    ReplaceWith(temporary, output);
    out << "cwvstub: " << positional[0] << "ed " << input << " into " << output << "\n";
    return 0;
  } catch (const std::exception& e) {
    RemoveQuietly(temporary);
    err << "cwvstub: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace tools
