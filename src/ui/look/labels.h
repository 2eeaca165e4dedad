#pragma once
// Text styles shared by every window (captions, field labels, section headings), filling an
// input's text, and the focus accent: the focused input's border in the accent colour.
#include "ui/look/kit.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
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
    std::optional<ThemeValue> fg_color;        // "transparent" by default
    std::optional<Qt::AlignmentFlag> justify;  // Qt::AlignLeft, AlignHCenter or AlignRight
    std::optional<int> wraplength;
    // A one-line text that may be given less width than it needs ends in "…" there
    // instead of being cut off mid-letter.
    std::optional<bool> elide;
  };
  Label(QWidget* parent, const QString& text, const QFont& font, const Options& options = {});

  void set_text(const QString& text);
  QString text() const { return text_; }
  // Shows the icon `key` in the text's place where no icon font is installed (the text is
  // then the icon's character, for the size).
  void set_icon(const QString& key);
  void set_text_color(const ThemeValue& color);
  const ThemeValue& text_color() const { return color_; }
  void set_wraplength(int pixels);
  int wraplength() const { return wrap_; }
  Qt::AlignmentFlag justify() const { return justify_; }
  // Left, right, top and bottom of the text block inside the label.
  QRect text_block() const;
  // Where the text is laid out when painted: the block, for wrapped text as wide as the
  // width it was measured at, so that its lines break where they were measured.
  QRect text_area() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return wrap_ > 0; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The text as laid out in `max_width` (0: not wrapped): its lines and their block.
  struct Measured {
    QString text;
    QFont font;
    int width = -1;
    QString lines;
    QSize size;
  };
  const Measured& measured(int max_width) const;
  QSize block_size(int max_width) const { return measured(max_width).size; }

  // The last few measures: a layout and the paints that follow ask for the same widths
  // again and again, and breaking a text into lines is the costly part.
  mutable std::array<Measured, 3> measured_;
  mutable size_t next_measured_ = 0;
  QString text_;
  ThemeValue color_;
  ThemeValue fill_;
  QString icon_;
  Qt::AlignmentFlag justify_ = Qt::AlignHCenter;
  int wrap_ = 0;
  bool elide_ = false;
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

// The focused input (line edit, combo box, text box, spin box) has the accent border: a
// rule of the application's style sheet, in force for every window. Kept for the main
// window's start-up, which calls it once; it gives the stock widgets their look again.
void install_focus_accent(QWidget* root);

}  // namespace kelmarin
