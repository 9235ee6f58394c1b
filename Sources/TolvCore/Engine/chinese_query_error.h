#pragma once

#include <optional>
#include <string>
#include <variant>

#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Engine/chinese_query_json.h"
#include "TolvCore/Engine/engine_json.h"
#include "TolvCore/Engine/engine_query_token.h"

namespace tolv::core {

// Everything a Chinese query can end with instead of a page: a typed failure
// the input session acts on, the cancellation it drops silently, or a reply
// of the engine that could not be read, which passes up as it is.
class ChineseQueryError {
 public:
  using Reason = std::variant<ChineseQueryFailure, QueryCancellation, EngineJson::ParseError,
                              ChineseQueryJson::DecodeError>;

  ChineseQueryError(ChineseQueryFailure failure) : reason_(failure) {}
  ChineseQueryError(QueryCancellation cancellation) : reason_(cancellation) {}
  ChineseQueryError(EngineJson::ParseError error) : reason_(std::move(error)) {}
  ChineseQueryError(ChineseQueryJson::DecodeError error) : reason_(std::move(error)) {}
  // A composition fails in its reading or in its check against the keys.
  ChineseQueryError(EngineJson::CompositionError error);

  const Reason& reason() const { return reason_; }
  // The typed failure, when that is what it is.
  std::optional<ChineseQueryFailure> failure() const;
  bool isCancellation() const { return std::holds_alternative<QueryCancellation>(reason_); }
  // A failure reads as its case name, a cancellation as "查询已取消".
  std::string description() const;

  friend bool operator==(const ChineseQueryError&, const ChineseQueryError&) = default;

 private:
  Reason reason_;
};

}  // namespace tolv::core
