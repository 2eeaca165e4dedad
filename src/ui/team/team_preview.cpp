/*
 * Turns the plans into indented text, one block per consultant, with an empty line after each.
 */
#include "ui/team/team_preview.h"

#include "app/texts.h"

#include <QStringList>

namespace kelmarin {

QString team_preview_text(const TeamPlans& plans) {
  QStringList lines;
  for (const auto& [consultant, plan] : plans) {
    lines << QStringLiteral("\u25A0 ") + consultant;
    for (const ExportEntry& e : plan.entries) {
      QStringList logins;
      // Missing parts stay visible: client "100" without a user gives "100/?", user "MILLER"
      // without a client "---/MILLER".
      for (const ExportLogin& l : e.logins)
        logins << (l.client.isEmpty() ? QStringLiteral("---") : l.client) + QLatin1Char('/') +
                      (l.user.isEmpty() ? QStringLiteral("?") : l.user);
      // Pads short IDs to four characters so the names line up.
      lines << QStringLiteral("    ") + e.sid.leftJustified(4) + QLatin1Char(' ') + e.name +
                   QStringLiteral("  \u2014  ") + logins.join(QStringLiteral(", ")) +
                   (e.vpn.any_value() ? QStringLiteral("  + VPN") : QString());
    }
    for (const QString& w : plan.warnings) lines << QStringLiteral("    \u26A0 ") + w;
    lines << QString();
  }
  if (lines.isEmpty()) return T(QStringLiteral("team_preview_none"));
  return lines.join(QLatin1Char('\n'));
}

}  // namespace kelmarin
