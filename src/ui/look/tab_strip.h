#pragma once
// The tab strip: underlined text tabs in the manner of the Windows 11 selector bar, the
// current one strong with a short accent bar under it, a thin divider under the row, and
// the current tab's page (a scroll area) below. Every selection is told by changed(); the
// command given at construction is connected to it.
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
  using Command = TextCommand;
  explicit Pivot(QWidget* parent, const Command& command = {});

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

 signals:
  // `name` became the current tab (also when it already was).
  void changed(const QString& name);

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
};

}  // namespace kelmarin
