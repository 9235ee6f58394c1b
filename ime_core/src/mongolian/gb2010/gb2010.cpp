/*
 * Keeps one process-wide table behind a reader-writer lock, so conversions can run side by side
 * while a load replaces the table as a whole.
 */
#include "mongolian/gb2010/gb2010.h"

#include <mutex>
#include <optional>
#include <shared_mutex>

#include "mongolian/gb2010/gb2010_table.h"

namespace ime::gb2010 {
namespace {

std::shared_mutex table_lock;
std::optional<Gb2010Table> TABLE;

}  // namespace

bool load_from_str(std::string_view text) {
  std::optional<Gb2010Table> table = Gb2010Table::parse(text);
  // Read before the swap, because afterwards `table` holds the previous table, or nothing on the
  // first load.
  const bool has_rules = table->has_rules();
  {
    std::unique_lock lock(table_lock);
    TABLE.swap(table);
  }
  // The replaced table is freed here, outside the lock.
  return has_rules;
}

bool is_loaded() {
  std::shared_lock lock(table_lock);
  return TABLE.has_value();
}

std::string to_gb2010(std::string_view text) {
  std::shared_lock lock(table_lock);
  return TABLE ? TABLE->convert(text) : std::string(text);
}

std::string to_android(std::string_view text) {
  std::shared_lock lock(table_lock);
  return TABLE ? TABLE->convert_android(text) : Gb2010Table().convert_android(text);
}

}  // namespace ime::gb2010
