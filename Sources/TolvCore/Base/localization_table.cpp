/*
 * Builds a lookup table from tab-separated text and answers queries on it. parse first cuts the
 * input into views and copies just the cells it keeps, so the finished table does not depend on
 * the input buffer. Lookups go through row, and text adds the fallbacks on top of it.
 */
#include "TolvCore/Base/localization_table.h"

#include <algorithm>

namespace tolv::core {
namespace {

// Empty pieces are kept, so an empty cell still holds its column: "a", tab, tab, "b" gives three
// pieces. The pieces point into the given text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string unescapeLineBreaks(std::string_view cell) {
  std::string text;
  text.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    // The bounds test comes before the look ahead, so a backslash at the very end is copied as it
    // is, as is one before any other letter.
    if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 'n') {
      text.push_back('\n');
      ++i;
    } else {
      text.push_back(cell[i]);
    }
  }
  return text;
}

}  // namespace

LocalizationTable LocalizationTable::parse(std::string_view text) {
  LocalizationTable table;
  table.rows_.reserve(600);
  std::vector<std::string_view> header;
  bool haveHeader = false;
  for (const auto line : split(text, '\n')) {
    if (line.empty()) continue;
    const auto cells = split(line, '\t');
    if (!haveHeader) {
      header = cells;
      haveHeader = true;
      continue;
    }
    Row row;
    row.reserve(8);
    // Column 0 holds the key, so the cells start at 1.
    for (std::size_t column = 1; column < header.size() && column < cells.size(); ++column) {
      if (cells[column].empty()) continue;
      row.insert_or_assign(std::string(header[column]), unescapeLineBreaks(cells[column]));
    }
    // split returns at least one piece, so cells[0] exists even on a line without tabs.
    table.rows_.insert_or_assign(std::string(cells[0]), std::move(row));
  }
  return table;
}

const LocalizationTable::Row* LocalizationTable::row(std::string_view key) const {
  const auto it = rows_.find(std::string(key));
  // The pointer refers into the table and must not outlive it.
  return it == rows_.end() ? nullptr : &it->second;
}

std::string LocalizationTable::text(std::string_view key, std::string_view column) const {
  const Row* cells = row(key);
  if (cells == nullptr) return std::string(key);
  if (const auto cell = cells->find(std::string(column)); cell != cells->end() && !cell->second.empty()) {
    return cell->second;
  }
  if (const auto cell = cells->find("zh"); cell != cells->end()) return cell->second;
  return std::string(key);
}

std::vector<std::string> LocalizationTable::keys() const {
  std::vector<std::string> keys;
  keys.reserve(rows_.size());
  for (const auto& [key, row] : rows_) keys.push_back(key);
  // The hash map has no fixed order, so sorting makes the result repeatable.
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace tolv::core
