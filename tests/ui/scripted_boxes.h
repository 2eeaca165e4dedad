#pragma once
// Scripted message boxes and pickers for UI tests: each records every call in order and
// answers from a queue the test fills; both put themselves in place while they live.
#include "ui/dialogs/boxes.h"
#include "ui/dialogs/pickers.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <optional>
#include <vector>

namespace kelmarin::test {

class ScriptedBoxes final : public MessageBoxes {
 public:
  struct Call {
    QString kind;  // "info", "warning", "error" or "ask"
    QString text;
    QWidget* parent = nullptr;
  };

  ScriptedBoxes() { set_boxes(this); }
  ~ScriptedBoxes() override { set_boxes(nullptr); }

  void show(QWidget* parent, BoxKind kind, const QString& text) override {
    static const char* names[] = {"info", "warning", "error"};
    calls.push_back({QString::fromLatin1(names[static_cast<int>(kind)]), text, parent});
  }
  bool ask_yes_no(QWidget* parent, const QString& text) override {
    calls.push_back({QStringLiteral("ask"), text, parent});
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }

  // The kinds of all calls, in order, for compact checks.
  QStringList kinds() const {
    QStringList k;
    for (const Call& c : calls) k << c.kind;
    return k;
  }

  std::vector<Call> calls;
  std::deque<bool> answers;  // answers of ask_yes_no; No when empty
};

class ScriptedPickers final : public Pickers {
 public:
  struct Call {
    QString op;  // "open", "save" or "folder"
    QWidget* parent = nullptr;
    QString title;
    std::vector<FileFilter> filters;
    QString suggested_name;  // save: the proposed name; open: the start folder
    QString default_suffix;
  };

  ScriptedPickers() { set_pickers(this); }
  ~ScriptedPickers() override { set_pickers(nullptr); }

  std::optional<QString> open_file(QWidget* parent, const QString& title, const std::vector<FileFilter>& filters,
                                   const QString& start_folder) override {
    calls.push_back({QStringLiteral("open"), parent, title, filters, start_folder, {}});
    return next();
  }
  std::optional<QString> save_file(QWidget* parent, const QString& title, const QString& suggested_name,
                                   const QString& default_suffix, const std::vector<FileFilter>& filters) override {
    calls.push_back({QStringLiteral("save"), parent, title, filters, suggested_name, default_suffix});
    return next();
  }
  std::optional<QString> folder(QWidget* parent, const QString& title) override {
    calls.push_back({QStringLiteral("folder"), parent, title, {}, {}, {}});
    return next();
  }

  std::vector<Call> calls;
  std::deque<std::optional<QString>> answers;  // nullopt: cancelled; cancelled when empty

 private:
  std::optional<QString> next() {
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace kelmarin::test
