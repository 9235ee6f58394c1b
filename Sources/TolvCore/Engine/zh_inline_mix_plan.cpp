/*
 * Turns the engine's JSON reply into a checked plan and carries that plan out on a candidate list.
 * decodePlan accepts a reply whole or not at all, passing each row through decodeRow. It checks
 * types but not ranges, because the list is not known there; apply handles positions that do not
 * fit.
 */
#include "TolvCore/Engine/zh_inline_mix_plan.h"

#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/json_integer.h"

namespace tolv::core::ZhInlineMix {
namespace {

using Json = nlohmann::json;

// The member `key` of `object`, or null when it is missing.
const Json* member(const Json& object, const char* key) {
  // The pointer refers into `object`, which has to outlive it and stay unchanged; `object` must be
  // a JSON object, as the callers check first.
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// `where` names the row, such as "rows[2]", so a fault reads "rows[2].kind is no known kind" and
// quotes nothing from the reply.
Result<Row, std::string> decodeRow(const Json& value, const std::string& where) {
  if (!value.is_object()) return where + " is not an object";
  const Json* text = member(value, "text");
  if (text == nullptr || !text->is_string()) return where + ".text is missing or not a string";
  const Json* kindCode = member(value, "kind");
  if (kindCode == nullptr || !kindCode->is_string()) return where + ".kind is missing or not a string";
  const auto kind = fromRawValue<Row::Kind>(kindCode->get_ref<const std::string&>());
  if (!kind) return where + ".kind is no known kind";
  const Json* index = member(value, "index");
  const auto position = index != nullptr ? exactInt64(*index) : std::nullopt;
  if (!position) return where + ".index is missing or not a whole number";
  return Row{text->get<std::string>(), *kind, *position};
}

}  // namespace

Result<Plan, std::string> decodePlan(std::string_view json) {
  const Json reply = parseBoundedJson(json);
  if (reply.is_discarded()) return std::string("the reply is not JSON");
  if (!reply.is_object()) return std::string("the reply is not an object");

  const Json* rows = member(reply, "rows");
  if (rows == nullptr || !rows->is_array()) return std::string("rows is missing or not an array");
  const Json* remove = member(reply, "remove");
  if (remove == nullptr || !remove->is_array()) return std::string("remove is missing or not an array");

  Plan plan;
  for (std::size_t index = 0; index < rows->size(); ++index) {
    auto row = decodeRow((*rows)[index], "rows[" + std::to_string(index) + "]");
    if (!row) return row.takeError();
    plan.rows.push_back(std::move(row).value());
  }
  for (std::size_t index = 0; index < remove->size(); ++index) {
    const auto position = exactInt64((*remove)[index]);
    if (!position) return "remove[" + std::to_string(index) + "] is not a whole number";
    plan.remove.push_back(*position);
  }
  return plan;
}

std::vector<Candidate> apply(const Plan& plan, std::vector<Candidate> candidates) {
  // The set folds repeats together, and a negative or too large position simply matches no
  // candidate below.
  const std::set<std::int64_t> removed(plan.remove.begin(), plan.remove.end());
  std::vector<Candidate> result;
  result.reserve(candidates.size() + plan.rows.size());
  for (std::size_t position = 0; position < candidates.size(); ++position) {
    if (!removed.contains(static_cast<std::int64_t>(position))) result.push_back(std::move(candidates[position]));
  }
  // Each insertion shifts what follows, so the order of rows matters. With A B C D, remove [1]
  // leaves A C D; x at 1 gives A x C D, then y at 3 gives A x C y D. An index of 5 would now
  // append, and 6 would be skipped.
  for (const Row& row : plan.rows) {
    if (row.index < 0 || row.index > static_cast<std::int64_t>(result.size())) continue;
    const CandidateOrigin origin = row.kind == Row::Kind::english ? CandidateOrigin::english() : CandidateOrigin::emoji();
    result.insert(result.begin() + row.index,
                  Candidate(row.text, 0, -1, std::nullopt, std::nullopt, origin, std::nullopt, std::nullopt));
  }
  return result;
}

}  // namespace tolv::core::ZhInlineMix
