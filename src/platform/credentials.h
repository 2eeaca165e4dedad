#pragma once
// The Windows Credential Manager: generic credentials addressed by their target name, and
// on top of them the (service name, account name) entries that hold the program's secrets.
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace kelmarin::platform {

// A failure of the credential store; its text says what went wrong.
class CredentialError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A secret longer than the store can keep; the caller words it for the user.
class SecretTooLong : public CredentialError {
 public:
  explicit SecretTooLong(int max_chars)
      : CredentialError("The secret is longer than the Windows credential store can hold (" +
                        std::to_string(max_chars) + " characters)."),
        max_chars_(max_chars) {}
  int max_chars() const { return max_chars_; }

 private:
  int max_chars_;
};

// One generic credential. Windows compares target names without regard to case.
struct GenericCredential {
  QString target;
  QString user;
  QString secret;
  bool operator==(const GenericCredential&) const = default;
};

// Generic credentials of the current Windows user. Every call blocks.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // False where there is no credential store (then reads find nothing, removes remove
  // nothing and writes fail).
  virtual bool available() const = 0;
  // The credential with this target; nullopt when there is none. Throws CredentialError.
  virtual std::optional<GenericCredential> read(const QString& target) = 0;
  // Creates or replaces the credential of cred.target; the secret is kept in full or the
  // call fails. Throws CredentialError.
  virtual void write(const GenericCredential& cred) = 0;
  // Removes the credential with this target; false when there was none. Throws
  // CredentialError.
  virtual bool remove(const QString& target) = 0;
};

// The system's store (the stand-in outside Windows, which is never available).
CredentialStore& system_credential_store();
// The store in use: the system's unless a test double was put in its place.
CredentialStore& credential_store();
// Puts a store in place of the system's; nullptr puts the system's back.
void use_credential_store(CredentialStore* store);

// Entries named by a (service, account) pair, over the store in use.
//
// Layout of a pair in the Credential Manager (kept compatible with entries that earlier
// versions wrote through the common keyring convention):
//   - written: target "<account>@<service>", user name <account>, generic, persisted
//     for the enterprise (roams with the profile), secret as UTF-16LE without terminator;
//   - Windows matches targets without case, so when that target is held by an account
//     that differs only in letter case ("PROD|PRD|..." and "Prod|PRD|..."), the pair is
//     written to a case-kept target instead: the account with every cased character
//     spelt caselessly ("P" as "^p"), "@", the service and a final "^";
//   - also found when reading: target "<service>" whose user name is <account>;
//   - deleting removes every form of that account.
// A credential counts for a pair only when its user name is exactly the account, so no
// account ever reads, replaces or deletes another one's secret.

// The secret of the pair; nullopt when it has no entry. Throws CredentialError.
std::optional<QString> keyring_read(const QString& service, const QString& account);
// Stores the secret of the pair, replacing an earlier one. Throws CredentialError, also
// when the store is unavailable or both targets are held by entries of other accounts.
void keyring_write(const QString& service, const QString& account, const QString& secret);
// Deletes every form of the pair; false when none existed. Throws CredentialError.
bool keyring_delete(const QString& service, const QString& account);

}  // namespace kelmarin::platform
