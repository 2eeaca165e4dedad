// Received package files: the reader, the unlock of their block and the merge of any
// unlocked map must neither crash nor misbehave on arbitrary bytes.
#include "package_input.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::optional<kelmarin::ExportDocument> doc = kelmarin::fuzz::read_unlocked(bytes);
  if (!doc) return 0;
  // The secrets member's members, each as a map too.
  if (doc->secrets.is_object())
    for (const auto& [key, value] : doc->secrets.items()) kelmarin::merge_secrets(*doc, value);
  (void)kelmarin::export_bytes(*doc, "\n");
  return 0;
}
