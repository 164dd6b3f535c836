/*
 * Tests TBlowfish on three levels: single blocks through its core, the life of a key from SetKey
 * to Burn, and whole files through DecryptFile. The component only deciphers files, so the
 * enciphered input comes from PackStub, which adds a pad, or from the core's block cipher, which
 * adds none. A key has to be set before anything is deciphered, and it stays set after a file
 * succeeds or is refused. The file tests share a fixture with a fresh folder and cipher for each
 * test.
 */
#include "stubcipher/Blowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "same_file_spellings.h"
#include "test_support.h"
#include "tools/stub_tool.h"

using stubcipher::EFileError;
using stubcipher::EKeyError;
using stubcipher::TBlowCore;
using stubcipher::TBlowfish;
using namespace testing_support;

namespace {

// Two digits make one byte, so "4EF9" gives 4E F9. An odd last digit is dropped, and std::stoi
// throws on a pair that doesn't start with a hex digit.
std::string FromHex(const char* hex) {
  std::string out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  return out;
}

// Enciphers one block (big-endian halves) with the component's schedule.
std::string EncipherBlock(TBlowfish& bf, const std::string& block) {
  const auto* p = reinterpret_cast<const uint8_t*>(block.data());
  // The first byte is the most significant: 01 23 45 67 becomes 0x01234567 on any machine. The
  // block must hold at least 8 bytes.
  uint32_t l = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  uint32_t r = (uint32_t{p[4]} << 24) | (uint32_t{p[5]} << 16) | (uint32_t{p[6]} << 8) | p[7];
  // The core works through these two pointers and leaves its result in l and r, so they are set
  // anew for each block.
  bf.Core().Left = &l;
  bf.Core().Right = &r;
  bf.Core().EncipherHalves();
  std::string out(8, '\0');
  for (int b = 0; b < 4; ++b) {
    out[b] = static_cast<char>(l >> (24 - 8 * b));
    out[4 + b] = static_cast<char>(r >> (24 - 8 * b));
  }
  return out;
}

// Deciphers in place in the core's own Block, which takes the bytes in file order, so no halves
// are put together here. Exactly 8 bytes are read from the argument.
std::string DecipherBlock(TBlowfish& bf, const std::string& block) {
  std::memcpy(bf.Core().Block.Bytes, block.data(), 8);
  bf.Core().DecipherBlock();
  return std::string(reinterpret_cast<char*>(bf.Core().Block.Bytes), 8);
}

// The P array followed by the S boxes as raw memory, so that one comparison covers the whole
// schedule. The words are in the machine's byte order, which is fine for comparing two ciphers in
// one run.
std::string ScheduleBytes(TBlowfish& bf) {
  const TBlowCore& c = bf.Core();
  return std::string(reinterpret_cast<const char*>(c.P), sizeof(c.P)) +
         std::string(reinterpret_cast<const char*>(c.S), sizeof(c.S));
}

}  // namespace

TEST(BlowfishBlock, PublishedTestVectors) {
  struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Vector vectors[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
      {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
      {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
      {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
  };
  // One object takes all the keys in turn, so a vector also fails if SetKey leaves something of
  // the key before it.
  TBlowfish bf;
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.key);
    bf.SetKey(FromHex(v.key));
    EXPECT_EQ(EncipherBlock(bf, FromHex(v.plain)), FromHex(v.cipher));
    EXPECT_EQ(DecipherBlock(bf, FromHex(v.cipher)), FromHex(v.plain));
  }
}

TEST(BlowfishKey, LengthsOutsideOneTo56AreRefusedAndKeepTheEarlierSchedule) {
  TBlowfish bf;
  EXPECT_FALSE(bf.KeySet());
  EXPECT_NO_THROW(bf.SetKey("k"));
  EXPECT_NO_THROW(bf.SetKey(std::string(56, 'x')));
  // The schedule of the 56-byte key, which the refused keys below must leave as it is. SetKey
  // therefore has to check the length before it changes anything.
  const std::string schedule = ScheduleBytes(bf);
  // 0 and 57 lie just outside the range. 300 would look like a valid 44 if the length were cut
  // down to one byte.
  for (size_t len : {size_t{0}, size_t{57}, size_t{300}}) {
    SCOPED_TRACE(len);
    try {
      bf.SetKey(std::string(len, 'y'));
      FAIL() << "no error";
    } catch (const EKeyError& e) {
      EXPECT_STREQ(e.what(), "Blowfish: Key must be between 1 and 56 bytes");
    }
    EXPECT_TRUE(bf.KeySet());
    EXPECT_EQ(ScheduleBytes(bf), schedule);
  }
}

TEST(BlowfishKey, RekeyingLeavesNoTraceOfTheEarlierKey) {
  TBlowfish a, b;
  a.SetKey("first key");
  // The key is mixed into the initial tables, so SetKey has to start again from those and not from
  // the schedule of "first key". The cipher b, keyed only once, shows the expected result.
  a.SetKey("Tandem Quills");
  b.SetKey("Tandem Quills");
  EXPECT_EQ(ScheduleBytes(a), ScheduleBytes(b));
}

TEST(BlowfishKey, BurnWipesTheScheduleButNotTheDataBuffer) {
  TBlowfish bf;
  bf.SetKey("Tandem Quills");
  std::memset(bf.DataBuffer(), 0xAB, 16);
  bf.Burn();
  EXPECT_FALSE(bf.KeySet());
  // P, the S boxes and the working block all have to be zero. The data buffer keeps its contents,
  // so a caller who wants deciphered data gone has to clear it separately.
  EXPECT_EQ(ScheduleBytes(bf), std::string(sizeof(TBlowCore::P) + sizeof(TBlowCore::S), '\0'));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bf.Core().Block.Bytes), 8), std::string(8, '\0'));
  EXPECT_EQ(bf.DataBuffer()[15], 0xAB);
  EXPECT_THROW(bf.DecryptBuffer(8), EKeyError);
}

// Members are initialised in the order they are declared, so dir has to stay above stub and out,
// whose paths come from it.
class BlowfishFile : public ::testing::Test {
 protected:
  TempDir dir;
  TBlowfish bf;
  const std::string key = "Tandem Quills";
  std::string stub = dir.File("stub.dat");
  std::string out = dir.File("out.bin");

  void Pack(const std::string& plain) { WriteFile(stub, tools::PackStub(plain, key)); }
  // Enciphers whole blocks as they are, with no pad added.
  std::string EncipherRaw(const std::string& plain) {
    // A cipher of its own leaves the fixture's bf untouched, so this also works before bf has a
    // key. The length of plain must be a multiple of 8, as EncipherBlock reads 8 bytes each time.
    TBlowfish enc;
    enc.SetKey(key);
    std::string out_bytes;
    for (size_t i = 0; i < plain.size(); i += 8) out_bytes += EncipherBlock(enc, plain.substr(i, 8));
    return out_bytes;
  }
};

TEST_F(BlowfishFile, RoundTripsEverySizeAroundTheChunkBoundary) {
  bf.SetKey(key);
  // The pad is 8 - n % 8 bytes, so the enciphered size differs from n: 4088 fills one chunk of
  // 4096 exactly, and 4096 grows to 4104, whose final chunk is nothing but pad. 0 gives a single
  // block of pad and an empty output.
  for (size_t n : {0, 1, 7, 8, 4087, 4088, 4095, 4096, 4103, 4104, 8191, 8192, 8200, 3 * 1024 * 1024 + 5}) {
    SCOPED_TRACE(n);
    const std::string plain = PatternBytes(n, static_cast<uint32_t>(n));
    Pack(plain);
    bf.DecryptFile(stub, out);
    EXPECT_EQ(ReadFile(out), plain);
  }
  EXPECT_TRUE(bf.KeySet());
}

TEST_F(BlowfishFile, WithoutAKeyNothingIsTouched) {
  Pack("player");
  // The first pass uses a cipher that never had a key, the second one whose key was burned. Both
  // must be refused alike.
  for (int burned = 0; burned < 2; ++burned) {
    if (burned) {
      bf.SetKey(key);
      bf.Burn();
    }
    try {
      bf.DecryptFile(stub, out);
      FAIL() << "no error";
    } catch (const EKeyError& e) {
      EXPECT_STREQ(e.what(), "Blowfish: Key not set");
    }
    EXPECT_FALSE(Exists(out));
  }
  bf.SetKey(key);
  bf.DecryptFile(stub, out);
  EXPECT_EQ(ReadFile(out), "player");
}

TEST_F(BlowfishFile, ThePadIsTheLastBytesValueAndComesOffTheFinalChunkOnly) {
  struct Case {
    size_t size;  // enciphered size
    uint8_t pad;  // value of the last deciphered byte
  };
  // The pad may be larger than a block as long as the final chunk holds it: 8192 with 255 leaves
  // 7937 bytes. 8 with 8 leaves an empty file, and a pad of 0 takes nothing off.
  const Case cases[] = {{8, 0}, {8, 8}, {4096, 0}, {4096, 20}, {4104, 1}, {8192, 255}, {8200, 8}};
  bf.SetKey(key);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << "/" << int{c.pad});
    std::string plain = PatternBytes(c.size, c.pad);
    // Only the last byte is set. The bytes before it keep their pattern, so DecryptFile can't
    // expect them to repeat the pad value.
    plain.back() = static_cast<char>(c.pad);
    WriteFile(stub, EncipherRaw(plain));
    bf.DecryptFile(stub, out);
    EXPECT_EQ(ReadFile(out), plain.substr(0, c.size - c.pad));
  }
}

TEST_F(BlowfishFile, RefusedInputsCreateNoOutput) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  // Final chunks of 8 bytes whose last deciphered byte asks for more.
  std::string pad_nine = PatternBytes(8);
  pad_nine.back() = 9;
  std::string long_pad_after_chunk = PatternBytes(4104);
  // 4104 bytes are a full chunk and a final one of 8, so a pad of 20 is refused although the file
  // as a whole is long enough.
  long_pad_after_chunk.back() = 20;
  const Case cases[] = {
      {"missing", "", "Blowfish: Input file not found"},
      {"empty", std::string(), "Blowfish: Input file is empty"},
      {"ragged", std::string(13, 'x'), "Blowfish: Input file is not a whole number of 8-byte blocks"},
      {"pad nine", EncipherRaw(pad_nine), "Blowfish: Input file has an invalid pad"},
      {"pad past chunk", EncipherRaw(long_pad_after_chunk), "Blowfish: Input file has an invalid pad"},
  };
  bf.SetKey(key);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input = dir.File("input.dat");
    // The cases share one path, so the file of the case before is removed; otherwise "missing"
    // would depend on its place in the list.
    std::filesystem::remove(base::PathFromUtf8(input));
    if (std::string(c.name) != "missing") WriteFile(input, c.bytes);
    try {
      bf.DecryptFile(input, out);
      FAIL() << "no error";
    } catch (const EFileError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The pad is known only once the last block is deciphered, so that has to happen before the
    // output is created.
    EXPECT_FALSE(Exists(out));
    EXPECT_TRUE(bf.KeySet());
  }
}

TEST_F(BlowfishFile, AnOutputThatIsTheInputIsRefusedBeforeItIsOpened) {
  Pack("player");
  // Creating the output would empty the stub if both were one file, so its bytes are kept here and
  // compared after each attempt.
  const std::string packed = ReadFile(stub);
  bf.SetKey(key);
  std::vector<std::string> outputs = SameFileSpellings(dir, "stub.dat");
  outputs.push_back(stub);
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    try {
      bf.DecryptFile(stub, output);
      // Unlike FAIL, this doesn't leave the test, so the stub's bytes are still compared and the
      // remaining spellings tried.
      ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
      EXPECT_STREQ(e.what(), "Blowfish: Input and output are the same file");
    }
    EXPECT_EQ(ReadFile(stub), packed);
  }
  bf.DecryptFile(stub, out);
  EXPECT_EQ(ReadFile(out), "player");
}

TEST_F(BlowfishFile, AnExistingOutputIsReplacedNotAppendedTo) {
  // The earlier output is far longer than the 5 bytes of "short", so a tail left in place would
  // show as well as an append.
  WriteFile(out, std::string(10000, 'z'));
  Pack("short");
  bf.SetKey(key);
  bf.DecryptFile(stub, out);
  EXPECT_EQ(ReadFile(out), "short");
}

TEST_F(BlowfishFile, AnOutputThatCannotBeCreated) {
  Pack("player");
  bf.SetKey(key);
  try {
    // The input is valid, so the only thing that can fail is creating the output, and it is
    // reported as the cipher's own EFileError.
    bf.DecryptFile(stub, dir.File("no-such-folder/out.bin"));
    FAIL() << "no error";
  } catch (const EFileError& e) {
    EXPECT_STREQ(e.what(), "Blowfish: Could not open output file");
  }
}
