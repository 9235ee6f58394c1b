/*
 * Writes pages, intervals, statistics and certificate members as JSON by joining strings in a
 * fixed order. Both page writers share one array routine and differ only in the function that
 * writes a candidate, so cancellation and the guarded reservation behave alike in both. Free text
 * goes through the JSON string writer, while member names are literals pasted in unescaped.
 */
#include "certified/zh_prediction/prediction_json.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/json/json_dump.h"

namespace ime::zh_prediction {
namespace {

// The "resource_" prefix matches what `PredictionError::internal` sorts as a resource limit, so
// text and kind agree.
constexpr const char* kAllocationFailed = "resource_allocation_failed";

std::string bound_json(const scaled::Bound& bound) {
  return "{\"mantissa\":" + json::dump_plain(bound.mantissa) +
         ",\"exponent2\":" + std::to_string(bound.exponent2) + "}";
}

std::string joined_tokens(const std::vector<std::string>& tokens) {
  std::string joined;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // The separator goes between tokens only: one token stands alone, and an empty list gives an
    // empty string.
    if (i > 0) joined.push_back('\x1f');
    joined += tokens[i];
  }
  return joined;
}

// "[" items "]" with one item per candidate, checking the token before each
// item and after the last.
template <class WriteItem>
Result<std::string, PredictionError> page_array(const PredictionPage& page, const ImeQueryToken* token,
                                                WriteItem write_item) {
  std::vector<std::string> items;
  try {
    // `reserve` throws `length_error` for a count beyond the vector's maximum and `bad_alloc` when
    // memory runs out; both become the same resource failure. With the space reserved, the loop
    // below never regrows the list.
    items.reserve(page.candidates.size());
  } catch (const std::bad_alloc&) {
    return PredictionError{PredictionError::Kind::kResourceLimit, kAllocationFailed};
  } catch (const std::length_error&) {
    return PredictionError{PredictionError::Kind::kResourceLimit, kAllocationFailed};
  }
  for (const auto& candidate : page.candidates) {
    if (cancelled(token)) return PredictionError{PredictionError::Kind::kCancelled, {}};
    items.push_back(write_item(candidate));
  }
  if (cancelled(token)) return PredictionError{PredictionError::Kind::kCancelled, {}};
  // The array is put together only after the last token check, so a cancelled call returns no
  // partial text.
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += items[i];
  }
  out.push_back(']');
  return out;
}

}  // namespace

std::string json_string(std::string_view text) { return json::dump_str(text); }

std::string interval_json(const scaled::Interval& interval) {
  return "{\"lo\":" + bound_json(interval.lo) + ",\"hi\":" + bound_json(interval.hi) + "}";
}

Result<std::string, PredictionError> page_json(const PredictionPage& page, const ImeQueryToken* token) {
  return page_array(page, token, [](const PredictionCandidate& candidate) {
    // Tokens are joined first and escaped as one string, so "t" is a single JSON string and not an
    // array.
    return "{\"w\":" + json_string(candidate.word) + ",\"s\":" + json::dump_plain(candidate.score) +
           ",\"t\":" + json_string(joined_tokens(candidate.tokens)) + "}";
  });
}

Result<std::string, PredictionError> metadata_json(const PredictionPage& page, const ImeQueryToken* token) {
  return page_array(page, token, [](const PredictionCandidate& candidate) {
    return "{\"w\":" + json_string(candidate.word) +
           ",\"probability\":" + interval_json(candidate.probability) +
           ",\"utility\":" + interval_json(candidate.utility) +
           ",\"marginal_gain\":" + interval_json(candidate.marginal_gain) + "}";
  });
}

std::string exact_stats_json(const numeric::ExactStats& stats) {
  // Each member brings its own leading comma, which is why the first counter is written by hand.
  // Names are not escaped, so they must be plain literals.
  const auto member = [](const char* name, std::uint64_t value) {
    return std::string(",\"") + name + "\":" + std::to_string(value);
  };
  std::string out = "{\"arithmetic_ops\":" + std::to_string(stats.arithmetic_ops);
  out += member("gcd_ops", stats.gcd_ops);
  out += member("comparisons", stats.comparisons);
  out += member("max_bits", stats.max_bits);
  out += ",\"max_bits_limit\":";
  // An absent limit is written as null and stays distinct from a limit of 0.
  out += stats.max_bits_limit ? std::to_string(*stats.max_bits_limit) : "null";
  out += member("root_replays", stats.root_replays);
  out += member("prefix_cache_hits", stats.prefix_cache_hits);
  out += member("prefix_cache_entries", stats.prefix_cache_entries);
  out += member("q_cache_hits", stats.q_cache_hits);
  out += member("q_cache_entries", stats.q_cache_entries);
  out += member("refinements", stats.refinements);
  out += ",\"elapsed_nanoseconds\":" + decimal_text(stats.elapsed_nanoseconds) + "}";
  return out;
}

std::string certificate_numeric_json(std::optional<std::string_view> exact_proof_json) {
  std::string out = "\"proof_kind\":" + json_string(exact_proof_json ? "rational" : "interval");
  out += ",\"exact_proof\":";
  // The proof is pasted in as it stands, so it must already be a complete JSON value; an empty but
  // present text would still be labelled "rational" and leave the member without a value.
  out += exact_proof_json ? std::string(*exact_proof_json) : "null";
  return out;
}

}  // namespace ime::zh_prediction
