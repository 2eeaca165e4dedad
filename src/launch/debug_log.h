#pragma once
// The diagnostic log: blocks appended in UTF-8 with CRLF line ends, each composed whole and
// written under one process-wide lock, so that blocks of two workers never mix. The log is
// never read, trimmed or rotated. Edit controls' contents are never written.
#include "platform/desktop.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace kelmarin {

// Appends one block as it stands; every error is ignored.
void append_log_block(const QString& path, const QString& block);

// "dd.MM.yyyy HH:mm:ss".
QString log_time(const QDateTime& when);

// A text between quotes with escapes, as the log shows labels and button captions: single
// quotes, or double quotes when the text holds a single quote and no double quote.
QString quoted_literal(const QString& text);

// "0x" and eight lower-case hexadecimal digits.
QString style_hex(std::uint32_t style);

// The block written when no logon window was found: the windows taken for possible logon
// windows (those still there) with all their controls.
QString format_fill_block(platform::Desktop& desktop, const QDateTime& when, const QString& sid,
                          const std::vector<platform::WindowHandle>& candidates);

// The block written after each window watch: its verdict and the titles it saw.
QString format_watch_block(const QDateTime& when, const QString& sid, const QString& verdict,
                           const QStringList& titles);

}  // namespace kelmarin
