#include "TolvCore/Engine/chinese_page_assembly.h"

#include <cmath>
#include <utility>
#include <vector>

#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Engine/chinese_query_json.h"
#include "TolvCore/Engine/engine_json.h"
#include "TolvCore/Engine/engine_string.h"

namespace tolv::core::ChinesePageAssembly {
namespace {

constexpr ChineseQueryFailure kInvalid = ChineseQueryFailure::invalidNativeResult;

// Prediction statuses of the engine.
constexpr std::uint32_t kComputed = 0;
constexpr std::uint32_t kCancelled = 1;
constexpr std::uint32_t kFailed = 2;

bool isFlag(std::uint32_t value) { return value == 0 || value == 1; }

// The syllables must be no more than asked for, each a shown text with a
// finite score over a non-empty stretch of the keys.
Result<void, ChineseQueryFailure> checkSyllables(const std::vector<ChineseSyllable>& syllables,
                                                 const ChineseAnalysisDemand& demand) {
  if (syllables.size() > demand.syllableTopK) return kInvalid;
  const auto keyBytes = static_cast<std::int64_t>(demand.keys.size());
  for (const ChineseSyllable& syllable : syllables) {
    if (syllable.text.empty() || !std::isfinite(syllable.score)) return kInvalid;
    if (!(0 <= syllable.start && syllable.start < syllable.end && syllable.end <= keyBytes)) return kInvalid;
  }
  return {};
}

}  // namespace

Result<void, ChineseQueryFailure> checkModel(const std::optional<ChineseModelIdentity>& expected,
                                             const ChineseModelIdentity& actual) {
  if (expected && *expected != actual) return ChineseQueryFailure::staleModel;
  return {};
}

Result<ChineseQueryPage, ChineseQueryError> analysisPage(const ImeOwnerPageView& read, NativeChoicePage nativePage,
                                                         const ChineseAnalysisDemand& demand,
                                                         const ChineseModelIdentity& model,
                                                         const std::optional<QUuid>& inputGeneration,
                                                         const EngineQueryToken& token) {
  TOLV_TRY(token.checkCancellation());
  if (!isFlag(read.has_more) || read.candidates == nullptr || read.syllables == nullptr ||
      read.composition == nullptr || *read.candidates == '\0') {
    return kInvalid;
  }
  const std::string_view compositionJson(read.composition);
  if (!isValidUtf8(compositionJson)) return kInvalid;
  TOLV_TRY_ASSIGN(composition, EngineJson::parseComposition(compositionJson, demand.keys));

  TOLV_TRY_ASSIGN(candidates, EngineJson::parseChineseCandidates(read.candidates));
  if (read.candidate_count != candidates.size()) return kInvalid;
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    candidates[index].nativeChoiceRow = NativeChoiceRow{nativePage, static_cast<std::int64_t>(index)};
  }

  TOLV_TRY_ASSIGN(syllables, ChineseQueryJson::parseSyllables(read.syllables));
  TOLV_TRY(checkSyllables(syllables, demand));

  ChineseQueryPage page(std::move(candidates), std::move(syllables), {}, std::move(composition),
                        read.has_more == 1, model);
  page.nativePage = std::move(nativePage);
  page.inputGeneration = inputGeneration;
  TOLV_TRY(page.validate(demand.desiredCount, false, false));
  TOLV_TRY(token.checkCancellation());
  return page;
}

Result<ChineseQueryPage, ChineseQueryError> predictionPage(ImeZhPrediction answer, std::int64_t desiredCount,
                                                           bool traditional, const ChineseModelIdentity& model,
                                                           const EngineQueryToken& token) {
  const EngineString candidatesJson(answer.prediction_json);
  const EngineString metadataJson(answer.prediction_metadata_json);
  TOLV_TRY(token.checkCancellation());
  if (answer.status == kCancelled) return QueryCancellation{};
  if (answer.status == kFailed) {
    // The engine says why on this thread; the one who asked should read it.
    const char* message = ime_last_error();
    return ChineseQueryError(kInvalid, message != nullptr ? message : "");
  }
  if (answer.status != kComputed) return kInvalid;
  if (!isFlag(answer.has_more) || !candidatesJson || !metadataJson || *candidatesJson == '\0') return kInvalid;

  TOLV_TRY_ASSIGN(candidates, EngineJson::parseCandidates(std::string_view(candidatesJson.get())));
  TOLV_TRY_ASSIGN(metadata, ChineseQueryJson::parsePredictionMetadata(metadataJson.get()));

  ChineseQueryPage page(std::move(candidates), {}, std::move(metadata), std::nullopt, answer.has_more == 1, model);
  TOLV_TRY(page.validate(desiredCount, true, traditional));
  TOLV_TRY(token.checkCancellation());
  return page;
}

Result<void, ChineseQueryError> checkReceivedAnalysis(const ChineseQueryPage& page, std::string_view keys,
                                                      std::int64_t desiredCount, const EngineQueryToken& token) {
  TOLV_TRY(token.checkCancellation());
  TOLV_TRY(page.validate(desiredCount, false, false));
  if (page.composition) TOLV_TRY(page.composition->validate(keys));
  return {};
}

}  // namespace tolv::core::ChinesePageAssembly
