/*
 * Seals a JSON value under a passphrase and opens it again. Locking draws a salt and a nonce, runs
 * scrypt on the passphrase for a key, encrypts the JSON text with AES-256-GCM and stores costs,
 * salt, nonce and sealed bytes in a block. Unlocking checks the block's fields and costs before it
 * derives the key, and parses the text once the GCM tag has matched. Keys and plain text sit in
 * buffers that are wiped on scope exit, also when an exception leaves the function.
 */
#include "transfer/package_lock.h"

#include "app/base64.h"
#include "app/json_util.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <climits>
#include <memory>
#include <optional>

namespace kelmarin {

namespace {

using json = nlohmann::ordered_json;

// What scrypt needs for the largest accepted costs (128*r*(N+2) + 128*r*p), with room to
// spare. OpenSSL's own default of 32 MiB is below what the standard costs need.
constexpr std::uint64_t SCRYPT_MAXMEM = SCRYPT_MAX_MEMORY + (std::uint64_t{1} << 20);

struct KdfDeleter {
  void operator()(EVP_KDF* k) const { EVP_KDF_free(k); }
  void operator()(EVP_KDF_CTX* c) const { EVP_KDF_CTX_free(c); }
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
  void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};

QByteArray random_bytes(int n) {
  QByteArray out(n, '\0');
  // RAND_bytes reports success as 1 alone. Going on after another result could give a predictable
  // salt or a repeated nonce, and GCM loses its protection when a nonce recurs under the same key.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1)
    throw std::runtime_error("the random source failed");
  return out;
}

// Wipes a buffer that held a key, a passphrase or locked text when it goes out of scope.
struct Scrub {
  // Held by reference, so a Scrub may be set up on a buffer that is still empty and wipes what it
  // holds at the end. Declare it after its buffer: destruction runs in reverse order, and the
  // bytes must still exist then.
  QByteArray& b;
  ~Scrub() {
    if (!b.isEmpty()) OPENSSL_cleanse(b.data(), static_cast<std::size_t>(b.size()));
  }
};

const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// The minus 1 drops the terminating zero of the literal: 12 bytes of array give 11 bytes of
// associated data.
QByteArray associated_data() { return QByteArray(LOCK_ASSOCIATED_DATA, sizeof(LOCK_ASSOCIATED_DATA) - 1); }

// A cost member of a block: the default when absent, nullopt when it is present but no
// non-negative integer.
std::optional<std::uint64_t> cost_member(const json& block, const char* name, std::uint64_t fallback) {
  const auto it = block.find(name);
  if (it == block.end()) return fallback;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  // A non-negative value can also be stored as signed, for instance in a block built in code from
  // an int. The values -1, 8.0 and "8" end at nullopt.
  if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    if (v >= 0) return static_cast<std::uint64_t>(v);
  }
  return std::nullopt;
}

bool text_member(const json& block, const char* name, QByteArray& decoded) {
  const auto it = block.find(name);
  return it != block.end() && it->is_string() && base64_decode_strict(it->get_ref<const std::string&>(), decoded);
}

}  // namespace

bool HAS_CRYPTO() {
  static const bool present = [] {
    std::unique_ptr<EVP_KDF, KdfDeleter> kdf(EVP_KDF_fetch(nullptr, "SCRYPT", nullptr));
    std::unique_ptr<EVP_CIPHER, KdfDeleter> cipher(EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr));
    return kdf != nullptr && cipher != nullptr;
  }();
  return present;
}

bool scrypt_costs_acceptable(std::uint64_t n, std::uint64_t r, std::uint64_t p) {
  // A power of two has one bit set, so 32768 & 32767 is 0, while 24576 & 24575 leaves 16384. The
  // test n < 2 is needed besides, since 0 and 1 would pass the bit test.
  if (n < 2 || n > SCRYPT_MAX_N || (n & (n - 1)) != 0) return false;
  if (r < 1 || r > SCRYPT_MAX_R || p < 1 || p > SCRYPT_MAX_P) return false;
  // The single limits above keep these products far from 64-bit overflow: 128 * 2^20 * 32 is 2^32.
  // N = 2^20 with r = 8 passes those limits but needs 1 GiB and is refused here; N = 32768, r = 8,
  // p = 16 meets the work limit exactly and is accepted.
  return 128 * n * r <= SCRYPT_MAX_MEMORY && n * r * p <= SCRYPT_MAX_WORK;
}

namespace detail {

namespace {
std::atomic<std::uint64_t> derivations{0};
}  // namespace

std::uint64_t derivation_count() { return derivations.load(); }

QByteArray scrypt_raw(const QByteArray& password, const QByteArray& salt, std::uint64_t n, std::uint32_t r,
                      std::uint32_t p, int length) {
  std::unique_ptr<EVP_KDF, KdfDeleter> kdf(EVP_KDF_fetch(nullptr, "SCRYPT", nullptr));
  if (!kdf) throw std::runtime_error("scrypt is not available");
  std::unique_ptr<EVP_KDF_CTX, KdfDeleter> ctx(EVP_KDF_CTX_new(kdf.get()));
  if (!ctx) throw std::runtime_error("scrypt could not start");
  // OSSL_PARAM keeps addresses, not values, so this variable and the parameters n, r and p must
  // live until EVP_KDF_derive has returned.
  std::uint64_t maxmem = SCRYPT_MAXMEM;
  // constData() is never null, also for empty arrays, which OpenSSL needs.
  const std::array<OSSL_PARAM, 7> params = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(password.constData()),
                                        static_cast<std::size_t>(password.size())),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.constData()),
                                        static_cast<std::size_t>(salt.size())),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_N, &n),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_R, &r),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_P, &p),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_MAXMEM, &maxmem),
      OSSL_PARAM_construct_end(),
  };
  QByteArray out(length, '\0');
  ++derivations;
  if (EVP_KDF_derive(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), static_cast<std::size_t>(length),
                     params.data()) != 1)
    throw std::runtime_error("scrypt failed");
  return out;
}

// Encrypts in one pass and appends the tag: 100 bytes of plain text give 116. GCM adds no padding,
// which is why the total must equal the plain text's size.
QByteArray gcm_seal(const QByteArray& key, const QByteArray& nonce, const QByteArray& aad,
                    const QByteArray& plaintext) {
  if (key.size() != LOCK_KEY_BYTES || nonce.isEmpty()) throw std::runtime_error("AES-GCM: bad key or nonce");
  std::unique_ptr<EVP_CIPHER_CTX, KdfDeleter> ctx(EVP_CIPHER_CTX_new());
  QByteArray out(plaintext.size() + LOCK_TAG_BYTES, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int len = 0;
  int total = 0;
  // The order matters: the nonce length must be set before the nonce itself, which is read with
  // the length in force. An update with a null output feeds associated data and must come before
  // the text. The tag exists once EncryptFinal has run.
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), static_cast<int>(aad.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), o, &len, bytes(plaintext), static_cast<int>(plaintext.size())) == 1 &&
      (total = len, EVP_EncryptFinal_ex(ctx.get(), o + total, &len) == 1) &&
      (total += len, total == plaintext.size()) &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, LOCK_TAG_BYTES, o + total) == 1;
  if (!ok) throw std::runtime_error("AES-GCM failed");
  return out;
}

bool gcm_open(const QByteArray& key, const QByteArray& nonce, const QByteArray& aad, const QByteArray& sealed,
              QByteArray& plaintext) {
  plaintext.clear();
  // A sealed value of exactly 16 bytes is allowed: it is the tag of an empty text. The INT_MAX
  // test protects the int casts below.
  if (key.size() != LOCK_KEY_BYTES || nonce.isEmpty() || nonce.size() > 128 || sealed.size() < LOCK_TAG_BYTES ||
      sealed.size() > INT_MAX)
    return false;
  const int ct_len = static_cast<int>(sealed.size()) - LOCK_TAG_BYTES;
  QByteArray tag = sealed.right(LOCK_TAG_BYTES);
  std::unique_ptr<EVP_CIPHER_CTX, KdfDeleter> ctx(EVP_CIPHER_CTX_new());
  QByteArray out(ct_len, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int len = 0;
  int total = 0;
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), static_cast<int>(aad.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), o, &len, bytes(sealed), ct_len) == 1 &&
      (total = len, EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, LOCK_TAG_BYTES, tag.data()) == 1) &&
      EVP_DecryptFinal_ex(ctx.get(), o + total, &len) == 1;
  if (!ok) {
    // The decrypted bytes are already in out before the tag is checked, so on a mismatch they are
    // wiped and plaintext stays empty.
    OPENSSL_cleanse(out.data(), static_cast<std::size_t>(out.size()));
    return false;
  }
  out.truncate(total + len);
  plaintext = out;
  return true;
}

json unlock_secrets(const json& block, const QString& passphrase, bool has_crypto) {
  if (!has_crypto) throw LockedError(LOCK_NO_CRYPTOGRAPHY);
  try {
    if (!block.is_object()) throw LockedError(LOCK_WRONG);
    // Everything cheap is checked before the derivation, so that a damaged or hostile
    // block costs no key derivation.
    QByteArray salt, nonce, sealed;
    if (!text_member(block, "salt", salt) || !text_member(block, "nonce", nonce) || !text_member(block, "data", sealed))
      throw LockedError(LOCK_WRONG);
    const auto n = cost_member(block, "n", SCRYPT_N);
    const auto r = cost_member(block, "r", SCRYPT_R);
    const auto p = cost_member(block, "p", SCRYPT_P);
    if (!n || !r || !p || !scrypt_costs_acceptable(*n, *r, *p)) throw LockedError(LOCK_WRONG);

    // The narrowing casts lose nothing, as the check above has limited r to 32 and p to 16.
    QByteArray key = derive_key(passphrase, salt, *n, static_cast<std::uint32_t>(*r), static_cast<std::uint32_t>(*p));
    Scrub key_scrub{key};
    QByteArray plain;
    Scrub plain_scrub{plain};
    if (!gcm_open(key, nonce, associated_data(), sealed, plain)) throw LockedError(LOCK_WRONG);
    // The parser would skip a leading byte-order mark; the locked text never has one.
    if (plain.startsWith("\xEF\xBB\xBF")) throw LockedError(LOCK_WRONG);
    // The linear reader: a wide map read member by member into an ordered object would
    // take time quadratic in its size.
    return parse_ordered_json(std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())));
  } catch (const LockedError&) {
    throw;
  } catch (const std::exception&) {
    // Other standard exceptions, such as a failed derivation or lack of memory, are folded into
    // the same reason as a wrong passphrase.
    throw LockedError(LOCK_WRONG);
  }
}

}  // namespace detail

QByteArray derive_key(const QString& passphrase, const QByteArray& salt, std::uint64_t n, std::uint32_t r,
                      std::uint32_t p) {
  QByteArray pass = passphrase.toUtf8();
  Scrub pass_scrub{pass};
  return detail::scrypt_raw(pass, salt, n, r, p, LOCK_KEY_BYTES);
}

json lock_secrets(const json& data, const QString& passphrase) {
  const QByteArray salt = random_bytes(LOCK_SALT_BYTES);
  const QByteArray nonce = random_bytes(LOCK_NONCE_BYTES);
  QByteArray key = derive_key(passphrase, salt);
  Scrub key_scrub{key};
  std::string text = json_text(data);
  QByteArray plain = QByteArray::fromStdString(text);
  Scrub plain_scrub{plain};
  // The JSON text exists twice for a moment; this copy is wiped at once, the other by plain_scrub.
  OPENSSL_cleanse(text.data(), text.size());
  const QByteArray sealed = detail::gcm_seal(key, nonce, associated_data(), plain);
  json block = json::object();
  block["alg"] = "AES-256-GCM";
  block["kdf"] = "scrypt";
  // The costs travel with the block, so raising the constants later leaves these blocks readable.
  // A block without them is opened with the constants of the day. unlock_secrets does not consult
  // alg and kdf.
  block["n"] = SCRYPT_N;
  block["r"] = SCRYPT_R;
  block["p"] = SCRYPT_P;
  block["salt"] = base64_encode(salt).toStdString();
  block["nonce"] = base64_encode(nonce).toStdString();
  block["data"] = base64_encode(sealed).toStdString();
  return block;
}

json unlock_secrets(const json& block, const QString& passphrase) {
  return detail::unlock_secrets(block, passphrase, HAS_CRYPTO());
}

}  // namespace kelmarin
