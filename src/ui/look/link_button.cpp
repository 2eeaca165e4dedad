/*
 * Sizes a borderless button to its translated text in the body font plus 16 pixels, and names it
 * after the untranslated key, so the object name is the same in every language.
 */
#include "ui/look/link_button.h"

#include "app/texts.h"
#include "ui/look/typography.h"

#include <QFontMetrics>

namespace kelmarin {

PushButton* link_button(QWidget* parent, const QString& key, const Command& command) {
  const QString text = T(key);
  const int width = QFontMetrics(FONT(QStringLiteral("body"))).horizontalAdvance(text) + 16;
  PushButton* b = button(parent, text, command, ButtonKind::Subtle, width, 28,
                         {.text_color = role("accent_fg"), .anchor = Anchor::Center});
  b->setObjectName(QStringLiteral("link_") + key);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace kelmarin
