/*
 * Builds small XLSX archives in memory with libzip, reads single members back from archives on
 * disk, and falsifies the sizes that an archive declares. make_workbook wraps sheet rows and
 * optional shared strings in XML, takes the surrounding package parts from workbook_parts and
 * passes the list to make_zip, which returns the archive as bytes. set_declared_size works on such
 * finished bytes, so it comes after the packing. zip_member stands apart and takes a path.
 */
#include "test_xlsx_util.h"

#include <QFile>

#include <zip.h>

#include <cstring>
#include <stdexcept>

namespace kelmarin::test {

QByteArray make_zip(const ZipMembers& members) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open_from_source");
  // zip_close gives up the archive's hold on the source. This extra reference keeps the buffer
  // alive so the result can be read from it, and the zip_source_free at the end releases it.
  zip_source_keep(out);
  std::vector<QByteArray> keep;  // buffers must live until the archive is closed
  for (const auto& [name, bytes] : members) {
    // Growth of the vector moves the QByteArray objects but not their heap data, so pointers
    // already handed to libzip stay valid.
    keep.push_back(bytes);
    zip_source_t* s = zip_source_buffer(z, keep.back().constData(), keep.back().size(), 0);
    if (zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error("zip_file_add");
  }
  // libzip reads the members and writes the archive here, so the output buffer has its final size
  // only after this call.
  if (zip_close(z) != 0) throw std::runtime_error("zip_close");
  QByteArray result;
  zip_source_open(out);
  zip_stat_t st;
  zip_source_stat(out, &st);
  result.resize(static_cast<qsizetype>(st.size));
  zip_source_read(out, result.data(), st.size);
  zip_source_close(out);
  zip_source_free(out);
  return result;
}

// Sheet parts are left to the caller, who must append members matching the targets in rels_xml.
// Each r:id in sheets_xml needs a relationship with the same Id; relative targets start from xl/.
ZipMembers workbook_parts(const QByteArray& sheets_xml, const QByteArray& rels_xml) {
  const QByteArray ns =
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  return {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + "><sheets>" + sheets_xml + "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           rels_xml + "</Relationships>"},
  };
}

QByteArray make_workbook(const QByteArray& sheet_data, const QByteArray& shared_items) {
  const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  QByteArray rels = "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  // This condition must match the one further down that adds the part, or the relationship would
  // point to a member that does not exist.
  if (!shared_items.isEmpty())
    rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  ZipMembers parts = workbook_parts("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>", rels);
  const QByteArray main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  parts.push_back({"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet " + main + "><sheetData>" +
                                                   sheet_data + "</sheetData></worksheet>"});
  if (!shared_items.isEmpty())
    parts.push_back({"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst " + main + ">" + shared_items + "</sst>"});
  return make_zip(parts);
}

// Returns empty bytes if the file cannot be opened, is no archive or lacks the member, so an empty
// member looks the same as a missing one.
QByteArray zip_member(const QString& zip_path, const QString& name) {
  // Through Qt's file calls: libzip's own file opening takes narrow names.
  QFile file(zip_path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.constData(), bytes.size(), 0, &err);
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!z) {
    // After a failed open the source still belongs to the caller. After a successful one the
    // archive owns it, and zip_discard releases it without writing.
    zip_source_free(src);
    return {};
  }
  QByteArray out;
  zip_stat_t st;
  if (zip_stat(z, name.toUtf8().constData(), 0, &st) == 0) {
    zip_file_t* f = zip_fopen_index(z, st.index, 0);
    out.resize(static_cast<qsizetype>(st.size));
    zip_fread(f, out.data(), st.size);
    zip_fclose(f);
  }
  zip_discard(z);
  return out;
}

// Changes the uncompressed size in both the local header and the central directory, leaving the
// packed data as it is. An unknown name changes nothing.
void set_declared_size(QByteArray& zip, const QByteArray& name, quint32 size) {
  // ZIP numbers are little-endian: 4096 (0x1000) is stored as 00 10 00 00.
  const auto put32 = [&](qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // Without the uchar casts, a byte of 0x80 or more could be sign-extended and spoil the upper
  // bits.
  const auto u16 = [&](qsizetype at) {
    return static_cast<quint16>(static_cast<uchar>(zip[at]) | (static_cast<uchar>(zip[at + 1]) << 8));
  };
  // The scan goes byte by byte, and packed data may contain a signature by chance, so name length
  // and name must match too. A central entry has 46 fixed bytes before its name, a local header
  // 30.
  for (qsizetype i = 0; i + 46 < zip.size(); ++i) {
    if (zip.mid(i, 4) == QByteArray("PK\x03\x04", 4) && u16(i + 26) == name.size() &&
        zip.mid(i + 30, name.size()) == name)
      put32(i + 22, size);
    if (zip.mid(i, 4) == QByteArray("PK\x01\x02", 4) && u16(i + 28) == name.size() &&
        zip.mid(i + 46, name.size()) == name)
      put32(i + 24, size);
  }
}

}  // namespace kelmarin::test
