#include "ui/look/buttons.h"

#include "ui/look/tooltip.h"
#include "ui/look/typography.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

namespace kelmarin {

const Style& STD_BTN() {
  static const Style s = {{QStringLiteral("fg_color"), role("control")},
                          {QStringLiteral("hover_color"), role("control_hover")},
                          {QStringLiteral("text_color"), role("text")},
                          {QStringLiteral("border_width"), 1},
                          {QStringLiteral("border_color"), role("control_border")}};
  return s;
}

const Style& SUBTLE_BTN() {
  static const Style s = {{QStringLiteral("fg_color"), transparent()},
                          {QStringLiteral("hover_color"), role("subtle_hover")},
                          {QStringLiteral("text_color"), role("text")},
                          {QStringLiteral("border_width"), 0}};
  return s;
}

ThemeValue FX_PRESSED(const QString& kind) {
  if (kind == QLatin1String("accent")) return role("accent_pressed");
  if (kind == QLatin1String("subtle")) return role("subtle_pressed");
  return role("control_pressed");  // "standard" and any other kind
}

// ---- PushButton ----

namespace {
const QString BUTTON = QStringLiteral("button");
constexpr int TEXT_PAD = 12;
}  // namespace

PushButton::PushButton(QWidget* parent, const QString& text, std::function<void()> command, const Style& style,
                       int width, int height)
    : QAbstractButton(parent), style_(style), command_(std::move(command)), width_(width), height_(height) {
  setText(text);
  setCursor(Qt::ArrowCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // A copy: the command may destroy this button, and with it command_.
    if (auto command = command_) command();
  });
  connect(&theme_notifier(), &ThemeNotifier::appearance_changed, this, [this] {
    // A redraw in the configured colours of the new appearance.
    face_.reset();
    update();
  });
  setFixedHeight(height_);
  resize(sizeHint());
}

ThemeValue PushButton::option(const QString& name) const {
  return style_value(style_, BUTTON, name).value_or(ThemeValue(QString()));
}

void PushButton::set_option(const QString& name, const ThemeValue& value) {
  style_.insert(name, value);
  face_.reset();
  updateGeometry();
  update();
}

void PushButton::set_face(const std::optional<QString>& color) {
  if (face_ == color) return;
  face_ = color;
  update();
}

std::optional<QString> PushButton::face_color() const {
  if (face_) return face_;
  const ThemeValue v = (hovered_ && isEnabled()) ? option(QStringLiteral("hover_color")) : option(QStringLiteral("fg_color"));
  if (is_transparent(v)) return std::nullopt;
  return _fx_resolve(this, v);
}

QSize PushButton::sizeHint() const {
  const QFontMetrics fm(font());
  const int text_w = fm.horizontalAdvance(text()) + 2 * TEXT_PAD;
  return {std::max(width_, text_w), height_};
}

void PushButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void PushButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

PushButton::~PushButton() {
  // The effects watch this button's events; the pointer's leave that the base class still
  // delivers while it tears down must not reach them once this part is gone.
  qDeleteAll(findChildren<ButtonFx*>(QString(), Qt::FindDirectChildrenOnly));
}

void PushButton::changeEvent(QEvent* event) {
  // Disabled, the face shows its configured colours again (its fill, not a hover left over).
  if (event->type() == QEvent::EnabledChange && !isEnabled()) face_.reset();
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    if (!parentWidget() || !parentWidget()->layout()) resize(sizeHint());
  }
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
  QAbstractButton::changeEvent(event);
}

void PushButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  auto number = [this](const char* name, int fallback) {
    const auto v = style_value(style_, BUTTON, QString::fromLatin1(name));
    const int* n = v ? std::get_if<int>(&*v) : nullptr;
    return n ? *n : fallback;
  };
  const int bw = number("border_width", 0);
  const int radius = number("corner_radius", 4);
  std::optional<QColor> fill;
  if (const auto f = face_color()) fill = QColor::fromString(*f);
  const auto line = bw > 0 ? paint_color(this, option(QStringLiteral("border_color"))) : std::nullopt;
  const double w = line ? bw : 0.0;
  const QRectF box = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
  if (fill || line) {
    p.setPen(line ? QPen(*line, w) : Qt::NoPen);
    p.setBrush(fill ? QBrush(*fill) : Qt::NoBrush);
    const double rad = std::max(0.0, std::min<double>(radius, r.height() / 2) - w / 2);
    p.drawRoundedRect(box, rad, rad);
  }
  const ThemeValue ink = isEnabled() ? option(QStringLiteral("text_color")) : option(QStringLiteral("text_color_disabled"));
  if (const auto c = paint_color(this, ink)) p.setPen(*c);
  p.setFont(font());
  Qt::Alignment align = Qt::AlignCenter;
  if (const auto a = style_.value(QStringLiteral("anchor")); std::get_if<QString>(&a)) {
    const QString s = std::get<QString>(a);
    if (s == QLatin1String("w")) align = Qt::AlignLeft | Qt::AlignVCenter;
    else if (s == QLatin1String("e")) align = Qt::AlignRight | Qt::AlignVCenter;
  }
  p.drawText(r.adjusted(align & Qt::AlignLeft ? TEXT_PAD : 0, 0, align & Qt::AlignRight ? -TEXT_PAD : 0, 0), align,
             text());
  if (hasFocus() && focusPolicy() != Qt::NoFocus) {
    // The keyboard focus ring of Windows 11: a second outline just outside the face.
    if (const auto c = paint_color(this, role("text"))) {
      p.setPen(QPen(*c, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    }
  }
}

// ---- Effect ----

ButtonFx::ButtonFx(PushButton* btn, const ThemeValue& pressed) : QObject(btn), btn_(btn), pressed_(pressed) {
  setObjectName(QStringLiteral("kelmarin_button_fx"));
  btn->installEventFilter(this);
}

void ButtonFx::paint(const QString& c) {
  btn_->set_face(c);
  cur_ = c;
}

void ButtonFx::animate(const ThemeValue& target) {
  if (!btn_->isEnabled()) return;
  const auto end = _fx_resolve(btn_, target);
  const auto start = cur_ ? cur_ : _fx_resolve(btn_, btn_->option(QStringLiteral("fg_color")));
  if (!end || !start) return;
  job_.cancel();
  step(1, *start, *end);
}

void ButtonFx::step(int i, const QString& start, const QString& end) {
  paint(_mix(start, end, static_cast<double>(i) / FX_STEPS));
  if (i < FX_STEPS) job_ = after(this, FX_FRAME_MS, [this, i, start, end] { step(i + 1, start, end); });
  else job_ = Pending();
}

void ButtonFx::settle() {
  if (!pointer_inside(btn_, QCursor::pos())) animate(btn_->option(QStringLiteral("fg_color")));
}

bool ButtonFx::eventFilter(QObject* watched, QEvent* event) {
  if (watched != btn_) return false;
  switch (event->type()) {
    case QEvent::EnabledChange:
      // A fade started just before (the release that ran a command disabling the button)
      // would leave the disabled button in its hover colour.
      if (!btn_->isEnabled()) job_.cancel();
      break;
    case QEvent::Enter:
      animate(btn_->option(QStringLiteral("hover_color")));
      break;
    case QEvent::Leave:
      if (!pointer_inside(btn_, QCursor::pos())) animate(btn_->option(QStringLiteral("fg_color")));
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton || !btn_->isEnabled()) break;
      job_.cancel();
      if (const auto c = _fx_resolve(btn_, pressed_)) paint(*c);
      else if (cur_) paint(*cur_);
      // Each press checks on its own: the release may never reach the button.
      after(this, FX_SETTLE_MS, [this] { settle(); });
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton) break;
      const bool inside = pointer_inside(btn_, me->globalPosition().toPoint());
      animate(btn_->option(inside ? QStringLiteral("hover_color") : QStringLiteral("fg_color")));
      break;
    }
    default: break;
  }
  return false;  // the button's own handling goes on
}

PushButton* button_fx(PushButton* btn, const QString& kind) {
  if (btn) new ButtonFx(btn, FX_PRESSED(kind));
  return btn;
}

ButtonFx* fx_of(const QWidget* btn) {
  return btn ? btn->findChild<ButtonFx*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// ---- Factories ----

namespace {
void refuse_own_options(const Style& kw) {
  for (const char* name : {"text", "command", "width", "height", "font"})
    if (kw.contains(QString::fromLatin1(name)))
      throw std::invalid_argument(std::string("the factory sets the option itself: ") + name);
}
}  // namespace

PushButton* button(QWidget* parent, const QString& text, std::function<void()> command, const QString& kind,
                   int width, int height, const Style& kw) {
  refuse_own_options(kw);
  Style style;
  if (kind == QLatin1String("standard")) style = STD_BTN();
  else if (kind != QLatin1String("accent")) style = SUBTLE_BTN();
  for (auto it = kw.constBegin(); it != kw.constEnd(); ++it) style.insert(it.key(), it.value());
  auto* b = new PushButton(parent, text, std::move(command), style, width, height);
  b->setFont(FONT(QStringLiteral("body")));
  return button_fx(b, kind);
}

PushButton* icon_button(QWidget* parent, const QString& key, std::function<void()> command, const QString& tip_key,
                        int size, int font_size, const QString& kind, const Style& style) {
  const Glyph g = glyph(key);
  refuse_own_options(style);
  const bool standard = kind == QLatin1String("standard");
  Style s = standard ? STD_BTN() : SUBTLE_BTN();
  for (auto it = style.constBegin(); it != style.constEnd(); ++it) s.insert(it.key(), it.value());
  auto* b = new PushButton(parent, g.character, std::move(command), s, size, size);
  b->setFont(glyph_font(g, font_size));
  b->setFixedSize(size, size);
  button_fx(b, standard ? QStringLiteral("standard") : QStringLiteral("subtle"));
  if (!tip_key.isEmpty()) tip(b, tip_key);
  return b;
}

}  // namespace kelmarin
