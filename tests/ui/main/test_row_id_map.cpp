#include "ui/main/row_id_map.h"

#include <gtest/gtest.h>

using namespace kelmarin;

namespace {

// Enough ids to grow the table several times, some of them prefixes of one another.
TEST(RowIdMap, FindsEveryRowAcrossGrowthAndKeepsTheFirstOfAnId) {
  RowIdMap map;
  const int n = 5000;
  for (int i = 0; i < n; ++i) {
    const QString id = QStringLiteral("C|F|%1").arg(i);
    EXPECT_EQ(map.insert_new(id, RowIdMap::hash_of(id), i), -1);
  }
  // An id met again keeps its row; the size does not change.
  EXPECT_EQ(map.insert_new(QStringLiteral("C|F|17"), RowIdMap::hash_of(u"C|F|17"), 99999), 17);
  EXPECT_EQ(map.size(), n);
  for (int i = 0; i < n; ++i) ASSERT_EQ(map.value(QStringLiteral("C|F|%1").arg(i)), i) << i;
  EXPECT_EQ(map.value(QStringLiteral("C|F|")), -1);
  EXPECT_EQ(map.value(QStringLiteral("C|F|5000"), -7), -7);
  EXPECT_FALSE(map.contains(QString()));
  // A hash known ahead finds the same row.
  EXPECT_EQ(map.value(QStringView(u"C|F|4999"), RowIdMap::hash_of(u"C|F|4999")), 4999);

  // insert() replaces, as a map's insert does.
  map.insert(QStringLiteral("C|F|17"), 3);
  EXPECT_EQ(map.value(QStringLiteral("C|F|17")), 3);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.value(QStringLiteral("C|F|1")), -1);
  map.insert(QStringLiteral("C|F|1"), 0);
  EXPECT_EQ(map.value(QStringLiteral("C|F|1")), 0);
}

TEST(RowIdMap, EmptyMapFindsNothing) {
  const RowIdMap map;
  EXPECT_EQ(map.value(QStringLiteral("G|FAV")), -1);
  EXPECT_EQ(map.size(), 0);
}

}  // namespace
