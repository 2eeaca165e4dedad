#pragma once
// Version texts compared as up to four whole numbers: the first four runs of digits.
#include "app/constants.h"

#include <QString>

#include <vector>

namespace kelmarin {

// The numbers of the first four digit runs of `text`; (0) when it has none.
std::vector<qulonglong> version_tuple(const QString& text);
// True when `remote` reads as a later version than `local`; a longer tuple that begins with
// the shorter one is the later.
bool is_newer(const QString& remote, const QString& local = APP_VERSION);

}  // namespace kelmarin
