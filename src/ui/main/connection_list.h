#pragma once
// The connection list: the model merged from the landscape and the own connections, the
// rows of the tree built from it for the current search, and the tree view in the list
// card. Every change ends in a whole rebuild (refresh_list); a reload reads the sources
// again first.
#include "ui/main/connection_model.h"
#include "ui/main/connection_tree_model.h"
#include "ui/main/list_rows.h"
#include "ui/main/shell_part.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/look/info_bar.h"
#include "ui/look/labels.h"
#include "ui/main/connection_tree.h"

namespace kelmarin {

class ConfigStore;

class ConnectionList : public ShellPart {
 public:
  explicit ConnectionList(WindowServices& services);
  ~ConnectionList() override;

  // Builds the list card's contents when the window's card is new; the window build calls it
  // before the details panel is made, so the keyboard reaches the list before the panel.
  void ensure_view();
  // Gives the list its style, row tags and strip colours for the appearance in force.
  virtual void apply_theme();
  // Reads the landscape and the own connections again, rebuilds the list and reports the
  // outcome in the status line; `first_run` (first start-up step only) offers the settings
  // when no landscape file is found.
  virtual void reload_landscape(bool first_run = false);
  // Starts reading the landscape of `store` ahead of the first reload (see
  // LandscapeReadAhead); the window starts it before its widgets are built.
  static std::unique_ptr<LandscapeReadAhead> read_landscape_ahead(const ConfigStore& store);
  // The first reload takes the read from `ahead`; nothing once a reload has run.
  void use_read_ahead(std::unique_ptr<LandscapeReadAhead> ahead);
  // Rebuilds every row for the search box's text, then selects the current connection
  // again (or the first match of a search) and shows it in the details panel.
  virtual void refresh_list();
  // The status text of the last reload when it met a problem that no box has shown (a
  // landscape that exists but could not be read); none otherwise. The start-up keeps it in
  // view beside its own report of a missing SAP GUI or credential store.
  virtual std::optional<QString> unboxed_load_problem() const { return unboxed_problem_; }
  // Folder paths in display order, parents before children.
  virtual std::vector<QStringList> folder_order() const { return model_.folder_order; }
  // The first selected row, or nullptr.
  const ListRow* selected_row() const;
  // The folder of the selection: a folder row's path, or the first folder of the
  // connection a row stands for; none for no selection or a group header.
  virtual std::optional<FolderPath> selected_path() const;
  // The selection's folder as "A / B"; none (never empty text) also for the folder of
  // unfiled connections.
  virtual std::optional<QString> selected_folder_label() const;

  // The search box's bindings: its text was edited; Return; Escape (clears the search);
  // Down (moves the focus into the list).
  virtual void search_edited(const QString& text);
  virtual void connect_from_search();
  virtual void clear_search();
  virtual void search_to_tree();

  // Selects the row of `cid` (its profile row for `lid` when shown) and scrolls to it,
  // which makes it current; nothing changes when the list does not show it.
  void select_conn(const QString& cid, const std::optional<QString>& lid = std::nullopt);
  // Selects row `row` of rows() and scrolls to it, as a click would; -1 or a row out of
  // range changes nothing.
  void select_row(int row);

  // The window rebuilds: outside a search the open rows are recorded (during one, those
  // recorded when it began stay), and the old view is let go. The next reload builds the
  // list into the new card.
  void before_rebuild() override;

  // The Connect command for a connection (none: the current one) and login (none: its
  // default); set by the part that owns Connect.
  std::function<void(const std::optional<QString>& cid, const std::optional<QString>& lid)> on_connect;

  const ConnectionModel& model() const { return model_; }
  ConnectionModel& model() { return model_; }
  const ListRows& rows() const { return tree_model_->rows(); }
  ConnectionTreeModel& tree_model() { return *tree_model_; }
  ConnectionTree* tree() const { return tree_; }
  const std::optional<QString>& current_id() const { return current_id_; }
  const std::optional<QString>& current_lid() const { return current_lid_; }
  void set_current(const std::optional<QString>& cid, const std::optional<QString>& lid) {
    current_id_ = cid;
    current_lid_ = lid;
  }
  bool was_searching() const { return was_searching_; }
  // Row ids the next rebuild inserts open.
  QSet<QString>& open_iids() { return open_iids_; }
  // The caption above the list: "{n} connections" or "{m} of {n} connections".
  const QString& count_text() const { return rows().count_text; }
  // After a drop stored a new manual order: the open rows are kept, the model re-sorted,
  // the data file saved and the list rebuilt.
  void apply_order_change();
  // The card's expand-all and collapse-all commands; outside a search they are remembered.
  void expand_all();
  void collapse_all();
  // The hint the list card shows: "hint_empty", "hint_start" or empty for none.
  QString hint_key() const;

 protected:
  // Hooks of the parts that come later: recording which rows are open, the manual order,
  // the hint bar and the count caption of the card, and the details panel.
  virtual void capture_open_state();
  virtual void apply_custom_order();
  virtual void update_card();
  // The hint bar's close button; the part that keeps the hint's setting takes it over.
  virtual void dismiss_hint();
  virtual void show_details(const std::optional<QString>& cid, const std::optional<QString>& lid);

 private:
  QString density() const;
  QSet<QString> expanded_rows() const;
  void set_expanded_rows(const QSet<QString>& expanded);
  void on_select();
  QString search_text() const;
  std::optional<QString> landscape_path() const;

  std::unique_ptr<LandscapeReadAhead> read_ahead_;
  bool reloaded_ = false;
  ConnectionModel model_;
  RowCache row_cache_;
  std::unique_ptr<ConnectionTreeModel> tree_model_;
  QPointer<QWidget> card_;
  QPointer<ConnectionTree> tree_;
  QPointer<Label> lbl_count_;
  QPointer<InfoBar> hint_;
  QSet<QString> open_iids_;
  bool was_searching_ = false;
  bool rebuilding_ = false;  // selection signals of a rebuild are not the user's
  std::optional<QString> carried_selection_;  // the row selected before a window rebuild
  std::optional<QString> current_id_;
  std::optional<QString> current_lid_;
  std::optional<QString> unboxed_problem_;
};

}  // namespace kelmarin
