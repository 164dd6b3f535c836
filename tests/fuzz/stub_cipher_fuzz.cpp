// The stub cipher on any key and any stub: DecryptBuffer block by block and
// DecryptFile on a whole stub, both against OpenSSL's Blowfish.
//
// Input: one byte that gives the key length (1 to 56), the key, then the
// enciphered stub.

#include <openssl/blowfish.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "stubcipher/Blowfish.h"

using stubcipher::TBlowfish;

namespace {

// Both ciphers keyed with the key of the last input; a key schedule costs
// more than the rest of a run, and most inputs keep the key.
struct Ciphers {
  std::string key;
  TBlowfish ours;
  BF_KEY reference;
};

Ciphers& KeyedWith(std::string_view key) {
  static Ciphers* c = new Ciphers;
  if (c->key != key || !c->ours.KeySet()) {
    c->key = key;
    c->ours.SetKey(key);
    BF_set_key(&c->reference, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
  }
  return *c;
}

// Every 8-byte block of data deciphered by OpenSSL.
std::string Reference(const BF_KEY& schedule, std::string_view data) {
  std::string plain(data.size(), '\0');
  for (size_t i = 0; i + 8 <= data.size(); i += 8) {
    BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(data.data() + i),
                   reinterpret_cast<unsigned char*>(&plain[i]), &schedule, BF_DECRYPT);
  }
  return plain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t key_length = std::min<size_t>(data[0] % 56 + 1, size - 1);
  const std::string_view key(reinterpret_cast<const char*>(data + 1), key_length);
  const std::string_view stub(reinterpret_cast<const char*>(data + 1 + key_length), size - 1 - key_length);
  Ciphers& ciphers = KeyedWith(key);
  TBlowfish& cipher = ciphers.ours;
  const std::string plain = Reference(ciphers.reference, stub);

  // The buffer: up to one chunk of whole blocks.
  const size_t count = std::min(stub.size(), TBlowfish::kChunkSize) / 8 * 8;
  std::memcpy(cipher.DataBuffer(), stub.data(), count);
  cipher.DecryptBuffer(count);
  FUZZ_CHECK(std::memcmp(cipher.DataBuffer(), plain.data(), count) == 0);

  // The file: accepted exactly when it is whole blocks and its pad fits its
  // final chunk; then the output is the plain text without the pad, and
  // otherwise there is no output.
  const std::string input = fuzz::ScratchFolder() + "stub.dat";
  const std::string output = fuzz::ScratchFolder() + "player.dat";
  fuzz::WriteWholeFile(input, stub);
  std::remove(output.c_str());
  bool acceptable = !stub.empty() && stub.size() % 8 == 0;
  size_t pad = 0;
  if (acceptable) {
    pad = static_cast<unsigned char>(plain.back());
    acceptable = pad <= (stub.size() - 1) % TBlowfish::kChunkSize + 1;
  }
  bool accepted = true;
  try {
    cipher.DecryptFile(input, output);
  } catch (const stubcipher::EFileError&) {
    accepted = false;
  }
  FUZZ_CHECK(accepted == acceptable);
  if (accepted) {
    FUZZ_CHECK(fuzz::ReadWholeFile(output) == plain.substr(0, plain.size() - pad));
  } else {
    FUZZ_CHECK(!std::filesystem::exists(output));
  }
  return 0;
}
