#include "rime_table.h"

#include <cmath>

#include "engine/tsv_text.h"
#include "zh_lattice/text_table_load.h"

namespace tolv::langdata {
namespace {

std::vector<std::string> syllables_of(std::string_view reading) {
  std::vector<std::string> syllables;
  std::size_t start = 0;
  while (start < reading.size()) {
    const std::size_t space = std::min(reading.find(' ', start), reading.size());
    if (space > start) syllables.emplace_back(reading.substr(start, space - start));
    start = space + 1;
  }
  return syllables;
}

}  // namespace

ime::Result<RimeTable> parse_rime_table(std::string_view text) {
  RimeTable table;
  for (const std::string_view line : ime::zh_lattice::table_lines(text)) {
    if (line.empty() || line.starts_with('#')) continue;
    const auto fields = ime::engine::tsv_fields(line);
    const auto weight = fields.size() == 3 ? ime::engine::parse_weight(fields[2]) : std::nullopt;
    auto syllables = fields.size() == 3 ? syllables_of(fields[1]) : std::vector<std::string>();
    if (!weight || !std::isfinite(*weight) || *weight < 0 || fields[0].empty() || syllables.empty()) {
      ++table.skipped;
      continue;
    }
    table.rows.push_back({std::string(fields[0]), std::move(syllables), *weight});
  }
  if (table.rows.empty()) return ime::fail("the table has no row");
  return table;
}

}  // namespace tolv::langdata
