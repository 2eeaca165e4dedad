#pragma once
// The own-connection editor's form without its widgets: the record the field texts make,
// the first rule they break and the connection string they preview. Save and the preview
// both go through connection_record, so the preview shows exactly what Save stores.
#include "data/records.h"

#include <QString>

#include <optional>

namespace kelmarin {

// The texts of the editor's fields as typed. Both server groups are kept; only the chosen
// type's fields reach the record.
struct ConnectionFields {
  QString name, folder, sid;
  bool ms = false;
  QString host, instance;      // application server
  QString mhost, port, group;  // message server
  QString router, conn_string;
};

// The record in the data file's key order: name, folder, sid, type, router, conn_string,
// host, then instance (AS) or port and group (MS), each cleaned and defaulted.
Json connection_record(const ConnectionFields& fields);
// The UI text key of the first rule the record breaks, or none.
std::optional<QString> connection_error(const Json& record);
// "-guiparm=\"...\"" for a record with a connection string or a host, else empty.
QString connection_preview(const Json& record);

}  // namespace kelmarin
