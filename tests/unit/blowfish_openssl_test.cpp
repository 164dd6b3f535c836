// An independent check of the stub cipher against OpenSSL's Blowfish: files
// enciphered by libcrypto decipher to the original, and the stub tool's
// output deciphers with libcrypto to the input plus its pad.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <gtest/gtest.h>

#include "stubcipher/Blowfish.h"
#include "test_support.h"
#include "tools/stub_tool.h"

using namespace testing_support;

namespace {

const std::string kKey = "Tandem Quills";

std::string OpenSslEcb(const std::string& in, int direction) {
  BF_KEY schedule;
  BF_set_key(&schedule, static_cast<int>(kKey.size()), reinterpret_cast<const unsigned char*>(kKey.data()));
  std::string out(in.size(), '\0');
  for (size_t i = 0; i < in.size(); i += 8)
    BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(in.data() + i),
                   reinterpret_cast<unsigned char*>(out.data() + i), &schedule, direction);
  return out;
}

}  // namespace

TEST(BlowfishAgainstOpenSsl, FilesEncipheredByLibcryptoDecipherToTheOriginal) {
  TempDir dir;
  stubcipher::TBlowfish bf;
  bf.SetKey(kKey);
  const size_t sizes[] = {8, 4088, 4096, 4104, 8192, 8200, 3 * 1024 * 1024};
  const uint8_t pads[] = {1, 8, 20, 0};
  for (size_t size : sizes) {
    for (uint8_t pad : pads) {
      if (pad > (size - 1) % 4096 + 1) continue;  // a pad longer than the final chunk is refused
      SCOPED_TRACE(testing::Message() << size << " bytes, pad " << int{pad});
      std::string plain = PatternBytes(size, static_cast<uint32_t>(size + pad));
      plain.back() = static_cast<char>(pad);
      WriteFile(dir.File("in.dat"), OpenSslEcb(plain, BF_ENCRYPT));
      bf.DecryptFile(dir.File("in.dat"), dir.File("out.bin"));
      ASSERT_EQ(ReadFile(dir.File("out.bin")), plain.substr(0, size - pad));
    }
  }
}

TEST(BlowfishAgainstOpenSsl, StubToolOutputDeciphersToTheInputPlusThePad) {
  for (size_t n : {0, 5, 8, 4095, 4096, 100000}) {
    SCOPED_TRACE(n);
    const std::string input = PatternBytes(n, 7);
    const std::string plain = OpenSslEcb(tools::PackStub(input, kKey), BF_DECRYPT);
    const size_t pad = 8 - n % 8;
    ASSERT_EQ(plain.size(), n + pad);
    EXPECT_EQ(plain.substr(0, n), input);
    EXPECT_EQ(plain.substr(n), std::string(pad, static_cast<char>(pad)));
  }
}
