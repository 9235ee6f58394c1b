#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QUuid>
#include <ime_core.h>

#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/chinese_model_identity.h"
#include "TolvCore/Engine/chinese_query_error.h"
#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Engine/chinese_query_page.h"
#include "TolvCore/Engine/engine_query_token.h"
#include "TolvCore/Engine/native_choice_page.h"

namespace tolv::core {

// What an analysis asked the engine for.
struct ChineseAnalysisDemand {
  std::string keys;
  std::int64_t desiredCount = 0;
  std::uint32_t syllableTopK = 0;
};

// How a producer of Chinese pages turns what the engine's owner query
// answered into a checked page. The producer opens the owner query, asks it,
// and hands the answer over here; nothing leaves unchecked. Every function
// may run on any thread.
namespace ChinesePageAssembly {

// staleModel when the caller expects another model than the one the owner
// query reads; no expectation checks nothing. Run before the engine computes.
Result<void, ChineseQueryFailure> checkModel(const std::optional<ChineseModelIdentity>& expected,
                                             const ChineseModelIdentity& actual);

// The page of an analysis whose native page `nativePage` was read into
// `read` (texts borrowed from that page). Fails with the cancellation when
// `token` was cancelled before or during the assembly, invalidNativeResult
// when the reply breaks the contract, or the readers' own errors.
Result<ChineseQueryPage, ChineseQueryError> analysisPage(const ImeOwnerPageView& read, NativeChoicePage nativePage,
                                                         const ChineseAnalysisDemand& demand,
                                                         const ChineseModelIdentity& model,
                                                         const std::optional<QUuid>& inputGeneration,
                                                         const EngineQueryToken& token);

// The page of a prediction. Takes over the answer's texts and releases them
// on every path.
Result<ChineseQueryPage, ChineseQueryError> predictionPage(ImeZhPrediction answer, std::int64_t desiredCount,
                                                           bool traditional, const ChineseModelIdentity& model,
                                                           const EngineQueryToken& token);

// The receiving side's check of an analysis page before it is used: the
// token again, the page against the count that was asked for, and its
// composition against the keys that were asked about.
Result<void, ChineseQueryError> checkReceivedAnalysis(const ChineseQueryPage& page, std::string_view keys,
                                                      std::int64_t desiredCount, const EngineQueryToken& token);

}  // namespace ChinesePageAssembly

}  // namespace tolv::core
