#pragma once
// Rounded push buttons in three kinds (accent, standard, subtle), square icon buttons, and
// the effect that gives them a Windows 11 feel: a short fade to the hover colour and back,
// a darker colour while the button is held, and a check after each press that returns the
// button to rest when the pointer has gone.
#include "ui/look/kit.h"

#include <QAbstractButton>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace kelmarin {

inline constexpr int FX_STEPS = 5;
inline constexpr int FX_FRAME_MS = 16;
inline constexpr int FX_SETTLE_MS = 450;

// Style records of the standard and subtle kinds.
const Style& STD_BTN();
const Style& SUBTLE_BTN();
// Pressed colour of a kind ("accent", "standard", "subtle"); control_pressed for another.
ThemeValue FX_PRESSED(const QString& kind);

// The kit's push button. Its options (fg_color, hover_color, border_color, border_width,
// text_color, text_color_disabled, corner_radius, anchor) come from the style given, else
// from the theme table's button entry. It runs its command when mouse button 1 is released
// over it while it is enabled.
class PushButton : public QAbstractButton {
  Q_OBJECT
 public:
  PushButton(QWidget* parent, const QString& text, std::function<void()> command, const Style& style = {},
             int width = 96, int height = 32);
  ~PushButton() override;

  ThemeValue option(const QString& name) const;
  void set_option(const QString& name, const ThemeValue& value);
  void set_command(std::function<void()> command) { command_ = std::move(command); }

  // The colour an effect painted on the face, covering the configured ones until the next
  // reconfiguration or appearance change; nullopt when none.
  void set_face(const std::optional<QString>& color);
  const std::optional<QString>& face() const { return face_; }
  // The colour of the face as painted now ("#rrggbb"), nullopt when it shows what lies behind.
  std::optional<QString> face_color() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  Style style_;
  std::function<void()> command_;
  std::optional<QString> face_;
  int width_;
  int height_;
  bool hovered_ = false;
};

// The effect attached to one push button (a child object of it).
class ButtonFx : public QObject {
  Q_OBJECT
 public:
  ButtonFx(PushButton* btn, const ThemeValue& pressed);
  bool eventFilter(QObject* watched, QEvent* event) override;

  const std::optional<QString>& cur() const { return cur_; }
  bool fading() const { return job_.active(); }

  void animate(const ThemeValue& target);
  void settle();

 private:
  void paint(const QString& c);
  void step(int i, const QString& start, const QString& end);

  PushButton* btn_;
  ThemeValue pressed_;
  std::optional<QString> cur_;
  Pending job_;
};

// Attaches the effect; `kind` chooses the pressed colour. Returns `btn`.
PushButton* button_fx(PushButton* btn, const QString& kind = QStringLiteral("standard"));
ButtonFx* fx_of(const QWidget* btn);

// A text button of the kind "accent", "standard" or "subtle"; `kw` replaces or extends the
// kind's style. Throws std::invalid_argument when `kw` names text, command, width, height
// or font, which the factory sets itself.
PushButton* button(QWidget* parent, const QString& text, std::function<void()> command,
                   const QString& kind = QStringLiteral("standard"), int width = 96, int height = 32,
                   const Style& kw = {});

// A square button showing one icon glyph (std::out_of_range for an unknown key), "subtle"
// unless `kind` is "standard", with an optional tooltip key.
PushButton* icon_button(QWidget* parent, const QString& key, std::function<void()> command,
                        const QString& tip_key = {}, int size = 32, int font_size = 16,
                        const QString& kind = QStringLiteral("subtle"), const Style& style = {});

}  // namespace kelmarin
