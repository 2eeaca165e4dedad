// The passphrase lock: the primitives against published vectors, then the block.
#include "transfer/package_lock.h"

#include "app/base64.h"
#include "app/json_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelmarin {
namespace {

using json = nlohmann::ordered_json;

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Gives the reason an unlock was refused, or "opened" when it succeeded, so that a table of cases
// can compare one string. It also checks on each refusal that what() and reason() say the same. An
// exception of another type is not caught and fails the test.
QString reason_of(const json& block, const QString& passphrase) {
  try {
    unlock_secrets(block, passphrase);
  } catch (const LockedError& e) {
    EXPECT_EQ(std::string(e.what()), e.reason().toStdString());
    return e.reason();
  }
  return QStringLiteral("opened");
}

// Member "1" stands before "0" on purpose: ordered_json keeps that order, so a lock that sorted
// its members would show up in the text comparison.
json sample_map() {
  return json::parse(R"({"1": {"logins": {"0": "pässwörd", "2": "şifre"}, "vpn": "vpn-ü"},
                         "0": {"links": {"1": "日本 🔑"}}})");
}

// Mixed case and inner blanks give the wrong-passphrase cases something to differ in by a single
// character.
const QString kPass = QStringLiteral("Çok gizli ŞİFRE");

// One block locked once and shared, since every lock costs a key derivation.
const json& sample_block() {
  // A local static is derived at the first call and not at program start. A test that counts
  // derivations has to call this function before it takes its starting count.
  static const json block = lock_secrets(sample_map(), kPass);
  return block;
}

TEST(PackageLockPrimitives, ScryptMatchesRfc7914Vectors) {
  struct Case {
    const char* password;
    const char* salt;
    std::uint64_t n;
    std::uint32_t r, p;
    const char* first32;
  };
  const std::vector<Case> cases = {
      {"", "", 16, 1, 1, "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"},
      {"password", "NaCl", 1024, 8, 16, "fdbd3b3503022e9ce32cbf4b30fff9929ef2dade990193adfba0bad98ef7bfaa"},
      {"pleaseletmein", "SodiumChloride", 16384, 8, 1,
       "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"},
  };
  for (const Case& c : cases) {
    // scrypt's output is PBKDF2 output, so the first 32 of the published 64 bytes are
    // what a 32-byte derivation gives.
    EXPECT_EQ(detail::scrypt_raw(c.password, c.salt, c.n, c.r, c.p, 32).toHex(), QByteArray(c.first32)) << c.password;
    // derive_key takes the passphrase as text and must give the same 32 bytes as the raw call. The
    // empty passphrase of the first case is derived like any other.
    EXPECT_EQ(derive_key(QString::fromUtf8(c.password), c.salt, c.n, c.r, c.p).toHex(), QByteArray(c.first32));
  }
  EXPECT_THROW(detail::scrypt_raw("x", "y", 3, 1, 1, 32), std::runtime_error);  // N not a power of two
}

TEST(PackageLockPrimitives, DefaultCostsNeedMoreThanOpenSslsDefaultMemoryLimit) {
  // 128 * 32768 * 8 bytes = 32 MiB plus a little: only derivable with an explicit limit.
  EXPECT_EQ(derive_key(QStringLiteral("pw"), "salt").size(), 32);
}

TEST(PackageLockPrimitives, AesGcmMatchesPublishedVectorWithAssociatedData) {
  // McGrew and Viega's GCM paper, test case 16: AES-256, 60-byte text, 20 bytes of
  // associated data, 96-bit IV.
  const QByteArray key = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
  const QByteArray iv = hex("cafebabefacedbaddecaf888");
  const QByteArray aad = hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
  const QByteArray plain =
      hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525"
          "b16aedf5aa0de657ba637b39");
  // The sealed form is the 60 bytes of ciphertext followed directly by the 16-byte tag, which is
  // the last literal here, 76 bytes in all.
  const QByteArray sealed =
      hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838"
          "c5f61e6393ba7a0abcc9f662"
          "76fc6ece0f4e1768cddf8853bb2d551b");
  EXPECT_EQ(detail::gcm_seal(key, iv, aad, plain).toHex(), sealed.toHex());

  QByteArray opened;
  ASSERT_TRUE(detail::gcm_open(key, iv, aad, sealed, opened));
  EXPECT_EQ(opened, plain);
  EXPECT_FALSE(detail::gcm_open(key, iv, aad.left(19), sealed, opened));  // other associated data
  // Input too short to hold a tag returns false like any failed check, before a text length of 15
  // - 16 could come into play.
  EXPECT_FALSE(detail::gcm_open(key, iv, aad, sealed.left(15), opened));  // shorter than a tag
}

TEST(PackageLock, BlockHasItsMembersInOrderAndOpens) {
  const json& block = sample_block();
  std::vector<std::string> keys;
  for (const auto& [k, v] : block.items()) keys.push_back(k);
  // items() walks an ordered_json in insertion order, so this checks the order of the members as
  // well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"alg", "kdf", "n", "r", "p", "salt", "nonce", "data"}));
  EXPECT_EQ(block["alg"], "AES-256-GCM");
  EXPECT_EQ(block["kdf"], "scrypt");
  EXPECT_EQ(block["n"], 32768);
  EXPECT_EQ(block["r"], 8);
  EXPECT_EQ(block["p"], 1);
  QByteArray salt, nonce, data;
  ASSERT_TRUE(base64_decode_strict(block["salt"].get<std::string>(), salt));
  ASSERT_TRUE(base64_decode_strict(block["nonce"].get<std::string>(), nonce));
  // GCM adds no padding, so the data is exactly as long as the JSON text plus the 16-byte tag.
  // Escaped characters would make the text longer and break the size check below.
  ASSERT_TRUE(base64_decode_strict(block["data"].get<std::string>(), data));
  EXPECT_EQ(salt.size(), 16);
  EXPECT_EQ(nonce.size(), 12);
  // The locked text carries non-ASCII characters as UTF-8, not as escapes.
  EXPECT_EQ(data.size(), static_cast<qsizetype>(json_text(sample_map()).size()) + 16);

  const json opened = unlock_secrets(block, kPass);
  EXPECT_EQ(json_text(opened), json_text(sample_map()));  // same members in the same order
}

TEST(PackageLock, TwoLocksOfTheSameDataDiffer) {
  const json other = lock_secrets(sample_map(), kPass);
  // Each lock draws a new salt and a new nonce, so equal input never shows as equal data. Reusing
  // a nonce under one key would undo the protection GCM gives.
  for (const char* member : {"salt", "nonce", "data"}) EXPECT_NE(other[member], sample_block()[member]) << member;
  EXPECT_EQ(unlock_secrets(other, kPass), sample_map());
}

TEST(PackageLock, EverythingThatDoesNotMatchIsWrong) {
  // Returns a copy of the sample block with the lowest bit of one byte inverted, counted back from
  // the last byte. Decoding and encoding again keeps valid base64 of the same length, so only the
  // content is wrong. In data, 0 is the last tag byte, while 20 reaches past the 16 tag bytes to
  // the fifth text byte from the end.
  const auto flipped = [](const char* member, int from_end) {
    json block = sample_block();
    QByteArray bytes;
    base64_decode_strict(block[member].get<std::string>(), bytes);
    bytes[bytes.size() - 1 - from_end] = static_cast<char>(bytes[bytes.size() - 1 - from_end] ^ 0x01);
    block[member] = base64_encode(bytes).toStdString();
    return block;
  };
  json no_salt = sample_block();
  no_salt.erase("salt");
  json bad_text = sample_block();
  bad_text["nonce"] = "not base64!";
  json numeric_salt = sample_block();
  numeric_salt["salt"] = 17;

  const std::vector<std::pair<const char*, json>> blocks = {
      {"salt byte", flipped("salt", 3)},
      {"nonce byte", flipped("nonce", 5)},
      {"data byte", flipped("data", 20)},
      {"tag byte", flipped("data", 0)},
      {"no salt", no_salt},
      {"nonce not base64", bad_text},
      {"salt a number", numeric_salt},
      {"not an object", json::array({1, 2})},
      {"null", json()},
  };
  // Damage, missing members and a wrong type all give the same reason as a wrong passphrase, so
  // the message does not tell which of them it was.
  for (const auto& [what, block] : blocks) EXPECT_EQ(reason_of(block, kPass), LOCK_WRONG) << what;

  // The passphrase counts exactly as typed: one letter in another case, a blank before or after
  // it, or a null string each fails.
  for (const QString& pass : {QStringLiteral("çok gizli ŞİFRE"), QStringLiteral(" Çok gizli ŞİFRE"),
                              QStringLiteral("Çok gizli ŞİFRE "), QString()})
    EXPECT_EQ(reason_of(sample_block(), pass), LOCK_WRONG) << pass.toStdString();
}

TEST(PackageLock, DescriptiveMembersAndDefaultCosts) {
  json block = sample_block();
  // Missing costs fall back to 32768, 8 and 1, the values the block was locked with, so the
  // derived key is the same. Changing alg and removing kdf has no effect on opening.
  block.erase("n");
  block.erase("r");
  block.erase("p");
  block["alg"] = "something else";
  block.erase("kdf");
  EXPECT_EQ(unlock_secrets(block, kPass), sample_map());
}

TEST(PackageLock, CostsOutsideTheAcceptedRangeAreRefused) {
  struct Case {
    std::uint64_t n, r, p;
    bool ok;
  };
  // N must be a power of two from 2 to 2^20, r lies in 1 to 32 and p in 1 to 16. Memory is 128 * N
  // * r bytes with a ceiling of 256 MiB: 2^19 with r = 4 just reaches it. Work N * r * p may reach
  // 16 * 262144 = 4194304, which 32768 * 8 * 16 hits exactly, while 32768 * 16 * 16 is twice that.
  // 2^20 with r = 2 and p = 16 fits the memory and fails on work alone.
  const std::vector<Case> cases = {
      {32768, 8, 1, true},
      {2, 1, 1, true},
      {std::uint64_t{1} << 20, 1, 1, true},
      {std::uint64_t{1} << 19, 4, 1, true},
      {1, 1, 1, false},
      {0, 8, 1, false},
      {32767, 8, 1, false},
      {std::uint64_t{1} << 21, 1, 1, false},
      {std::uint64_t{1} << 20, 4, 1, false} /* 512 MiB */,
      {32768, 0, 1, false},
      {32768, 33, 1, false},
      {32768, 8, 0, false},
      {32768, 8, 17, false},
      // Work N*r*p up to 16 times the written cost, whatever the memory.
      {32768, 8, 16, true},
      {16384, 16, 16, true},
      {32768, 16, 16, false},
      {std::uint64_t{1} << 20, 2, 16, false},
      {std::uint64_t{1} << 20, 8, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scrypt_costs_acceptable(c.n, c.r, c.p), c.ok) << c.n << " " << c.r << " " << c.p;

  // Refused before any derivation: unchecked, the first would run for hours over a 128 MiB
  // buffer, the second would ask for 1 GiB and the third would take about 18 s per attempt
  // within 256 MiB.
  const json& sealed = sample_block();  // its own derivation comes first
  const std::uint64_t derived = detail::derivation_count();
  // The tuples hold json so that the type of each number survives. 32768.0, "32768" and true are
  // refused for their type alone, and a null n is refused too, although a block without n takes
  // the default.
  const std::vector<std::tuple<json, json, json>> hostile = {
      {16384, 1, 1 << 20}, {1 << 20, 8, 1}, {1 << 20, 2, 16}, {std::uint64_t{1} << 40, 8, 1},
      {-32768, 8, 1},      {32768.0, 8, 1}, {"32768", 8, 1},  {json(), 8, 1},
      {true, 8, 1},
  };
  for (const auto& [n, r, p] : hostile) {
    json block = sealed;
    block["n"] = n;
    block["r"] = r;
    block["p"] = p;
    EXPECT_EQ(reason_of(block, kPass), LOCK_WRONG) << n.dump() << " " << r.dump() << " " << p.dump();
  }
  // The reason for a refused cost equals that for a failed tag, so only the unchanged count shows
  // that no key was derived.
  EXPECT_EQ(detail::derivation_count(), derived);
}

TEST(PackageLock, WithoutTheLibraryEveryUnlockSaysCryptography) {
  // Junk and null give the same reason as a good block, so the library is checked before the block
  // is looked at.
  for (const json& block : {sample_block(), json("junk"), json()}) {
    try {
      detail::unlock_secrets(block, kPass, false);
      ADD_FAILURE() << "opened without the library";
    } catch (const LockedError& e) {
      EXPECT_EQ(e.reason(), LOCK_NO_CRYPTOGRAPHY);
    }
  }
  EXPECT_TRUE(HAS_CRYPTO());
}

}  // namespace
}  // namespace kelmarin
