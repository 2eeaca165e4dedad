/*
 * Maps ids to row numbers with a hash table that uses linear probing. Entries stay in a vector in
 * the order they were added, and the slots hold only an index into it plus a short tag. The slot
 * count is a power of two, so a mask replaces the modulo, and put grows the table before it is
 * more than three quarters full.
 */
#include "ui/main/row_id_map.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelmarin {

size_t RowIdMap::hash_of(QStringView id) { return qHash(id, QHashSeed::globalSeed()); }

// Eleven ids fit 16 slots (48 is not below 48); twelve need 32, as 48 is below 52.
void RowIdMap::reserve(size_t n) {
  entries_.reserve(n);
  size_t capacity = 16;
  while (capacity * 3 < n * 4 + 4) capacity *= 2;
  if (capacity > slots_.size()) rehash(capacity);
}

void RowIdMap::clear() {
  entries_.clear();
  std::fill(slots_.begin(), slots_.end(), Slot{});
}

// Needs at least one empty slot, or the search for an absent id would not end; the load limit in
// put guarantees it.
size_t RowIdMap::slot_of(QStringView id, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  const uint32_t tag = tag_of(hash);
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& s = slots_[at];
    if (s.entry < 0) return at;
    if (s.tag != tag) continue;
    const Entry& e = entries_[static_cast<size_t>(s.entry)];
    if (e.hash == hash && QStringView(e.id) == id) return at;
  }
}

int RowIdMap::value(const QString& id, int fallback) const { return value(id, hash_of(id), fallback); }

int RowIdMap::value(QStringView id, size_t hash, int fallback) const {
  if (entries_.empty()) return fallback;
  const Slot& s = slots_[slot_of(id, hash)];
  return s.entry < 0 ? fallback : entries_[static_cast<size_t>(s.entry)].row;
}

// Returns the row held before, or -1 for a new id.
int RowIdMap::put(const QString& id, size_t hash, int row, bool replace) {
  if ((entries_.size() + 1) * 4 > slots_.size() * 3) rehash(slots_.empty() ? 16 : slots_.size() * 2);
  Slot& s = slots_[slot_of(id, hash)];
  if (s.entry >= 0) {
    int& kept = entries_[static_cast<size_t>(s.entry)].row;
    const int before = kept;
    if (replace) kept = row;
    return before;
  }
  s.tag = tag_of(hash);
  s.entry = static_cast<int32_t>(entries_.size());
  entries_.push_back({id, hash, row});
  return -1;
}

void RowIdMap::rehash(size_t capacity) {
  slots_.assign(capacity, Slot{});
  const size_t mask = capacity - 1;
  for (size_t e = 0; e < entries_.size(); ++e) {
    const size_t hash = entries_[e].hash;
    size_t at = hash & mask;
    while (slots_[at].entry >= 0) at = (at + 1) & mask;
    slots_[at] = {tag_of(hash), static_cast<int32_t>(e)};
  }
}

}  // namespace kelmarin
