// DecryptBuffer against OpenSSL's Blowfish ECB decipher of the same 4096-byte
// buffer, in one run. Compare the bytes_per_second of the two.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>

#include <cstring>

#include "stubcipher/Blowfish.h"

namespace {

const char kKey[] = "Tandem Quills";
constexpr size_t kBytes = stubcipher::TBlowfish::kChunkSize;

void BM_DecryptBuffer(benchmark::State& state) {
  stubcipher::TBlowfish bf;
  bf.SetKey(kKey);
  // The buffer is filled once, outside the timed loop, as is the key setup, so the loop times
  // deciphering alone.
  std::memset(bf.DataBuffer(), 0x5A, kBytes);
  for (auto _ : state) {
    bf.DecryptBuffer(kBytes);
    benchmark::DoNotOptimize(bf.DataBuffer()[kBytes - 1]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

void BM_OpenSslEcbDecrypt(benchmark::State& state) {
  BF_KEY key;
  // sizeof counts the terminating NUL, so one is taken off: the key is the 13 characters of the
  // text.
  BF_set_key(&key, sizeof(kKey) - 1, reinterpret_cast<const unsigned char*>(kKey));
  static unsigned char buffer[kBytes];
  std::memset(buffer, 0x5A, kBytes);
  for (auto _ : state) {
    // BF_ecb_encrypt handles one 8-byte block per call, so 4096 bytes take 512 calls. Each pass
    // works in place on the output of the one before.
    for (size_t i = 0; i < kBytes; i += 8) BF_ecb_encrypt(buffer + i, buffer + i, &key, BF_DECRYPT);
    benchmark::DoNotOptimize(buffer[kBytes - 1]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

}  // namespace

BENCHMARK(BM_DecryptBuffer);
BENCHMARK(BM_OpenSslEcbDecrypt);
BENCHMARK_MAIN();
