#pragma once
// New SAP passwords from four fixed character pools: every result holds upper- and
// lower-case letters, digits and special characters, begins with a letter, never holds
// the look-alike characters I, O, l, 0 and 1, and never repeats a character three times
// in a row.
#include "app/constants.h"

#include <QString>

namespace kelmarin {

inline const QString PW_UPPER = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
inline const QString PW_LOWER = QStringLiteral("abcdefghijkmnopqrstuvwxyz");
inline const QString PW_DIGIT = QStringLiteral("23456789");
inline const QString PW_SPECIAL = QStringLiteral("!#$*+-.=?@_");
// The four pools joined in this order: 68 characters.
inline const QString PW_POOL = PW_UPPER + PW_LOWER + PW_DIGIT + PW_SPECIAL;

inline constexpr int PW_LENGTH_MIN = 8;
inline constexpr int PW_LENGTH_MAX = 40;

// The length a password is made with: 0 stands for no value and gives PW_LENGTH_DEFAULT;
// anything else is limited to PW_LENGTH_MIN..PW_LENGTH_MAX.
int password_length(long long length);
// The same for a stored text: the empty text gives PW_LENGTH_DEFAULT; otherwise a whole
// number in decimal (surrounding white space and a sign allowed), limited as above, so the
// text "0" gives the minimum. Throws std::invalid_argument for any other text.
int password_length(const QString& length);

// A new password of password_length(length) characters, drawn from the system's secure
// random source. Throws std::runtime_error when that source fails.
QString generate_password(long long length = PW_LENGTH_DEFAULT);
QString generate_password(const QString& length);

}  // namespace kelmarin
