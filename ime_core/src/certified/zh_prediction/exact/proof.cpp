/*
 * Serialises the evidence of a choice to JSON by plain string concatenation with a fixed key
 * order: ranks write themselves, texts and names pass through `json_string`, and a proof nests the
 * objects of its comparisons.
 */
#include "certified/zh_prediction/exact/proof.h"

#include <cstddef>
#include <string_view>

#include "certified/zh_prediction/prediction_json.h"

namespace ime::zh_prediction::exact {
namespace {

std::string_view order_name(std::strong_ordering order) {
  if (order == std::strong_ordering::less) return "less";
  if (order == std::strong_ordering::greater) return "greater";
  return "equal";
}

}  // namespace

std::string Comparison::json() const {
  std::string out = "{\"left\":" + json_string(left) + ",\"right\":" + json_string(right);
  out += ",\"left_rank\":" + left_rank.json() + ",\"right_rank\":" + right_rank.json();
  out += ",\"order\":" + json_string(order_name(order));
  out += ",\"deciding_key\":" + json_string(deciding_key_name(deciding_key)) + "}";
  return out;
}

std::string Proof::json() const {
  std::string out = "{\"rank\":" + rank.json() + ",\"comparisons\":[";
  for (std::size_t i = 0; i < comparisons.size(); ++i) {
    // The comma goes before every element but the first, so no comparisons give `[]` and two give
    // `[a,b]`.
    if (i > 0) out += ',';
    out += comparisons[i].json();
  }
  out += "]}";
  return out;
}

}  // namespace ime::zh_prediction::exact
