#pragma once
// The generic split of an address into scheme, network location, path, query and
// fragment, as the landscape includes and the shortcut addresses need it.
#include <QString>

namespace kelmarin {

struct UrlParts {
  QString scheme;  // lower case; empty when the text names none
  QString netloc;
  QString path;
  QString query;
  QString fragment;
};

// Leading controls and blanks are dropped and tabs and line breaks removed anywhere
// before splitting; nothing is decoded or validated.
UrlParts split_url(QString url);

}  // namespace kelmarin
