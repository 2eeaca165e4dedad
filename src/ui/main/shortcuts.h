#pragma once
// The Shortcuts tab of the details panel: one row per shortcut of the shown connection
// (type icon, name, shortened address, open and more buttons), the Add shortcut button
// of its action strip, and the shortcut actions: add, save, delete and open by type.
#include "data/records.h"
#include "ui/main/shell_part.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kelmarin {

class CommandButton;
class PushButton;

class Shortcuts : public ShellPart {
 public:
  using ShellPart::ShellPart;
  ~Shortcuts() override;

  // Builds the tab into `page` and its Add button into the action strip `strip`.
  void build_links_tab(QWidget* page, QWidget* strip);
  // Enables or disables the Add button with the rest of the panel.
  void set_state(bool enabled);
  // Rebuilds the rows for `cid` (none: the empty panel). Old rows go after the events in
  // hand, so a row may rebuild the list from its own popup.
  void render_links(const std::optional<QString>& cid);

  // The popup of a row's more button.
  void link_menu(const Json& link, QWidget* button);
  // Opens the editor for a new shortcut of the current connection.
  void add_link();
  // Opens the editor for a shortcut of the current connection.
  void edit_link(const Json& link);
  // Stores the shortcut (replacing the first one with its id, else at the end) and its
  // password: a non-empty one is stored, an empty one deleted, none leaves the stored one
  // alone. Saves, redraws the rows when `cid` is shown and reports it.
  void save_link(const QString& cid, const Json& link, const std::optional<QString>& password = QString());
  // Asks, then removes every shortcut with the link's id and its password.
  void delete_link(const Json& link);
  // Opens the shortcut by its type; errors go to the status line.
  void open_link(const Json& link);

  // The editor in tests: by default a LinkDialog opened over the window.
  std::function<void(const QString& cid, const std::optional<Json>& link)> open_editor;

  QPointer<QWidget> links_box;
  QPointer<CommandButton> btn_link_add;

 private:
  std::optional<QString> current_id() const;
  void show_editor(const QString& cid, const std::optional<Json>& link);

  QPointer<QWidget> page_;
  // The rows of the last drawing; the ones before them may still wait for their deletion,
  // so the box's children are not the rows shown.
  QList<QPointer<QWidget>> link_rows_;
};

}  // namespace kelmarin
