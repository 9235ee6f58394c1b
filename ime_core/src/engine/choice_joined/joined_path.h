#pragma once

#include <span>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/choice_joined/joined_input.h"
#include "engine/engine/engine.h"
#include "learning/choice_receipt/choice_query.h"
#include "learning/choice_receipt/native_choice_path.h"

namespace ime::choice_joined {

// One replayed receipt over the request's keys that joins the words of
// selections made segment by segment, each under its own shorter query:
// every selected word laid again on the final graph, bound to the pieces it
// was typed with, and of the joinings that pass the replay the best by rank
// score (then the smaller semantic identity). Fails with a message,
// "cancelled" once the token is set.
Result<choice_receipt::NativeChoicePath> zh_choice_joined_path(const engine::Engine& engine,
                                                               const choice_receipt::ChoiceQuery& request,
                                                               std::span<const Selection> selections,
                                                               const JoinedInput& input,
                                                               const ImeQueryToken* token);

}  // namespace ime::choice_joined
