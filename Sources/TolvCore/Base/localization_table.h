#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolv::core {

// The localisation table: one row per text key, one cell per column name.
// The text form is tab-separated UTF-8: a header line ("key" and the column
// names), then one line per key; a "\n" written as backslash and n in a cell
// stands for a line break. Described in localization_table.md.
class LocalizationTable {
 public:
  using Row = std::unordered_map<std::string, std::string>;

  // Never fails: blank lines are skipped, empty or missing cells leave their
  // column out of the row, a repeated key replaces the earlier row, cells
  // beyond the header are ignored.
  static LocalizationTable parse(std::string_view text);

  // The row of `key`, or null.
  const Row* row(std::string_view key) const;
  // The text of `key` in `column`; a missing or empty cell falls back to the
  // "zh" cell, and a key without a row or without a "zh" cell to the key itself.
  std::string text(std::string_view key, std::string_view column) const;
  // Every key, ascending by bytes.
  std::vector<std::string> keys() const;
  std::size_t size() const { return rows_.size(); }

 private:
  std::unordered_map<std::string, Row> rows_;
};

}  // namespace tolv::core
