// The landscape reader on arbitrary bytes: it may refuse the file, never crash. The input
// is the main file; it may include itself or an include beside it, which the fuzzer's
// previous input left behind.
#include "data/landscape.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir;
  static const QString main = dir.filePath(QStringLiteral("main.xml"));
  static const QString other = dir.filePath(QStringLiteral("inc.xml"));
  static bool flip = false;
  // Alternate which file receives the input, so that includes find real content.
  const QString target = (flip = !flip) ? main : other;
  QFile f(target);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  f.close();
  try {
    const kelmarin::LandscapeRead r = kelmarin::parse_landscape(main);
    for (const auto& path : r.folder_order)
      if (!r.folder_items.contains(path)) std::abort();
    for (const auto& s : r.services)
      if (r.service(s.id) != &s) std::abort();
  } catch (const kelmarin::LandscapeParseError&) {
  } catch (const kelmarin::LandscapeFileError&) {
  }
  return 0;
}
