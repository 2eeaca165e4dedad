#pragma once
#include <QString>
#include <QStringList>

namespace kelmarin {

struct CommandLine {
  bool purge_secrets = false;
  QString package_path;  // empty when no package file was named
};

// Reads the arguments after the program name: "--purge-secrets" anywhere among the
// non-empty ones asks for the purge; otherwise the first argument ending in the package
// extension (any case) that names an existing file is the package to import.
CommandLine parse_command_line(const QStringList& args);

}  // namespace kelmarin
