#pragma once
// Small workbooks built in tests: ZIP archives with given members, and the usual parts.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace kelmarin::test {

using ZipMembers = std::vector<std::pair<QString, QByteArray>>;

// A ZIP archive (deflated members) holding the members in order.
QByteArray make_zip(const ZipMembers& members);

// A workbook of one sheet with the given <sheetData> content and optional shared
// strings (the <si> items).
QByteArray make_workbook(const QByteArray& sheet_data, const QByteArray& shared_items = {});

// The standard package parts around a workbook.xml and its relationships.
ZipMembers workbook_parts(const QByteArray& sheets_xml, const QByteArray& rels_xml);

// One member of an archive, or an empty array when it has none.
QByteArray zip_member(const QString& zip_path, const QString& name);

// Rewrites the unpacked size that the local and central headers declare for a member
// (archives without ZIP64 only), as a hostile archive would.
void set_declared_size(QByteArray& zip, const QByteArray& name, quint32 size);

}  // namespace kelmarin::test

#include <ostream>
// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
