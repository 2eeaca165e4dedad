// A received package carried through the whole import: read, unlock with the passphrase,
// passwords put in, and the merge of every entry into a small data file with a known
// landscape system, an own connection and a profile, under the policy the first byte picks.
// Nothing may crash or count more entries than were chosen.
#include "data/config_store.h"
#include "package_input.h"
#include "platform/fake/fake_credentials.h"
#include "ui/transfer/import_merge.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kelmarin;

namespace {

const Json& seed_profiles() {
  static const Json p = Json::parse(R"({"s1": {"default_login": "l-1", "logins": [
      {"id": "l-1", "client": "100", "user": "ANNA"}, {"id": "l-2", "client": "", "user": ""}],
      "vpn": {"client": "forti"}, "links": [{"id": "k-1", "type": "web", "url": "https://p"}, 5]}, "x": 3})");
  return p;
}

const Json& seed_connections() {
  static const Json c = Json::parse(R"({"c-000000000001": {"name": "Own", "sid": "OWN", "host": "h-own"}})");
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::fake::ScopedFakeCredentials vault;
  static ConfigStore store(QDir::tempPath() + QStringLiteral("/kelmarin-fuzz-never-saved.json"));
  if (size == 0) return 0;
  const QString policy = data[0] % 3 == 0 ? POLICY_MERGE : data[0] % 3 == 1 ? POLICY_COPY : POLICY_SKIP;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const std::optional<ExportDocument> read = fuzz::read_unlocked(bytes);
  if (!read) return 0;
  const ExportDocument& doc = *read;

  store.profiles() = seed_profiles();
  store.connections() = seed_connections();
  IdentityIndex known;
  known.add(spec_identity(QStringLiteral("PRD"), QStringLiteral("h-prd"), QString()), QStringLiteral("s1"));
  known.add(spec_identity(QStringLiteral("OWN"), QStringLiteral("h-own"), QString()), QStringLiteral("c-000000000001"));
  std::vector<int> chosen;
  for (int i = 0; i < static_cast<int>(doc.connections.size()) && i < 64; ++i) chosen.push_back(i);
  chosen.push_back(-1);  // out of range: ignored
  chosen.push_back(1 << 20);
  const ImportResult r = merge_import(store, known, doc, chosen, QStringLiteral("Parent"), policy, true);
  if (r.created + r.updated + r.skipped > static_cast<int>(chosen.size())) std::abort();
  (void)store.data().dump();
  return 0;
}
