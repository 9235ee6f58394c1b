/*
 * Parses a compiled table line by line into rows, counting malformed lines instead of failing on
 * them.
 */
#include "rime_table.h"

#include <cmath>

#include "chinese/zh_lattice/text_table_load.h"
#include "engine/engine/tsv_text.h"
#include "text/white_space.h"

namespace tolv::langdata {
ime::Result<RimeTable> parse_rime_table(std::string_view text) {
  RimeTable table;
  for (const std::string_view line : ime::zh_lattice::table_lines(text)) {
    if (line.empty() || line.starts_with('#')) continue;
    const auto fields = ime::engine::tsv_fields(line);
    // Any field count but 3 leaves `weight` empty. The test below then stops at its first
    // condition, before it touches the weight or fields[0]. Blank and comment lines never get
    // here, so they do not count as skipped.
    const auto weight = fields.size() == 3 ? ime::engine::parse_weight(fields[2]) : std::nullopt;
    const auto syllables =
        fields.size() == 3 ? ime::white_space_tokens(fields[1]) : std::vector<std::string_view>();
    if (!weight || !std::isfinite(*weight) || *weight < 0 || fields[0].empty() || syllables.empty()) {
      ++table.skipped;
      continue;
    }
    table.rows.push_back({std::string(fields[0]), {syllables.begin(), syllables.end()}, *weight});
  }
  if (table.rows.empty()) return ime::fail("the table has no row");
  return table;
}

}  // namespace tolv::langdata
