#include "capi/result_json.h"

#include "text/json/json_dump.h"

namespace ime::capi {
namespace {

using json::dump_str;
using zh_lattice::score_text;

void append_word_and_score(std::string& out, const ScoredWord& candidate) {
  out += "{\"w\":";
  out += dump_str(candidate.first);
  out += ",\"s\":";
  out += score_text(candidate.second);
}

std::string prediction_tokens(std::string_view word) {
  std::string tokens;
  std::size_t start = 0;
  while (start < word.size()) {
    std::size_t end = word.find(' ', start);
    if (end == std::string_view::npos) end = word.size();
    if (end > start) {
      if (!tokens.empty()) tokens.push_back('\x1F');
      tokens.append(word.substr(start, end - start));
    }
    start = end + 1;
  }
  return tokens;
}

std::string_view source_name(ZhRowSource source) {
  switch (source) {
    case ZhRowSource::kNative:
      return "native";
    case ZhRowSource::kRaw:
      return "raw";
    case ZhRowSource::kOverlay:
      return "overlay";
  }
  return "raw";
}

}  // namespace

std::string to_json(std::span<const ScoredWord> candidates) {
  std::string out = "[";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_word_and_score(out, candidates[i]);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

std::string predict_json_with_tokens(std::span<const ScoredWord> candidates) {
  std::string out = "[";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_word_and_score(out, candidates[i]);
    out += ",\"t\":";
    out += dump_str(prediction_tokens(candidates[i].first));
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

Result<std::string> zh_analysis_candidates_json_controlled(std::span<const zh_lattice::ZhCand> rows,
                                                           std::span<const ZhRowSource> sources,
                                                           std::size_t native_path_count,
                                                           const ImeQueryToken* token) {
  if (rows.size() != sources.size() || rows.size() != native_path_count) {
    return fail("Chinese analysis candidate source tables differ in length");
  }
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (cancelled(token)) return fail("cancelled");
    if (i > 0) out.push_back(',');
    out.push_back('{');
    zh_lattice::append_zh_cand_fields(out, rows[i]);
    out += ",\"source\":";
    json::append_str(out, source_name(sources[i]));
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

Result<std::string, QueryCancelled> zh_syllables_json_controlled(std::span<const ZhSyllableItem> items,
                                                                 const ImeQueryToken* token) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (cancelled(token)) return QueryCancelled{};
    if (i > 0) out.push_back(',');
    out += "{\"w\":";
    json::append_str(out, items[i].text);
    out += ",\"s\":";
    zh_lattice::append_score(out, items[i].score);
    out += ",\"start\":";
    json::append_uint(out, items[i].start);
    out += ",\"end\":";
    json::append_uint(out, items[i].end);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

}  // namespace ime::capi
