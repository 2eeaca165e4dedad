#pragma once
// Favourites and colour marks: the favourite toggle of the list's star column, the
// context menu, drag and drop and the panel's star, and the colour popup of connections
// and folders with its storage. Every change saves the data file and rebuilds the list.
#include "ui/dialogs/popup_menu.h"
#include "ui/main/shell_part.h"

#include <QPoint>
#include <QString>

#include <optional>
#include <vector>

namespace kelmarin {

class Marks : public ShellPart {
 public:
  using ShellPart::ShellPart;

  // Inverts the stored favourite flag of `cid` (name and system id refreshed), saves,
  // makes the connection current when it is not, rebuilds the list and reports it.
  // Nothing for an id the list's model lacks.
  virtual void toggle_favorite(const QString& cid);
  // The panel's star: inverts the shown flag and stores it when it differs from the
  // stored one. Nothing without a current connection.
  void on_fav_button();

  // Kinds of marks: a connection (key: its id) or, for any other kind, a folder (key: its
  // folder names joined by FSEP).
  static inline const QString CONN = QStringLiteral("conn");
  static inline const QString FOLD = QStringLiteral("fold");
  // The stored mark, read only; none when there is none.
  std::optional<QString> color_of(const QString& kind, const QString& key) const;
  // The colour popup's nine rows: "No color", then the eight marks; the stored one checked.
  std::vector<PopupEntry> color_items(const QString& kind, const QString& key);
  // Opens the colour popup 20 ms later (after the context menu that led here has closed)
  // at `at`, or where the pointer is now.
  virtual void open_color_menu(const QString& kind, const QString& key, std::optional<QPoint> at = std::nullopt);
  // Stores a mark (none or empty: no mark), saves and rebuilds the list.
  void set_color(const QString& kind, const QString& key, const std::optional<QString>& color);
};

}  // namespace kelmarin
