#include "ui/look/labels.h"

#include "ui/look/typography.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <stdexcept>

namespace kelmarin {

Label::Label(QWidget* parent, const QString& text, const QFont& font, const Options& o)
    : QWidget(parent), text_(text) {
  setFont(font);
  color_ = o.text_color ? *o.text_color : theme_table().value(QStringLiteral("label"), QStringLiteral("text_color")).value_or(role("text"));
  fill_ = o.fg_color ? *o.fg_color : ThemeValue(transparent());
  if (o.justify) justify_ = *o.justify;
  if (o.wraplength) wrap_ = std::max(0, *o.wraplength);
  set_fill_color(this, fill_);
  QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
  sp.setHeightForWidth(wrap_ > 0);
  setSizePolicy(sp);
  connect(&theme_notifier(), &ThemeNotifier::appearance_changed, this, [this] { update(); });
}

void Label::set_text(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

void Label::set_text_color(const ThemeValue& color) {
  color_ = color;
  update();
}

void Label::set_wraplength(int pixels) {
  pixels = std::max(0, pixels);
  if (pixels == wrap_) return;
  wrap_ = pixels;
  QSizePolicy sp = sizePolicy();
  sp.setHeightForWidth(wrap_ > 0);
  setSizePolicy(sp);
  updateGeometry();
  update();
}

QSize Label::block_size(int max_width) const {
  const QFontMetrics fm(font());
  if (text_.isEmpty()) return {0, fm.height()};
  if (max_width <= 0) {
    const QRect r = fm.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::AlignLeft, text_);
    return r.size();
  }
  const QRect r = fm.boundingRect(QRect(0, 0, max_width, 1000000), Qt::AlignLeft | Qt::TextWordWrap, text_);
  return {std::min(r.width(), max_width), r.height()};
}

QSize Label::sizeHint() const { return block_size(wrap_); }
QSize Label::minimumSizeHint() const { return wrap_ > 0 ? QSize(0, block_size(wrap_).height()) : sizeHint(); }

int Label::heightForWidth(int width) const {
  const int w = wrap_ > 0 ? std::min(wrap_, width) : width;
  return block_size(std::max(1, w)).height();
}

QRect Label::text_block() const {
  const int wrap = wrap_ > 0 ? std::min(wrap_, width()) : 0;
  const QSize s = block_size(wrap);
  // Anchored west: at the left edge, centred vertically.
  return QRect(0, (height() - s.height()) / 2, std::min(s.width(), width()), s.height());
}

void Label::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (const auto f = paint_color(this, fill_)) p.fillRect(rect(), *f);
  if (const auto c = paint_color(this, color_)) p.setPen(*c);
  p.setFont(font());
  const QRect block = text_block();
  const int flags = justify_ | Qt::AlignTop | (wrap_ > 0 ? Qt::TextWordWrap : 0);
  p.drawText(block, flags, text_);
}

Label* caption(QWidget* parent, const QString& text, const Label::Options& kw) {
  if (kw.justify) throw std::invalid_argument("caption sets its justification itself");
  Label::Options o = kw;
  if (!o.text_color) o.text_color = role("muted");
  o.justify = Qt::AlignLeft;
  return new Label(parent, text, FONT(QStringLiteral("caption")), o);
}

Label* field_label(QWidget* parent, const QString& text, const Label::Options& kw) {
  return new Label(parent, text, FONT(QStringLiteral("body")), kw);
}

Label* section_label(QWidget* parent, const QString& text, const Label::Options& kw) {
  return new Label(parent, text, FONT(QStringLiteral("body_strong")), kw);
}

void _set_entry(QLineEdit* entry, const QString& value) {
  if (!entry) return;
  entry->clear();
  if (!value.isEmpty()) entry->insert(value);
}

// ---- Focus accent ----

namespace {
const char* const BORDER_ROLE = "kelmarin_border_role";

bool is_input(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

void set_border(QWidget* input, const char* role_name) {
  if (!input) return;
  input->setProperty(BORDER_ROLE, QString::fromLatin1(role_name));
  const QString colour = mode_color(BRAND(role_name));
  // Only the colour is the widget's own; everything else stays with the application's look.
  input->setStyleSheet(QStringLiteral("border-color: %1;").arg(colour));
}

QPointer<QWidget>& installed_root() {
  static QPointer<QWidget> root;
  return root;
}
}  // namespace

QWidget* focus_owner(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (!is_input(w)) continue;
    // The line edit inside an editable combo box or a spin box belongs to that control.
    QWidget* parent = w->parentWidget();
    if (qobject_cast<QLineEdit*>(w) && parent &&
        (qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent)))
      return parent;
    return w;
  }
  return nullptr;
}

QString focus_border_role(const QWidget* input) {
  return input ? input->property(BORDER_ROLE).toString() : QString();
}

void install_focus_accent(QWidget* root) {
  if (installed_root() || !root) return;
  installed_root() = root;
  QObject::connect(qApp, &QApplication::focusChanged, root, [](QWidget* old, QWidget* now) {
    QWidget* was = focus_owner(old);
    QWidget* is = focus_owner(now);
    if (was && was != is) set_border(was, "control_border");
    if (is) set_border(is, "accent");
  });
  // The accent of a focused input follows a switch of the appearance.
  QObject::connect(&theme_notifier(), &ThemeNotifier::appearance_changed, root, [] {
    for (QWidget* w : QApplication::allWidgets()) {
      const QString r = focus_border_role(w);
      if (!r.isEmpty()) set_border(w, r.toLatin1().constData());
    }
  });
}

}  // namespace kelmarin
