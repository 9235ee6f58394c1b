#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace ime::zh_lattice {

// What loading one of the Chinese text tables did, for the caller to report:
// the loaders keep the current table when a file cannot be read, so a bad
// file never stops an engine from opening, but it must not pass unnoticed.
struct TextTableLoad {
  bool read = false;         // the file was read as UTF-8 and its lines parsed
  std::size_t accepted = 0;  // lines taken into the table
  std::size_t skipped = 0;   // lines left out as malformed
  std::string problem;       // empty when the file was read and had a valid line
};

// The lines of a table file: split at line feeds, a carriage return before a
// line feed dropped, an empty piece after a final line feed no line.
std::vector<std::string_view> table_lines(std::string_view text);

// Reads a whole table file as UTF-8 text; the error is the problem to report.
Result<std::string> read_table_text(const std::filesystem::path& path);

// Fills in the counts and, when nothing was accepted, the problem.
TextTableLoad counted_load(const std::filesystem::path& path, std::size_t accepted, std::size_t skipped);

}  // namespace ime::zh_lattice
