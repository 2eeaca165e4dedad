#pragma once
// Text styles shared by every window (captions, field labels, section headings), filling an
// input's text, and the focus accent: the focused input's border in the accent colour.
#include "ui/look/kit.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace kelmarin {

// A label of the kit: text in a font and a theme colour that follows the appearance,
// anchored west, wrapped at `wraplength` pixels when that is above 0.
class Label : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::optional<ThemeValue> text_color;
    std::optional<ThemeValue> fg_color;  // "transparent" by default
    std::optional<Qt::AlignmentFlag> justify;  // Qt::AlignLeft, AlignHCenter or AlignRight
    std::optional<int> wraplength;
  };
  Label(QWidget* parent, const QString& text, const QFont& font, const Options& options = {});

  void set_text(const QString& text);
  QString text() const { return text_; }
  void set_text_color(const ThemeValue& color);
  const ThemeValue& text_color() const { return color_; }
  void set_wraplength(int pixels);
  int wraplength() const { return wrap_; }
  Qt::AlignmentFlag justify() const { return justify_; }
  // Left, right, top and bottom of the text block inside the label.
  QRect text_block() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return wrap_ > 0; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize block_size(int max_width) const;

  QString text_;
  ThemeValue color_;
  ThemeValue fill_;
  Qt::AlignmentFlag justify_ = Qt::AlignHCenter;
  int wrap_ = 0;
};

// Small secondary text: 12 px in the muted colour unless `kw` gives one, justified left.
// `kw` must not give the justification (std::invalid_argument).
Label* caption(QWidget* parent, const QString& text, const Label::Options& kw = {});
// The caption of a form field: 14 px in the text colour.
Label* field_label(QWidget* parent, const QString& text, const Label::Options& kw = {});
// A section heading: 14 px semibold (bold without a semibold face).
Label* section_label(QWidget* parent, const QString& text, const Label::Options& kw = {});

// Replaces the whole text of an input field; an empty value leaves it empty.
void _set_entry(QLineEdit* entry, const QString& value);

// One hook for the whole application: the input that holds the focus (line edit, combo
// box, text box) gets the accent border, and the border colour of the control again when
// it loses the focus. Installing it again does nothing.
void install_focus_accent(QWidget* root);
// The input that a focused widget belongs to; nullptr when none.
QWidget* focus_owner(QWidget* w);
// The palette role of an input's border the hook set last ("accent", "control_border"), or
// empty when the hook never touched it.
QString focus_border_role(const QWidget* input);

}  // namespace kelmarin
