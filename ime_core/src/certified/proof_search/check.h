#pragma once

#include "base/query_token.h"
#include "base/result.h"

namespace ime::proof_search {

inline constexpr const char* kCancelled = "cancelled";

// The cancellation point of the certified code: "cancelled" once the query's
// token is set, success without a token. Never blocks.
inline Status check(const ImeQueryToken* token) {
  if (cancelled(token)) return fail(kCancelled);
  return {};
}

}  // namespace ime::proof_search
