/*
 * Routes file and folder questions through one replaceable object and brings the answers into one
 * form. A free function asks whatever pickers() returns, normalises the path and then refocuses
 * the asking window; cancelling and an empty path both end as nullopt. The replacement is a single
 * process-wide pointer, so a change affects the calls that come after it.
 */
#include "ui/dialogs/pickers.h"

#include "ui/dialogs/window_focus.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace kelmarin {

namespace {

// Qt reports a cancelled picker as an empty path, which becomes nullopt here. cleanPath works with
// forward slashes, so the native separators come last: on Windows "C:/a/../b.xlsx" turns into
// "C:\b.xlsx".
std::optional<QString> chosen(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(QDir::cleanPath(path));
}

class SystemPickers final : public Pickers {
 public:
  std::optional<QString> open_file(QWidget* parent, const QString& title, const std::vector<FileFilter>& filters,
                                   const QString& start_folder) override {
    return chosen(QFileDialog::getOpenFileName(parent, title, start_folder, filter_text(filters)));
  }

  std::optional<QString> save_file(QWidget* parent, const QString& title, const QString& suggested_name,
                                   const QString& default_suffix, const std::vector<FileFilter>& filters) override {
    // Built as an object because the static getSaveFileName takes no default suffix.
    QFileDialog dialog(parent, title, QString(), filter_text(filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(default_suffix);
    dialog.selectFile(suggested_name);
    // Overwrite confirmation is on by default; said here so that nobody turns it off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return chosen(dialog.selectedFiles().constFirst());
  }

  std::optional<QString> folder(QWidget* parent, const QString& title) override {
    return chosen(QFileDialog::getExistingDirectory(parent, title));
  }
};

// Null means that the system's pickers are in use. The pointer does not own its target.
Pickers*& current() {
  static Pickers* p = nullptr;
  return p;
}

// The answer of a scripted picker passes the same normalisation as the system's.
std::optional<QString> normal(std::optional<QString> path) { return path ? chosen(*path) : std::nullopt; }

}  // namespace

Pickers& pickers() {
  static SystemPickers system;
  return current() ? *current() : system;
}

// Only the address is kept, so `p` must stay alive until another call replaces it.
void set_pickers(Pickers* p) { current() = p; }

QString filter_text(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const FileFilter& f : filters) parts << QStringLiteral("%1 (%2)").arg(f.label, f.pattern);
  return parts.join(QStringLiteral(";;"));
}

std::optional<QString> open_file(QWidget* parent, const QString& title, const std::vector<FileFilter>& filters,
                                 const QString& start_folder) {
  // The parent can be destroyed during that time; the QPointer then turns null and refocus does
  // nothing.
  QPointer<QWidget> owner(parent);  // the queue runs while the picker is up
  auto path = normal(pickers().open_file(parent, title, filters, start_folder));
  refocus(owner);
  return path;
}

std::optional<QString> save_file(QWidget* parent, const QString& title, const QString& suggested_name,
                                 const QString& default_suffix, const std::vector<FileFilter>& filters) {
  QPointer<QWidget> owner(parent);  // the queue runs while the picker is up
  auto path = normal(pickers().save_file(parent, title, suggested_name, default_suffix, filters));
  refocus(owner);
  return path;
}

std::optional<QString> folder(QWidget* parent, const QString& title) {
  QPointer<QWidget> owner(parent);  // the queue runs while the picker is up
  auto path = normal(pickers().folder(parent, title));
  refocus(owner);
  return path;
}

}  // namespace kelmarin
