#pragma once
// The fixture's rows in a plain item model, folders as parent items: what a bare tree view
// shows as the floor of the list benchmarks.
#include <QStandardItemModel>

namespace kelmarin::bench {

void fill_fixture_model(QStandardItemModel& model);

}  // namespace kelmarin::bench
