/*
 * Finds a key's name by binary search, which works because each table is sorted by key and lists
 * each key once.
 */
#include "name_tables.h"

#include <algorithm>

namespace protocol_names {

const std::string_view* FindName(std::span<const NameEntry> table, std::int32_t key) {
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const NameEntry& e, std::int32_t k) { return e.key < k; });
  return it != table.end() && it->key == key ? &it->name : nullptr;
}

}  // namespace protocol_names
