// Received package files: the reader, the unlock of their block and the merge of any
// unlocked map must neither crash nor misbehave on arbitrary bytes. Costs in the block
// are cut down to cheap ones so that each input runs fast; their checks stay in play
// through values of other types.
#include "transfer/package_file.h"
#include "transfer/package_lock.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

using json = nlohmann::ordered_json;

namespace {

void cheapen(json& block, const char* key, std::uint64_t cheap) {
  const auto it = block.find(key);
  if (it != block.end() && it->is_number_integer() && !it->is_number_unsigned()) return;  // negative: refused
  if (it != block.end() && it->is_number_unsigned() && it->get<std::uint64_t>() > cheap) *it = cheap;
  if (it == block.end()) block[key] = cheap;  // the default costs would be slow here
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  kelmarin::ExportDocument doc;
  try {
    doc = kelmarin::parse_export(bytes);
  } catch (const kelmarin::PackageError&) {
    return 0;
  }
  json block = doc.secrets;
  if (block.is_object()) {
    cheapen(block, "n", 16);
    cheapen(block, "r", 1);
    cheapen(block, "p", 1);
  }
  try {
    kelmarin::merge_secrets(doc, kelmarin::unlock_secrets(block, QStringLiteral("pass")));
  } catch (const kelmarin::LockedError&) {
  }
  // Any shape of map: the secrets member itself, and its members.
  kelmarin::merge_secrets(doc, doc.secrets);
  if (doc.secrets.is_object())
    for (const auto& [key, value] : doc.secrets.items()) kelmarin::merge_secrets(doc, value);
  (void)kelmarin::export_bytes(doc, "\n");
  return 0;
}
