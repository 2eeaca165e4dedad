/*
 * Composes the main menu and the menu of a list row as plain lists of text keys, actions and
 * separators. A row that stands for a connection is tested first, then folders; other rows yield
 * nullopt, which is distinct from an empty menu. The caller supplies the favourite and ownership
 * facts, since they are not read from the row here.
 */
#include "ui/main/context_entries.h"

#include "data/records.h"

namespace kelmarin {

namespace {

MenuLine entry(const char* key, MenuAction action, const char* accel = "") {
  return MenuEntry{QString::fromLatin1(key), action, QString::fromLatin1(accel)};
}

}  // namespace

std::vector<MenuLine> main_menu_entries() {
  return {entry("m_refresh", MenuAction::Refresh, "F5"),
          std::nullopt,
          entry("m_help", MenuAction::Help, "F1"),
          entry("m_shortcuts", MenuAction::Shortcuts),
          entry("m_tour", MenuAction::Tour),
          entry("m_about", MenuAction::About),
          std::nullopt,
          entry("m_exit", MenuAction::Exit)};
}

std::optional<std::vector<MenuLine>> context_entries(const ListRow& row, const ContextFacts& facts) {
  if (row.mapped()) {
    // An empty login id counts as no login, so the first entry then uses the plain connect text;
    // the action is Connect in both cases.
    const bool with_login = row.lid() && !row.lid()->isEmpty();
    std::vector<MenuLine> out{entry(with_login ? "ctx_connect_profile" : "ctx_connect", MenuAction::Connect),
                              std::nullopt,
                              entry(facts.favorite ? "ctx_fav_remove" : "ctx_fav_add", MenuAction::ToggleFavorite),
                              entry("ctx_add_profile", MenuAction::AddLogin),
                              entry("ctx_color", MenuAction::ConnColor),
                              std::nullopt,
                              entry("ctx_copy_sid", MenuAction::CopySid),
                              entry("ctx_copy_name", MenuAction::CopyName),
                              std::nullopt,
                              entry("ctx_export", MenuAction::Export)};
    if (facts.own) {
      out.push_back(std::nullopt);
      out.push_back(entry("ctx_edit", MenuAction::Edit));
      out.push_back(entry("ctx_delete", MenuAction::Delete));
    }
    return out;
  }
  if (row.kind != RowKind::Folder) return std::nullopt;
  std::vector<MenuLine> out{entry("ctx_toggle_folder", MenuAction::ToggleFolder),
                            entry("ctx_folder_color", MenuAction::FolderColor)};
  // The folder whose path equals no_folder_path() keeps just the two entries above, toggle and
  // colour.
  if (row.folder() != no_folder_path()) {
    out.push_back(entry("ctx_new_in_folder", MenuAction::NewInFolder));
    out.push_back(std::nullopt);
    out.push_back(entry("ctx_export_folder", MenuAction::ExportFolder));
    out.push_back(entry("ctx_team_folder", MenuAction::TeamFolder));
  }
  return out;
}

}  // namespace kelmarin
