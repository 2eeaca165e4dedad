// Stand-in for systems without the Windows Credential Manager: there is no store, so the
// program keeps typed passwords in memory only.
#include "platform/credentials.h"

namespace kelmarin::platform {

namespace {

class NoCredentialStore final : public CredentialStore {
 public:
  bool available() const override { return false; }
  std::optional<GenericCredential> read(const QString&) override { return std::nullopt; }
  void write(const GenericCredential&) override {
    throw CredentialError("The Windows credential store is not available.");
  }
  bool remove(const QString&) override { return false; }
};

}  // namespace

CredentialStore& system_credential_store() {
  static NoCredentialStore store;
  return store;
}

}  // namespace kelmarin::platform
