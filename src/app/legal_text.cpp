#include "app/legal_text.h"

#include "app/constants.h"
#include "app/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelmarin {

namespace {
QStringList candidates(const QString& kind) {
  const QString base = legal_file_base(kind);
  if (kind == QLatin1String("notices")) return {base + QStringLiteral(".txt")};
  return {base + QLatin1Char('_') + LANG() + QStringLiteral(".txt"), base + QStringLiteral("_en.txt")};
}

QString normalised(QByteArray bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QString text = QString::fromUtf8(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}
}  // namespace

QString legal_text(const QString& kind, const QString& folder) {
  for (const QString& name : candidates(kind)) {
    const QString path = QDir(folder).filePath(name);
    if (!QFileInfo(path).isFile()) continue;
    // A file that is there but cannot be read counts as missing: reinstalling is the cure
    // either way, and the viewer must still open whole.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) break;
    return normalised(file.readAll());
  }
  return T(QStringLiteral("legal_missing"));
}

QString legal_title_key(const QString& kind) {
  if (kind == QLatin1String("privacy")) return QStringLiteral("link_privacy");
  if (kind == QLatin1String("notices")) return QStringLiteral("link_notices");
  return QStringLiteral("link_eula");
}

}  // namespace kelmarin
