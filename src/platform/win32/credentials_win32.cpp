// Generic credentials of the Windows Credential Manager (advapi32).
#include "platform/credentials.h"

#include "platform/win32/win32_util.h"

#include <windows.h>
#include <wincred.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kelmarin::platform {

namespace {

// The blob limit of Windows since Vista (5 * 512 bytes); some headers still say 512.
constexpr qsizetype MAX_BLOB_BYTES = 5 * 512;

std::wstring wide(const QString& s) { return s.toStdWString(); }

QString from_wide(const wchar_t* s) { return s ? QString::fromWCharArray(s) : QString(); }

// The code comes in as an argument, so each caller reads GetLastError right after the failed call,
// before building strings can change it.
CredentialError error_of(const char* what, DWORD code) {
  return CredentialError(std::string(what) + ": " + win32::error_text(code, true).toStdString());
}

// Keeps no state: each call goes straight to the Credential Manager, where the target name
// together with CRED_TYPE_GENERIC identifies an entry. A missing entry is a normal answer, nullopt
// from read and false from remove, while other failures throw.
class WindowsCredentialStore final : public CredentialStore {
 public:
  bool available() const override { return true; }

  std::optional<GenericCredential> read(const QString& target) override {
    PCREDENTIALW raw = nullptr;
    const std::wstring t = wide(target);
    if (!CredReadW(t.c_str(), CRED_TYPE_GENERIC, 0, &raw)) {
      const DWORD code = GetLastError();
      if (code == ERROR_NOT_FOUND) return std::nullopt;
      throw error_of("Reading the Windows credential failed", code);
    }
    // Wiped and freed on every way out, also when a copy below throws.
    const auto release = [](CREDENTIALW* c) {
      // Must come before CredFree, because the blob lies inside the block that CredFree releases.
      if (c->CredentialBlob) SecureZeroMemory(c->CredentialBlob, c->CredentialBlobSize);
      CredFree(c);
    };
    const std::unique_ptr<CREDENTIALW, decltype(release)> cred(raw, release);
    GenericCredential out;
    out.target = from_wide(cred->TargetName);
    out.user = from_wide(cred->UserName);
    // The secret is UTF-16LE text without terminator; the blob need not be aligned.
    const DWORD units = cred->CredentialBlobSize / 2;
    // A 10-byte blob gives 5 units; an odd last byte is dropped by the division. With no units the
    // secret stays as constructed.
    if (units && cred->CredentialBlob) {
      out.secret = QString(static_cast<qsizetype>(units), Qt::Uninitialized);
      std::memcpy(out.secret.data(), cred->CredentialBlob, units * 2);
    }
    return out;
  }

  void write(const GenericCredential& c) override {
    // size() counts UTF-16 units, so 1280 units make 2560 bytes and pass, while 1281 make 2562 and
    // throw. A character outside the basic plane uses two units.
    const qsizetype bytes = c.secret.size() * 2;
    if (bytes > MAX_BLOB_BYTES) throw SecretTooLong(static_cast<int>(MAX_BLOB_BYTES / 2));
    // CREDENTIALW takes non-const pointers, hence these local copies; they must live until
    // CredWriteW returns.
    std::wstring target = wide(c.target);
    std::wstring user = wide(c.user);
    std::vector<BYTE> blob(static_cast<size_t>(bytes));
    if (bytes) std::memcpy(blob.data(), c.secret.utf16(), static_cast<size_t>(bytes));
    CREDENTIALW cred{};
    cred.Type = CRED_TYPE_GENERIC;
    cred.TargetName = target.data();
    cred.UserName = user.data();
    cred.CredentialBlobSize = static_cast<DWORD>(bytes);
    cred.CredentialBlob = bytes ? blob.data() : nullptr;
    cred.Persist = CRED_PERSIST_ENTERPRISE;
    // Flags of 0 let this replace an existing entry of the same target and type.
    const BOOL ok = CredWriteW(&cred, 0);
    // Saved before the wipe, which runs on success and failure alike and so has to precede the
    // throw.
    const DWORD code = ok ? ERROR_SUCCESS : GetLastError();
    if (!blob.empty()) SecureZeroMemory(blob.data(), blob.size());
    if (!ok) throw error_of("Storing the Windows credential failed", code);
  }

  bool remove(const QString& target) override {
    const std::wstring t = wide(target);
    if (CredDeleteW(t.c_str(), CRED_TYPE_GENERIC, 0)) return true;
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return false;
    throw error_of("Deleting the Windows credential failed", code);
  }
};

}  // namespace

CredentialStore& system_credential_store() {
  static WindowsCredentialStore store;
  return store;
}

}  // namespace kelmarin::platform
