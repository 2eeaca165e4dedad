#pragma once
// A received package as the package fuzz targets take it in: read, its secrets block
// unlocked with a fixed passphrase and merged in, then the block itself merged as a map of
// any shape. Costs in the block are cut down to cheap ones so that each input runs fast;
// their checks stay in play through values of other types.
#include "transfer/package_file.h"
#include "transfer/package_lock.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelmarin::fuzz {

inline void cheapen(nlohmann::ordered_json& block, const char* key, std::uint64_t cheap) {
  const auto it = block.find(key);
  if (it != block.end() && it->is_number_integer() && !it->is_number_unsigned()) return;  // negative: refused
  if (it != block.end() && it->is_number_unsigned() && it->get<std::uint64_t>() > cheap) *it = cheap;
  if (it == block.end()) block[key] = cheap;  // the default costs would be slow here
}

// Nothing where the reader refuses the bytes.
inline std::optional<ExportDocument> read_unlocked(const QByteArray& bytes) {
  ExportDocument doc;
  try {
    doc = parse_export(bytes);
  } catch (const PackageError&) {
    return std::nullopt;
  }
  nlohmann::ordered_json block = doc.secrets;
  if (block.is_object()) {
    cheapen(block, "n", 16);
    cheapen(block, "r", 1);
    cheapen(block, "p", 1);
  }
  try {
    merge_secrets(doc, unlock_secrets(block, QStringLiteral("pass")));
  } catch (const LockedError&) {
  }
  merge_secrets(doc, doc.secrets);  // any shape of map
  return doc;
}

}  // namespace kelmarin::fuzz
