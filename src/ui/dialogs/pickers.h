#pragma once
// The system's file and folder pickers, owned by the window that asks. Every picker gives
// that window the focus back when it closes, chosen or cancelled. Everything goes through
// one replaceable object so that tests can script the choices.
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace kelmarin {

// One entry of a picker's file type list: a name and its patterns ("Excel", "*.xlsx";
// several patterns are separated by blanks).
struct FileFilter {
  QString label;
  QString pattern;
  bool operator==(const FileFilter&) const = default;
};

class Pickers {
 public:
  virtual ~Pickers() = default;
  // An existing file; nullopt when cancelled. `start_folder` empty: the picker's own choice.
  virtual std::optional<QString> open_file(QWidget* parent, const QString& title,
                                           const std::vector<FileFilter>& filters, const QString& start_folder) = 0;
  // A file to write; the picker asks before an existing file is replaced. `suggested_name`
  // fills the name field; `default_suffix` (without the dot, may be empty) is added to a
  // name typed without one.
  virtual std::optional<QString> save_file(QWidget* parent, const QString& title, const QString& suggested_name,
                                           const QString& default_suffix, const std::vector<FileFilter>& filters) = 0;
  // An existing folder; nullopt when cancelled.
  virtual std::optional<QString> folder(QWidget* parent, const QString& title) = 0;
};

// The pickers in use: the system's unless a test has put others in place.
Pickers& pickers();
// Puts `p` in place; nullptr restores the system's.
void set_pickers(Pickers* p);

// The calls callers make: the picker in use, then `refocus` of `parent`. A chosen path
// comes back in the system's normal form (native separators, "." and ".." folded away).
std::optional<QString> open_file(QWidget* parent, const QString& title, const std::vector<FileFilter>& filters,
                                 const QString& start_folder = QString());
std::optional<QString> save_file(QWidget* parent, const QString& title, const QString& suggested_name,
                                 const QString& default_suffix, const std::vector<FileFilter>& filters);
std::optional<QString> folder(QWidget* parent, const QString& title);

// The filter text of the system's picker: "Excel (*.xlsx);;All files (*.*)".
QString filter_text(const std::vector<FileFilter>& filters);

}  // namespace kelmarin
