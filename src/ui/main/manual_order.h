#pragma once
// The user's own order of folders among their siblings and of connections within a folder,
// kept in the settings folder_sort (parent folder key to child names) and conn_sort
// (folder key to connection ids). Applying it only rearranges: nothing is lost or doubled.
#include "data/records.h"

namespace kelmarin {

class ConnectionModel;

// Reorders the model's folder order (pre-order, "Other" the last top-level folder) and the
// member lists of its folders. A setting that is not an object, a member that is not an
// array and an entry that is not text count as absent.
void apply_manual_order(ConnectionModel& model, const Json& folder_sort, const Json& conn_sort);

}  // namespace kelmarin
