#pragma once
// The legal documents shipped beside the program (licence agreement, privacy policy,
// open-source notices), read in the UI language with an English fallback.
#include "app/paths.h"

#include <QString>

namespace kelmarin {

// The document of `kind` ("eula", "privacy" or "notices") from `folder`: the file in the
// current UI language, else the English one (the notices exist once for all languages).
// A byte-order mark is dropped and every line end becomes "\n"; bytes that are not UTF-8
// show as replacement characters. No readable file: the text of legal_missing. Read anew
// on every call.
QString legal_text(const QString& kind, const QString& folder = LEGAL_DIR());

// The title key of the viewer and of the link that opens the document.
QString legal_title_key(const QString& kind);

}  // namespace kelmarin
