/*
 * Gives the tests their folders, file helpers, widget pictures and sample workbooks. The paths
 * start from two folders fixed at build time, and temp_dir hands out new folders under one root
 * for the whole run. Where a file cannot be opened or a workbook cannot be made, the helpers
 * throw, so a test stops at the cause; save_shots returns false instead.
 */
#include "test_support.h"

#include "shots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <stdexcept>
#include <xlsxwriter.h>

namespace kelmarin::test {

QString source_dir() { return QStringLiteral(KELMARIN_SOURCE_DIR); }
QString binary_dir() { return QStringLiteral(KELMARIN_BINARY_DIR); }
QString fixtures_dir() { return source_dir() + QStringLiteral("/tests/fixtures"); }
// The shared samples sit beside the repository (beside a clone, or a few levels up from a
// nested working tree).
QString shared_testdata_dir() {
  // cdUp runs before each look, so the search starts in the parent: for /a/b/repo it tries /a/b,
  // then /a, then /. It ends when there is no parent left.
  for (QDir d(source_dir()); d.cdUp();)
    if (QFileInfo(d.filePath(QStringLiteral("shared/testdata"))).isDir())
      return d.filePath(QStringLiteral("shared/testdata"));
  // Nothing was found, so this path need not exist; a caller notices when it opens a file there.
  return QDir::cleanPath(source_dir() + QStringLiteral("/../shared/testdata"));
}
QString test_tools_dir() { return binary_dir() + QStringLiteral("/test-tools"); }

QString kelmarin_exe() {
  QDir bin(binary_dir());
  // The Windows name is tried first. If neither file exists, the plain name is returned all the
  // same.
  for (const QString& name : {QStringLiteral("kelmarin.exe"), QStringLiteral("kelmarin")})
    if (bin.exists(name)) return bin.filePath(name);
  return bin.filePath(QStringLiteral("kelmarin"));
}

QString temp_dir() {
  // Made on the first call and destroyed at program end, which removes all folders handed out.
  static std::unique_ptr<QTemporaryDir> root;
  if (!root) {
    root = std::make_unique<QTemporaryDir>();
    if (!root->isValid()) throw std::runtime_error("no temporary folder");
  }
  const QString dir = root->filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
  QDir().mkpath(dir);
  return dir;
}

QByteArray read_file(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return f.readAll();
}

void write_file(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write " + path.toStdString());
  f.write(bytes);
}

QImage render_shot(QWidget* w, double scale) {
  // The image is sized in device pixels and the ratio below lets the widget draw in its own units:
  // 100 by 40 at scale 2 gives 200 by 80.
  QImage img(w->size() * scale, QImage::Format_ARGB32);
  img.setDevicePixelRatio(scale);
  // A new QImage holds undefined pixels, which would show wherever the widget paints nothing.
  img.fill(Qt::transparent);
  w->render(&img);
  return img;
}

bool save_shots(QWidget* w, const QString& dir, const QString& name) {
  bool saved = true;
  // save stands before `&& saved`, so the second picture is still written when the first one
  // failed.
  for (const int percent : {100, 200})
    saved = render_shot(w, percent / 100.0).save(QStringLiteral("%1/%2_%3.png").arg(dir, name).arg(percent)) && saved;
  return saved;
}

void write_team_workbook(const QString& path, const std::vector<QStringList>& rows) {
  const QByteArray file = path.toLocal8Bit();
  lxw_workbook* wb = workbook_new(file.constData());
  if (!wb) throw std::runtime_error("workbook_new");
  lxw_worksheet* sheet = workbook_add_worksheet(wb, nullptr);
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].isNull())
        worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                               rows[r][c].toUtf8().constData(), nullptr);
  // The file is written only here, and the call also frees the workbook, so neither `wb` nor
  // `sheet` may be used afterwards.
  if (workbook_close(wb) != LXW_NO_ERROR) throw std::runtime_error("workbook_close");
}

}  // namespace kelmarin::test
