/*
 * Writes candidate rows as compact JSON and scores as fixed-point text. Score output all passes
 * through `write_score`, so `score_text`, `append_score` and the value from `score_as_written`
 * agree to the last digit.
 */
#include "chinese/zh_lattice/zh_cand.h"

#include <array>
#include <charconv>

#include "text/json/json_dump.h"

namespace ime::zh_lattice {

namespace {

// Enough for the integer digits of any finite double, the point and 12
// decimals.
using ScoreBuffer = std::array<char, 400>;

// The longest finite result takes 323 characters: a sign, 309 digits, the point and 12 decimals.
// The returned view points into `buffer`, so it holds only while the caller keeps that buffer
// unchanged.
std::string_view write_score(ScoreBuffer& buffer, double score) {
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), score, std::chars_format::fixed, 12);
  return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

}  // namespace

std::string score_text(double score) {
  ScoreBuffer buffer;
  return std::string(write_score(buffer, score));
}

void append_score(std::string& out, double score) {
  ScoreBuffer buffer;
  out += write_score(buffer, score);
}

// Goes through the text to get the value its reader sees: 1e-13 is written as 0.000000000000 and
// comes back as 0.
double score_as_written(double score) {
  ScoreBuffer buffer;
  const std::string_view text = write_score(buffer, score);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void append_zh_cand_fields(std::string& out, const ZhCand& row) {
  out += "\"w\":";
  json::append_str(out, row.w);
  out += ",\"s\":";
  append_score(out, row.s);
  out += ",\"n\":";
  json::append_uint(out, row.n);
  if (row.p) {
    out += ",\"p\":";
    json::append_str(out, *row.p);
  }
  if (row.t) {
    out += ",\"t\":";
    json::append_str(out, *row.t);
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
