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

enum class ButtonKind { Accent, Standard, Subtle };
enum class Anchor { Center, West, East };

// Options of a push button that a caller may give; those left unset come from the kind,
// then from the theme table's button entry. Written with designated initializers:
//   button(parent, text, cmd, ButtonKind::Standard, 96, 32, {.fg_color = role("danger")})
struct ButtonStyle {
  std::optional<ThemeValue> fg_color;
  std::optional<ThemeValue> hover_color;
  std::optional<ThemeValue> text_color;
  std::optional<ThemeValue> text_color_disabled;
  std::optional<ThemeValue> fg_color_disabled;
  std::optional<ThemeValue> border_color;
  std::optional<int> border_width;
  std::optional<int> corner_radius;
  std::optional<Anchor> anchor;
  // These options with those that `over` sets put over them.
  ButtonStyle merged(const ButtonStyle& over) const;
};

// Every option of a button, resolved.
struct ButtonLook {
  ThemeValue fg_color, hover_color, text_color, text_color_disabled, fg_color_disabled, border_color;
  int border_width = 0;
  int corner_radius = 4;
  Anchor anchor = Anchor::Center;
};

// Style records of the standard and subtle kinds.
const ButtonStyle& STD_BTN();
const ButtonStyle& SUBTLE_BTN();
// The style a kind starts from (the accent kind is the theme table's button entry).
ButtonStyle kind_style(ButtonKind kind);
// Pressed colour of a kind.
ThemeValue FX_PRESSED(ButtonKind kind);

// The kit's push button. It tells a click by clicked() (mouse button 1 released over it
// while enabled, or Space with the keyboard focus); the command given here is connected
// to it.
class PushButton : public QAbstractButton {
  Q_OBJECT
 public:
  PushButton(QWidget* parent, const QString& text, const Command& command = {}, const ButtonStyle& style = {},
             int width = 96, int height = 32);
  ~PushButton() override;

  const ButtonLook& look() const { return look_; }
  // Puts the options that `style` sets over the present ones.
  void set_style(const ButtonStyle& style);
  // Replaces the command connected at construction.
  void set_command(const Command& command);
  // Draws the icon `key` in the caption's place where no icon font is installed.
  void set_icon(const QString& key);
  const QString& icon_key() const { return icon_; }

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
  ButtonLook look_;
  QMetaObject::Connection command_;
  QString icon_;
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
PushButton* button_fx(PushButton* btn, ButtonKind kind = ButtonKind::Standard);
ButtonFx* fx_of(const QWidget* btn);

// A text button of a kind; `kw` replaces or extends the kind's style.
PushButton* button(QWidget* parent, const QString& text, const Command& command = {},
                   ButtonKind kind = ButtonKind::Standard, int width = 96, int height = 32, const ButtonStyle& kw = {});

// A square button showing one icon glyph (std::out_of_range for an unknown key), "subtle"
// unless `kind` is standard, with an optional tooltip key.
PushButton* icon_button(QWidget* parent, const QString& key, const Command& command = {}, const QString& tip_key = {},
                        int size = 32, int font_size = 16, ButtonKind kind = ButtonKind::Subtle,
                        const ButtonStyle& style = {});

}  // namespace kelmarin
