#include "chinese/zh_lattice/zh_cand.h"

#include <charconv>

#include "text/json/json_dump.h"

namespace ime::zh_lattice {

std::string score_text(double score) {
  // Enough for the integer digits of any finite double, the point and 12
  // decimals.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, score, std::chars_format::fixed, 12);
  return std::string(buffer, result.ptr);
}

void append_zh_cand_fields(std::string& out, const ZhCand& row) {
  out += "\"w\":";
  out += json::dump_str(row.w);
  out += ",\"s\":";
  out += score_text(row.s);
  out += ",\"n\":";
  out += std::to_string(row.n);
  if (row.p) {
    out += ",\"p\":";
    out += json::dump_str(*row.p);
  }
  if (row.t) {
    out += ",\"t\":";
    out += json::dump_str(*row.t);
  }
}

std::string zh_candidates_json(std::span<const ZhCand> rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.push_back('{');
    append_zh_cand_fields(out, rows[i]);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

}  // namespace ime::zh_lattice
