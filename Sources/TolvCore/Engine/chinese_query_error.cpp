/*
 * Folds the ways a Chinese query can fail into one reason, and that reason into one line of text.
 */
#include "TolvCore/Engine/chinese_query_error.h"

namespace tolv::core {

// Each alternative the composition error can hold must convert to Reason; the visit moves
// whichever is there into the wider variant.
ChineseQueryError::ChineseQueryError(EngineJson::CompositionError error)
    : reason_(std::visit([](auto&& inner) -> Reason { return std::move(inner); }, std::move(error))) {}

std::optional<ChineseQueryFailure> ChineseQueryError::failure() const {
  if (const auto* failure = std::get_if<ChineseQueryFailure>(&reason_)) return *failure;
  return std::nullopt;
}

std::string ChineseQueryError::description() const {
  struct Describe {
    std::string operator()(ChineseQueryFailure failure) const { return std::string(rawValue(failure)); }
    std::string operator()(QueryCancellation) const { return "查询已取消"; }
    std::string operator()(const NativeEngineOwner::Failure& failure) const { return failure.detail; }
    std::string operator()(const EngineJson::ParseError& error) const { return error.description(); }
    std::string operator()(const ChineseQueryJson::DecodeError& error) const { return error.description(); }
  };
  // staleModel with the engine message "x" reads "staleModel: x"; without a message no colon is
  // added.
  auto text = std::visit(Describe{}, reason_);
  if (!engineMessage_.empty()) text += ": " + engineMessage_;
  return text;
}

}  // namespace tolv::core
