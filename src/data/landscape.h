#pragma once
// Reader of SAP Logon's landscape file (SAPUILandscape.xml) and the files it includes:
// the SAP GUI services with their server definitions, the folder tree of workspaces and
// nodes with the services filed in each folder, and warnings about includes not read.
// Read only; nothing is kept between reads.
#include "data/server_spec.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace kelmarin {

// One SAP GUI service of the landscape.
struct LandscapeService {
  QString id;      // its uuid, else name "|" system id
  QString name;    // as written
  QString sid;     // as written
  QString server;  // for display: the server attribute, else the message server id
  QString source = QStringLiteral("xml");
  ServerSpec spec;
};

// A folder is a sequence of names; NO_FOLDER alone is the pseudo folder of unfiled services.
using FolderPath = QStringList;

struct LandscapeRead {
  QList<LandscapeService> services;             // in the order first read; ids are unique
  QHash<QString, qsizetype> service_index;      // id to its position in `services`
  QList<FolderPath> folder_order;               // registration order, NO_FOLDER last
  QHash<FolderPath, QStringList> folder_items;  // every path of folder_order to its service ids
  QStringList warnings;                         // UI texts, in the order the problems were met

  const LandscapeService* service(const QString& id) const;
};

// The main file is not well-formed XML. `what()` carries the parser's message with its
// line and column.
class LandscapeParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The main file cannot be opened or read.
class LandscapeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Landscape files name each other by Windows paths. This turns such a path into one that
// the file system here opens; the default writes "/" for "\", which Qt opens everywhere.
using LandscapePathMap = std::function<QString(const QString& windows_path)>;

// Reads the landscape whose main file is `path`. Problems of the main file raise
// LandscapeParseError or LandscapeFileError; problems of include files become warnings.
LandscapeRead parse_landscape(const QString& path, const LandscapePathMap& map_path = {});

// The local path (Windows notation) that an include address names, relative ones taken
// from `base_dir`; empty for a web address, an empty address or an empty file URL.
QString resolve_include(const QString& url, const QString& base_dir);

// Deepest include level read; the main file is level 0.
inline constexpr int LANDSCAPE_MAX_DEPTH = 5;

}  // namespace kelmarin
