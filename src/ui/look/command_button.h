#pragma once
// The composite button of command bars and section headers: a rounded face holding an icon
// glyph, a text and an optional muted caption side by side. It tells a click by clicked()
// (mouse button 1 released over it while it is enabled, or Space or Enter with the keyboard
// focus); the command given at construction is connected to it. It fades between its
// colours like the push buttons.
#include "ui/look/buttons.h"
#include "ui/look/kit.h"
#include "ui/look/typography.h"

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

class Tooltip;

class CommandButton : public Frame {
  Q_OBJECT
 public:
  // A kind other than accent looks and presses like subtle.
  CommandButton(QWidget* parent, const QString& icon_key, const QString& text, const Command& command = {},
                ButtonKind kind = ButtonKind::Subtle, const QString& tip_key = {}, int height = 32,
                const QString& secondary = {}, bool fill = false);

  // Changes the named parts in place; a part left nullopt stays. An icon key on a button
  // built without one shows no glyph; an unknown key throws std::out_of_range.
  void set(const std::optional<QString>& text = std::nullopt, const std::optional<QString>& icon_key = std::nullopt,
           const std::optional<QString>& secondary = std::nullopt);

  struct Config {
    std::optional<QString> state;  // "disabled" disables, anything else enables
    Frame::Options frame;          // everything else goes to the frame
  };
  void configure(const Config& config, bool require_redraw = false);

  bool enabled() const { return enabled_; }
  QString text() const { return text_; }
  QString secondary() const { return sec_; }
  QString glyph_text() const { return icon_; }
  bool glyph_shown() const { return has_icon_; }
  bool caption_shown() const { return !sec_.isEmpty(); }
  const ThemeValue& normal_color() const { return fg_; }
  const ThemeValue& hover_color() const { return hover_; }
  const std::optional<QString>& fx_cur() const { return fx_cur_; }
  bool fading() const { return fx_job_.active(); }
  // The colours the glyph and text are drawn in now.
  ThemeValue text_color() const;

  // Where each part is drawn in the control's coordinates (empty when not shown).
  QRect glyph_rect() const;
  QRect text_rect() const;
  QRect caption_rect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void clicked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  enum class Zone { None, Face, Glyph, Text, Caption };
  struct Parts {
    QRect glyph, text, caption;
  };
  Parts layout_parts() const;
  int natural_width() const;
  Zone zone_at(const QPoint& pos) const;
  void zone_changed(Zone z);

  void _paint(const ThemeValue& color);
  void _animate(const ThemeValue& target);
  void step(int i, const QString& start, const QString& end, const ThemeValue& target);

  bool accent_ = false;
  ThemeValue fg_, hover_, tc_;
  bool enabled_ = true;
  QString icon_, icon_key_, text_, sec_;
  QFont icon_font_, text_font_, sec_font_;
  bool has_icon_ = false;
  bool fill_ = false;
  int text_pad_right_ = 12;  // room after the text, chosen at construction
  bool pressed_ = false;     // mouse button 1 went down on this control
  std::optional<QString> fx_cur_;
  Pending fx_job_;
  Tooltip* tip_ = nullptr;
  Zone zone_ = Zone::None;
};

}  // namespace kelmarin
