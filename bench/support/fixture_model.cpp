/*
 * Turns the flat fixture rows into a tree of items, creating each folder when a row first needs it
 * and hanging rows under the deepest folder.
 */
#include "support/fixture_model.h"

#include "support/startup_fixture.h"

#include <map>

namespace kelmarin::bench {

void fill_fixture_model(QStandardItemModel& model) {
  model.setHorizontalHeaderLabels({QStringLiteral("Connection"), QStringLiteral("Client"), QStringLiteral("User")});
  std::map<QString, QStandardItem*> folders;
  for (const FixtureRow& r : fixture_rows()) {
    QStandardItem* parent = model.invisibleRootItem();
    QString key;
    for (const QString& name : r.folder) {
      // Keyed by the whole path, so "Systems 0" under Customer 1 and under Customer 2 stay two
      // folders.
      key += name + QChar(0x1F);
      auto [it, added] = folders.try_emplace(key, nullptr);
      if (added) {
        it->second = new QStandardItem(name);
        parent->appendRow(it->second);
      }
      parent = it->second;
    }
    parent->appendRow({new QStandardItem(r.name), new QStandardItem(r.client), new QStandardItem(r.user)});
  }
}

}  // namespace kelmarin::bench
