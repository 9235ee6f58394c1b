#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// One row of an ibus-table input table: the keys typed and the text they give.
struct TableRow {
  std::string keys;
  std::string text;
  std::int64_t frequency;
};

// The rows of the table's "phrases" relation in row order, opened read-only.
ime::Result<std::vector<TableRow>> read_ibus_table(const std::filesystem::path& database);

}  // namespace tolv::langdata
