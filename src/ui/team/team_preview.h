#pragma once
// The plain-text preview of the team packages: per consultant the connections with their
// logins and a VPN mark, then the warnings.
#include "transfer/team_plan.h"

#include <QString>

namespace kelmarin {

// The preview of `plans`; team_preview_none when there is no consultant.
QString team_preview_text(const TeamPlans& plans);

}  // namespace kelmarin
