#pragma once
// Paths and helpers shared by all test executables.
#include <QString>
#include <QStringList>

#include <vector>

namespace kelmarin::test {

QString source_dir();           // the repository
QString binary_dir();           // the build folder
QString fixtures_dir();         // tests/fixtures
QString shared_testdata_dir();  // the shared sample data beside the repository
QString test_tools_dir();       // helper programs built for the tests
QString kelmarin_exe();         // the program itself
QString temp_dir();             // a fresh folder, removed when the test executable ends

QByteArray read_file(const QString& path);
void write_file(const QString& path, const QByteArray& bytes);
// Writes an XLSX workbook of one sheet: `rows[0]` is the header row; a null text leaves
// its cell empty.
void write_team_workbook(const QString& path, const std::vector<QStringList>& rows);

}  // namespace kelmarin::test
