#include "update/version.h"

#include <algorithm>
#include <limits>

namespace kelmarin {

std::vector<qulonglong> version_tuple(const QString& text) {
  std::vector<qulonglong> parts;
  for (qsizetype i = 0; i < text.size() && parts.size() < 4;) {
    // Any decimal digit, of whatever script, as a regular expression's \d reads them.
    if (!text[i].isDigit()) {
      ++i;
      continue;
    }
    qulonglong n = 0;
    for (; i < text.size() && text[i].isDigit(); ++i) {
      const auto digit = static_cast<qulonglong>(text[i].digitValue());
      // A run too long for the type stays at its largest value instead of wrapping round.
      n = n > (std::numeric_limits<qulonglong>::max() - digit) / 10 ? std::numeric_limits<qulonglong>::max()
                                                                    : n * 10 + digit;
    }
    parts.push_back(n);
  }
  if (parts.empty()) parts.push_back(0);
  return parts;
}

bool is_newer(const QString& remote, const QString& local) {
  const auto r = version_tuple(remote);
  const auto l = version_tuple(local);
  return std::lexicographical_compare(l.begin(), l.end(), r.begin(), r.end());
}

}  // namespace kelmarin
