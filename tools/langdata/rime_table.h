#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolv::langdata {

// One row of a compiled input-schema table: a text, its reading as syllable
// spellings and the weight the schema gives that reading of the text.
struct RimeRow {
  std::string text;
  std::vector<std::string> syllables;
  double weight;  // finite, at least 0; large weights are written in exponent form
};

struct RimeTable {
  std::vector<RimeRow> rows;
  std::size_t skipped = 0;  // lines that are neither rows nor comments
};

// Reads the text of a compiled table ("*.table.txt"): "#" comment lines and
// rows "text<TAB>syllables separated by spaces<TAB>weight", the weight a
// decimal number ("1.49585e+06" included). A table without a row is refused.
ime::Result<RimeTable> parse_rime_table(std::string_view text);

}  // namespace tolv::langdata
