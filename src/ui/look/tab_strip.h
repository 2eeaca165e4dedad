#pragma once
// The tab strip: underlined text tabs in the manner of the Windows 11 selector bar, the
// current one strong with a short accent bar under it, a thin divider under the row, and
// the current tab's page (a scroll area) below.
#include "ui/look/kit.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class QGridLayout;

namespace kelmarin {

class PushButton;
class ScrollArea;

class Pivot : public Frame {
  Q_OBJECT
 public:
  using Command = std::function<void(const QString&)>;
  explicit Pivot(QWidget* parent, Command command = {});

  // Adds a tab at the right end and returns its page's content frame. The first tab
  // becomes current at once (and the command is called for it).
  QWidget* add(const QString& name);
  // Makes `name` current and calls the command, also when it already was; a name never
  // added is ignored.
  void set(const QString& name);
  std::optional<QString> get() const { return current_; }

  PushButton* tab_button(const QString& name) const { return tabs_.value(name); }
  Frame* accent_bar(const QString& name) const { return bars_.value(name); }
  ScrollArea* page(const QString& name) const { return pages_.value(name); }
  Frame* divider() const { return divider_; }
  QWidget* head() const { return head_; }

 private:
  Frame* head_;
  QGridLayout* head_grid_;
  Frame* divider_;
  QGridLayout* grid_;
  QList<QString> order_;
  QMap<QString, PushButton*> tabs_;
  QMap<QString, Frame*> bars_;
  QMap<QString, ScrollArea*> pages_;
  std::optional<QString> current_;
  Command command_;
};

}  // namespace kelmarin
