#pragma once
// Row id to row index for the rows of one rebuild. Every keystroke of a search makes some
// twenty thousand rows, and hashing their ids was a good part of it: the ids that stay
// the same for a whole load (a connection in a folder, its profile rows) are hashed once
// with the load and their hash handed in here.
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelmarin {

class RowIdMap {
 public:
  // The hash every id of this map is taken with; fixed for the process.
  static size_t hash_of(QStringView id);

  void reserve(size_t n);
  void clear();
  qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
  bool empty() const { return entries_.empty(); }

  // The row of `id`, or `fallback` when no row has it.
  int value(const QString& id, int fallback = -1) const;
  // The same for an id whose hash_of is `hash`.
  int value(QStringView id, size_t hash, int fallback = -1) const;
  bool contains(const QString& id) const { return value(id) >= 0; }
  // Sets the row of `id`, replacing what it had.
  void insert(const QString& id, int row) { put(id, hash_of(id), row, true); }
  // Gives `id` (whose hash_of is `hash`) the row `row` unless it has one: -1 when it was
  // new, else the row it keeps.
  int insert_new(const QString& id, size_t hash, int row) { return put(id, hash, row, false); }

 private:
  // A slot names an entry and keeps a few more bits of its hash, so that a probe rarely
  // compares ids.
  struct Slot {
    uint32_t tag = 0;
    int32_t entry = -1;  // -1: empty
  };
  struct Entry {
    QString id;
    size_t hash = 0;
    int row = -1;
  };
  static uint32_t tag_of(size_t hash) { return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32); }
  int put(const QString& id, size_t hash, int row, bool replace);
  // The slot that holds `id`, or the empty slot where it would go.
  size_t slot_of(QStringView id, size_t hash) const;
  void rehash(size_t capacity);

  std::vector<Slot> slots_;     // a power of two long, at most three quarters full
  std::vector<Entry> entries_;  // in insertion order
};

}  // namespace kelmarin
