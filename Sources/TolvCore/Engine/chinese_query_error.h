#pragma once

#include <optional>
#include <string>
#include <variant>

#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Engine/chinese_query_json.h"
#include "TolvCore/Engine/engine_json.h"
#include "TolvCore/Engine/engine_query_token.h"
#include "TolvCore/Engine/native_engine_owner.h"

namespace tolv::core {

// Everything a Chinese query can end with instead of a page: a typed failure
// the input session acts on, the cancellation it drops silently, a refusal
// of the engine's owner, or a reply of the engine that could not be read;
// the last two pass up as they are.
class ChineseQueryError {
 public:
  using Reason = std::variant<ChineseQueryFailure, QueryCancellation, NativeEngineOwner::Failure,
                              EngineJson::ParseError, ChineseQueryJson::DecodeError>;

  ChineseQueryError(ChineseQueryFailure failure) : reason_(failure) {}
  // A typed failure with the engine's own words for it.
  ChineseQueryError(ChineseQueryFailure failure, std::string engineMessage)
      : reason_(failure), engineMessage_(std::move(engineMessage)) {}
  ChineseQueryError(QueryCancellation cancellation) : reason_(cancellation) {}
  ChineseQueryError(NativeEngineOwner::Failure failure) : reason_(std::move(failure)) {}
  ChineseQueryError(EngineJson::ParseError error) : reason_(std::move(error)) {}
  ChineseQueryError(ChineseQueryJson::DecodeError error) : reason_(std::move(error)) {}
  // A composition fails in its reading or in its check against the keys.
  ChineseQueryError(EngineJson::CompositionError error);

  const Reason& reason() const { return reason_; }
  // The typed failure, when that is what it is.
  std::optional<ChineseQueryFailure> failure() const;
  bool isCancellation() const { return std::holds_alternative<QueryCancellation>(reason_); }
  // A failure reads as its case name, followed by the engine's message when
  // it gave one; a cancellation as "查询已取消", an owner failure as its
  // detail.
  std::string description() const;

  friend bool operator==(const ChineseQueryError&, const ChineseQueryError&) = default;

 private:
  Reason reason_;
  std::string engineMessage_;
};

}  // namespace tolv::core
