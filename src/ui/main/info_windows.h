#pragma once
// The informational windows: the user guide with styled headings, About with the legal
// links, and the table of the main window's keyboard shortcuts. They read texts and change
// no data; each opening builds a new window in the UI language of that moment.
#include "ui/dialogs/dialog.h"

#include <QString>

#include <array>
#include <utility>

class QTextEdit;

namespace kelmarin {

class BrenvikApp;

// A help line that is a heading: not empty, under 40 characters, at least one cased letter
// and no lower-case one.
bool is_help_heading(const QString& line);

class HelpDialog : public Dialog {
  Q_OBJECT
 public:
  explicit HelpDialog(BrenvikApp& app);
  QTextEdit* text = nullptr;
};

class AboutDialog : public Dialog {
  Q_OBJECT
 public:
  explicit AboutDialog(BrenvikApp& app);
};

class ShortcutsDialog : public Dialog {
  Q_OBJECT
 public:
  // Key cap and the text key of its description, in display order.
  static const std::array<std::pair<const char*, const char*>, 10> ROWS;
  explicit ShortcutsDialog(BrenvikApp& app);
};

}  // namespace kelmarin
