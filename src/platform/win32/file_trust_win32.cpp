// Owner and access-list check of a file or folder: trusted are the current user, the
// Administrators group and SYSTEM; an access entry that lets anyone else write, delete or
// change ownership or permissions makes the path untrusted.
#include "platform/file_trust.h"

#include <QDir>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace kelmarin::platform {

namespace {

// Decides whether a path can be changed only by trusted accounts. SystemTrust collects their SIDs
// once, at construction; owned_and_protected then fetches owner and access list together, checks
// the owner first and walks the entries until one fails. What cannot be read or judged counts as
// untrusted. Owner and list point into the security descriptor, which this guard frees on return,
// so neither may outlive the call. The answer covers the path itself, not its parent folders.
struct LocalFreeGuard {
  HLOCAL p;
  ~LocalFreeGuard() {
    if (p) LocalFree(p);
  }
};

std::vector<BYTE> current_user_sid() {
  std::vector<BYTE> out;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return out;
  DWORD len = 0;
  // This first call only asks for the needed size.
  GetTokenInformation(token, TokenUser, nullptr, 0, &len);
  std::vector<BYTE> buf(len);
  if (len && GetTokenInformation(token, TokenUser, buf.data(), len, &len)) {
    // The SID lies inside buf, so it is copied out before buf goes away.
    PSID sid = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
    const DWORD n = GetLengthSid(sid);
    out.resize(n);
    CopySid(n, out.data(), sid);
  }
  CloseHandle(token);
  return out;
}

std::vector<BYTE> well_known(WELL_KNOWN_SID_TYPE type) {
  std::vector<BYTE> out(SECURITY_MAX_SID_SIZE);
  DWORD n = static_cast<DWORD>(out.size());
  if (!CreateWellKnownSid(type, nullptr, out.data(), &n)) return {};
  out.resize(n);
  return out;
}

class SystemTrust final : public FileTrust {
 public:
  SystemTrust()
      : trusted_{current_user_sid(), well_known(WinBuiltinAdministratorsSid), well_known(WinLocalSystemSid)} {}

  bool owned_and_protected(const QString& path) const override {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
      return false;
    LocalFreeGuard guard{sd};
    // An owner can normally rewrite the access list, so an untrusted owner settles the matter
    // whatever the entries say.
    if (!owner || !is_trusted(owner)) return false;
    if (!dacl) return false;  // no access list: everyone has full access
    // On folders the same bits mean adding files and subfolders. Read and execute, 0x1200A9,
    // shares no bit with this mask and passes for anyone.
    constexpr ACCESS_MASK kWriteLike = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                       FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                                       GENERIC_ALL | MAXIMUM_ALLOWED;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* ace = nullptr;
      if (!GetAce(dacl, i, &ace)) return false;
      const auto* header = static_cast<ACE_HEADER*>(ace);
      if (header->AceFlags & INHERIT_ONLY_ACE) continue;  // applies to children only
      // Deny entries only take rights away and audit entries grant none, so skipping them can make
      // the verdict stricter but never looser.
      if (header->AceType == ACCESS_DENIED_ACE_TYPE || header->AceType == ACCESS_DENIED_OBJECT_ACE_TYPE ||
          header->AceType == SYSTEM_AUDIT_ACE_TYPE)
        continue;
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;  // a kind we do not judge
      const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      if (!(allowed->Mask & kWriteLike)) continue;
      // The SID is stored inline in the entry, starting at SidStart.
      if (!is_trusted(const_cast<DWORD*>(&allowed->SidStart))) return false;
    }
    return true;
  }

 private:
  bool is_trusted(PSID sid) const {
    // A SID lookup that failed left an empty vector; skipping it means one trusted account fewer,
    // not a false match.
    for (const auto& t : trusted_)
      if (!t.empty() && EqualSid(sid, const_cast<BYTE*>(t.data()))) return true;
    return false;
  }
  std::vector<std::vector<BYTE>> trusted_;
};

}  // namespace

const FileTrust& system_file_trust() {
  static const SystemTrust trust;
  return trust;
}

}  // namespace kelmarin::platform
