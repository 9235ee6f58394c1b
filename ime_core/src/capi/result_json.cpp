#include "capi/result_json.h"

#include <charconv>

#include "text/json/json_dump.h"

namespace ime::capi {
namespace {

using json::dump_str;

void append_u64(std::string& out, std::uint64_t value) { out += std::to_string(value); }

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

std::string_view span_kind_name(zh_composition::SpanKind kind) {
  switch (kind) {
    case zh_composition::SpanKind::kSyllable:
      return "syllable";
    case zh_composition::SpanKind::kOpen:
      return "open";
    case zh_composition::SpanKind::kAbbreviated:
      return "abbreviated";
    case zh_composition::SpanKind::kCorrected:
      return "corrected";
    case zh_composition::SpanKind::kRaw:
      return "raw";
    case zh_composition::SpanKind::kSeparator:
      return "separator";
  }
  return "raw";
}

}  // namespace

std::string score_text(double score) {
  // Enough for the integer digits of any finite double, the point and 12
  // decimals.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, score, std::chars_format::fixed, 12);
  return std::string(buffer, result.ptr);
}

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

void append_zh_candidate_fields(std::string& out, const ZhCandidateRow& row) {
  out += "\"w\":";
  out += dump_str(row.word);
  out += ",\"s\":";
  out += score_text(row.score);
  out += ",\"n\":";
  append_u64(out, row.consumed);
  if (row.pinyin) {
    out += ",\"p\":";
    out += dump_str(*row.pinyin);
  }
  if (row.tokens) {
    out += ",\"t\":";
    out += dump_str(*row.tokens);
  }
}

std::string zh_candidates_json(std::span<const ZhCandidateRow> rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.push_back('{');
    append_zh_candidate_fields(out, rows[i]);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

Result<std::string> zh_analysis_candidates_json_controlled(std::span<const ZhCandidateRow> rows,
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
    append_zh_candidate_fields(out, rows[i]);
    out += ",\"source\":";
    out += dump_str(source_name(sources[i]));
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
    out += dump_str(items[i].text);
    out += ",\"s\":";
    out += score_text(items[i].score);
    out += ",\"start\":";
    append_u64(out, items[i].start);
    out += ",\"end\":";
    append_u64(out, items[i].end);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

Result<std::string, QueryCancelled> zh_composition_json_controlled(
    const zh_composition::ZhComposition& composition, const ImeQueryToken* token) {
  std::string out = "{\"keys\":";
  out += dump_str(composition.keys);
  out += ",\"spans\":[";
  for (std::size_t i = 0; i < composition.spans.size(); ++i) {
    if (cancelled(token)) return QueryCancelled{};
    const zh_composition::ZhCompositionSpan& span = composition.spans[i];
    if (i > 0) out.push_back(',');
    out += "{\"start\":";
    append_u64(out, span.start);
    out += ",\"end\":";
    append_u64(out, span.end);
    out += ",\"kind\":";
    out += dump_str(span_kind_name(span.kind));
    out += ",\"text\":";
    out += dump_str(span.text);
    out.push_back('}');
  }
  if (cancelled(token)) return QueryCancelled{};
  out += "]}";
  return out;
}

}  // namespace ime::capi
