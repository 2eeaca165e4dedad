#pragma once
// The passphrase lock of package passwords: scrypt turns the passphrase into a key, and
// AES-256-GCM seals the JSON text of the locked value. The block is self-describing
// JSON with its byte fields in Base64.
#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>

namespace kelmarin {

// Cost parameters written into every block, and assumed when a block lacks them.
inline constexpr std::uint64_t SCRYPT_N = 32768;
inline constexpr std::uint32_t SCRYPT_R = 8;
inline constexpr std::uint32_t SCRYPT_P = 1;
inline constexpr int LOCK_SALT_BYTES = 16;
inline constexpr int LOCK_NONCE_BYTES = 12;
inline constexpr int LOCK_TAG_BYTES = 16;
inline constexpr int LOCK_KEY_BYTES = 32;
// Mixed into every seal and open as associated data; never stored. Changing it makes
// every package written so far unreadable.
inline constexpr char LOCK_ASSOCIATED_DATA[] = "kelmarin-v1";

// Costs accepted from a received block: N a power of two from 2 to 2^20, r from 1 to 32,
// p from 1 to 16, at most 256 MiB for the 128*N*r bytes scrypt needs, and a work N*r*p of
// at most 16 times what this program writes (about two seconds). Larger ones would let a
// package freeze the program at every attempt or exhaust its memory.
inline constexpr std::uint64_t SCRYPT_MAX_N = std::uint64_t{1} << 20;
inline constexpr std::uint64_t SCRYPT_MAX_R = 32;
inline constexpr std::uint64_t SCRYPT_MAX_P = 16;
inline constexpr std::uint64_t SCRYPT_MAX_MEMORY = std::uint64_t{256} << 20;
inline constexpr std::uint64_t SCRYPT_MAX_WORK = 16 * SCRYPT_N * SCRYPT_R * SCRYPT_P;

// Raised by unlock_secrets only; the reason is also the message.
class LockedError : public std::runtime_error {
 public:
  explicit LockedError(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}
  const QString& reason() const { return reason_; }

 private:
  QString reason_;
};

inline const QString LOCK_WRONG = QStringLiteral("wrong");
inline const QString LOCK_NO_CRYPTOGRAPHY = QStringLiteral("cryptography");

// Whether OpenSSL offers scrypt and AES-256-GCM; decided on the first call (made at
// start-up) and never changed afterwards.
bool HAS_CRYPTO();

// Seals `data` (in this program a non-empty map of passwords) under the passphrase with
// a fresh salt and nonce. Throws std::runtime_error when the random source or the
// cipher fails.
nlohmann::ordered_json lock_secrets(const nlohmann::ordered_json& data, const QString& passphrase);

// Opens a block as read from a package (any JSON value) and returns the locked value
// with its member order. Throws LockedError "cryptography" without the cipher library,
// and LockedError "wrong" for every other failure: a wrong passphrase, a damaged or
// incomplete block, costs outside the accepted range.
nlohmann::ordered_json unlock_secrets(const nlohmann::ordered_json& block, const QString& passphrase);

// The 32-byte key: scrypt over the UTF-8 passphrase exactly as typed. Throws
// std::runtime_error when the derivation fails (invalid parameters, no memory).
QByteArray derive_key(const QString& passphrase, const QByteArray& salt, std::uint64_t n = SCRYPT_N,
                      std::uint32_t r = SCRYPT_R, std::uint32_t p = SCRYPT_P);

// True for costs inside the accepted range above.
bool scrypt_costs_acceptable(std::uint64_t n, std::uint64_t r, std::uint64_t p);

namespace detail {
// The primitives under the lock, exposed for known-answer tests.
QByteArray scrypt_raw(const QByteArray& password, const QByteArray& salt, std::uint64_t n, std::uint32_t r,
                      std::uint32_t p, int length);
// Ciphertext followed by the 16-byte tag.
QByteArray gcm_seal(const QByteArray& key, const QByteArray& nonce, const QByteArray& aad, const QByteArray& plaintext);
// False when the tag does not match or the input cannot be opened.
bool gcm_open(const QByteArray& key, const QByteArray& nonce, const QByteArray& aad, const QByteArray& sealed,
              QByteArray& plaintext);
// Key derivations run so far in this process, so that tests can tell a block refused
// before its derivation from one refused after it.
std::uint64_t derivation_count();
// unlock_secrets with the library's presence given by the caller.
nlohmann::ordered_json unlock_secrets(const nlohmann::ordered_json& block, const QString& passphrase, bool has_crypto);
}  // namespace detail

}  // namespace kelmarin
