/*
 * Creates, cancels and frees one native query token, with a flag beside it under a mutex so that
 * repeated cancels reach the engine just once.
 */
#include "TolvCore/Engine/engine_query_token.h"

namespace tolv::core {

EngineQueryToken::EngineQueryToken() : handle_(ime_query_token_new()) {}

EngineQueryToken::~EngineQueryToken() { ime_query_token_free(handle_); }

bool EngineQueryToken::isCancelled() const {
  const std::lock_guard guard(lock_);
  return cancelled_;
}

void EngineQueryToken::cancel() {
  const std::lock_guard guard(lock_);
  if (cancelled_) return;
  cancelled_ = true;
  ime_query_token_cancel(handle_);
}

Result<void, QueryCancellation> EngineQueryToken::checkCancellation() const {
  if (isCancelled()) return QueryCancellation{};
  return {};
}

}  // namespace tolv::core
