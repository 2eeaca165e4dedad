#pragma once
// The status line under the list: one message at a time, in the muted colour or, for an
// error, the danger colour. The colour is given as the palette pair, so the text follows a
// change of the appearance by itself.
#include <QString>

namespace kelmarin {

class Label;

class StatusLine {
 public:
  // `label` may be replaced by a rebuild; the last message is kept for the new one.
  void attach(Label* label);
  void set_status(const QString& text, bool error = false);

  const QString& text() const { return text_; }
  bool error() const { return error_; }

 private:
  void show();
  Label* label_ = nullptr;
  QString text_;
  bool error_ = false;
};

}  // namespace kelmarin
