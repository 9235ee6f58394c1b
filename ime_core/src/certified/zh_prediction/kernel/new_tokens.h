#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/kernel/kernel_source.h"
#include "certified/zh_prediction/kernel/kernel_stats.h"

namespace ime::zh_prediction::kernel {

inline constexpr const char* kTokenizerMismatch = "training_tokenizer_surface_contract_mismatch";
inline constexpr const char* kNewTokenMismatch = "new_token_span_contract_mismatch";

// The tokens the training tokenizer gives a predicted word after the host:
// the host's Chinese run and the word are tokenized together, and every
// token's part after the run is kept, so a token that straddles the end of
// the run contributes only its part inside the word. The parts spell the
// word. Adds its time to `new_tokens_ns`, also when it fails.
Result<std::vector<std::string>> new_tokens(KernelSource& source, const Host& host, std::string_view word,
                                            KernelStats& stats, const ImeQueryToken* token);

}  // namespace ime::zh_prediction::kernel
