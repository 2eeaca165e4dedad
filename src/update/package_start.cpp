/*
 * Picks the way to start a package by its file extension and hands the start to the given starter.
 * An installer is started as it is; an archive goes through extract_archive(), which passes each
 * member's name through clean_member_name() before making a path of it, then find_script()
 * searches the unpacked tree and cmd.exe runs the script found. Failures leave as exceptions, and
 * files unpacked before one stay in the folder.
 */
#include "update/package_start.h"

#include "platform/process.h"
#include "update/update_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

namespace kelmarin {
namespace {

// For the .exe case only; an archive's script gets --update instead.
const QStringList INSTALLER_ARGS = {QStringLiteral("/SILENT"), QStringLiteral("/SP-"), QStringLiteral("/NOCANCEL")};

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

QString zip_error_text(zip_error_t* e) {
  // Copied before zip_error_fini(), which frees the text; the caller's error object is finished
  // afterwards.
  const QString text = QString::fromUtf8(zip_error_strerror(e));
  zip_error_fini(e);
  return text;
}

// Top-down: a folder's own files in listing order, then each subfolder's tree.
std::optional<QString> find_script(const QString& folder) {
  const QDir dir(folder);
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QFileInfo& f : files)
    if (f.fileName().toLower() == QLatin1String("install.bat")) return f.absoluteFilePath();
  const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
  for (const QFileInfo& d : subs) {
    // A linked folder could lead out of the unpacked tree or round in a circle.
    if (d.isSymLink()) continue;
    if (std::optional<QString> found = find_script(d.absoluteFilePath())) return found;
  }
  return std::nullopt;
}

}  // namespace

// For example "C:\app\..\bin\run?.txt" loses its drive, its empty part and "..", and comes out as
// "app/bin/run_.txt": ".." is dropped, not resolved, so "app" stays.
QString clean_member_name(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Done before the characters are replaced, or "C:/x" would become "C_/x".
  if (n.size() >= 2 && n[1] == QLatin1Char(':') && n[0].isLetter()) n = n.mid(2);  // a drive
  QStringList kept;
  for (QString part : n.split(QLatin1Char('/'))) {
    for (QChar& c : part)
      if (QStringLiteral(":<>|\"?*").contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    while (part.endsWith(QLatin1Char('.'))) part.chop(1);  // Windows drops them anyway
    if (part.isEmpty()) continue;                          // also "." and ".."
    kept << part;
  }
  return kept.join(QLatin1Char('/'));
}

void extract_archive(const QString& zip_path, const QString& folder) {
  QFile in(zip_path);
  if (!in.open(QIODevice::ReadOnly)) throw UpdateError(in.errorString());
  const QByteArray bytes = in.readAll();
  in.close();

  zip_error_t error;
  zip_error_init(&error);
  // libzip reads from `bytes` without copying or freeing it, so the array has to outlive
  // `archive`; being declared first, it is destroyed later.
  zip_source_t* source =
      zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
  if (!source) throw UpdateError(zip_error_text(&error));
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    // The archive takes over the source only when the open succeeds; until then it is ours to
    // free.
    zip_source_free(source);
    throw UpdateError(zip_error_text(&error));
  }
  zip_error_fini(&error);

  const QDir root(folder);
  if (!root.mkpath(QStringLiteral("."))) throw UpdateError(QStringLiteral("cannot create folder %1").arg(folder));
  const QString root_path = QDir::cleanPath(root.absolutePath());
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    // With this flag libzip converts the name to UTF-8 from the encoding it guesses.
    const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
    if (!raw) throw UpdateError(QString::fromUtf8(zip_strerror(archive.get())));
    const QString original = QString::fromUtf8(raw);
    const QString rel = clean_member_name(original);
    if (rel.isEmpty()) continue;
    const QString target = QDir::cleanPath(root_path + QLatin1Char('/') + rel);
    // The slash in the prefix matters: for a root ending in "/pkg", a path under "/pkg2" must not
    // match.
    if (!target.startsWith(root_path + QLatin1Char('/')))  // cannot happen after cleaning; never write outside
      throw UpdateError(QStringLiteral("archive member outside the package: %1").arg(original));
    // Asked of the original name, since cleaning turns "lib/" into "lib", which looks like a file.
    const bool is_folder = original.endsWith(QLatin1Char('/')) || original.endsWith(QLatin1Char('\\'));
    if (is_folder) {
      if (!QDir().mkpath(target)) throw UpdateError(QStringLiteral("cannot create folder %1").arg(target));
      continue;
    }
    // An archive may list a file without an entry for its folder.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
      throw UpdateError(QStringLiteral("cannot create folder %1").arg(QFileInfo(target).absolutePath()));
    std::unique_ptr<zip_file_t, ZipFileCloser> member(zip_fopen_index(archive.get(), index, 0));
    if (!member) throw UpdateError(QString::fromUtf8(zip_strerror(archive.get())));
    // Written as a plain file whatever the member's attributes say: a link member holds
    // its target as text, and no link ever leads a later member out of the folder.
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw UpdateError(out.errorString());
    char buffer[64 * 1024];
    for (;;) {
      const zip_int64_t n = zip_fread(member.get(), buffer, sizeof buffer);
      if (n < 0) throw UpdateError(QString::fromUtf8(zip_file_strerror(member.get())));
      if (n == 0) break;
      if (out.write(buffer, n) != n) throw UpdateError(out.errorString());
    }
    // QFile buffers its writes, so a full disk may show only here; the close in the destructor
    // would report nothing.
    if (!out.flush()) throw UpdateError(out.errorString());
  }
}

void run_update(const QString& path, platform::DetachedStarter& starter, const QString& system_folder) {
  const QString lower = path.toLower();
  QString error;
  if (lower.endsWith(QLatin1String(".exe"))) {
    if (!starter.start(path, INSTALLER_ARGS, &error)) throw UpdateError(error);
    return;
  }
  if (!lower.endsWith(QLatin1String(".zip"))) throw UpdateValueError(ERR_UNKNOWN_PACKAGE);

  const QString folder = QFileInfo(QDir::fromNativeSeparators(path)).absolutePath() + QStringLiteral("/pkg");
  extract_archive(path, folder);
  const std::optional<QString> script = find_script(folder);
  if (!script) throw UpdateValueError(ERR_NO_SCRIPT);
  if (system_folder.isEmpty()) throw UpdateError(QStringLiteral("the system folder is unknown"));

  // The interpreter by its full path, so that no cmd.exe in the program's or the current
  // folder is taken instead; /s with the outer quotes keeps "&", "(" or "^" in the script's
  // path from splitting the command; /d skips AutoRun commands.
  const QString cmd = QDir::toNativeSeparators(QDir::fromNativeSeparators(system_folder) + QStringLiteral("/cmd.exe"));
  const QString script_path = QDir::toNativeSeparators(*script);
  // For a script D:\a&b\install.bat, /s removes the first and last quote after /c and leaves
  // "D:\a&b\install.bat" --update as the command. The two-argument arg() fills both places at
  // once, so a "%2" inside the first path is not replaced in turn.
  const QString line = QStringLiteral("\"%1\" /d /s /c \"\"%2\" --update\"").arg(cmd, script_path);
  // The script starts in its own folder, so relative names in it refer to the files unpacked
  // beside it.
  const QString work = QDir::toNativeSeparators(QFileInfo(*script).absolutePath());
  if (!starter.start_command(cmd, line, work, &error)) throw UpdateError(error);
}

}  // namespace kelmarin
