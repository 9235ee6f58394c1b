/*
 * Turns engine answers into ChineseQueryPage values and refuses those that break a rule. An
 * analysis is read field by field from borrowed C arrays, through helpers that copy each text and
 * check numbers before converting them; a prediction is parsed from two JSON texts that are owned
 * here. Both paths end in the page's own validate and ask the token first and last, so a
 * cancellation seen at either point wins over a finished page.
 */
#include "TolvCore/Engine/chinese_page_assembly.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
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

// A borrowed text of the page: present, and UTF-8 as its JSON would be.
Result<std::string, ChineseQueryFailure> pageText(const char* text) {
  // Tested first because a string_view cannot be built from null. The returned string is a copy,
  // so the result does not depend on how long the engine's page lives.
  if (text == nullptr) return kInvalid;
  const std::string_view view(text);
  if (!isValidUtf8(view)) return kInvalid;
  return std::string(view);
}
Result<std::optional<std::string>, ChineseQueryFailure> optionalPageText(const char* text) {
  // Null means absent and succeeds with an empty optional, while an empty text stays present as an
  // empty string. Broken UTF-8 in a present text still fails.
  if (text == nullptr) return std::optional<std::string>();
  TOLV_TRY_ASSIGN(present, pageText(text));
  return std::optional<std::string>(std::move(present));
}

Result<std::int64_t, ChineseQueryFailure> offset(std::uint64_t value) {
  // A value above 2^63 - 1 has no signed counterpart and would turn negative in the cast.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return kInvalid;
  return static_cast<std::int64_t>(value);
}

// The page's rows, read from its fields as its candidates JSON would be read.
Result<std::vector<Candidate>, ChineseQueryFailure> pageCandidates(const ImeOwnerPageView& read) {
  // A null array is accepted only with a zero count, in which case the loop never touches it.
  if (read.candidate_count > 0 && read.rows == nullptr) return kInvalid;
  std::vector<Candidate> candidates;
  candidates.reserve(read.candidate_count);
  for (std::uint64_t index = 0; index < read.candidate_count; ++index) {
    const ImeOwnerPageRow& row = read.rows[index];
    // The number is tested before the cast, so a value such as 3 leaves `source` empty and the
    // page is refused instead of carrying an unnamed enumerator.
    const auto source = row.source < 3 ? std::optional(static_cast<ChineseRowSource>(row.source)) : std::nullopt;
    if (!source || !std::isfinite(row.score)) return kInvalid;
    TOLV_TRY_ASSIGN(word, pageText(row.text));
    TOLV_TRY_ASSIGN(reading, optionalPageText(row.reading));
    TOLV_TRY_ASSIGN(tokens, optionalPageText(row.tokens));
    TOLV_TRY_ASSIGN(consumed, offset(row.consumed));
    candidates.emplace_back(std::move(word), row.score, consumed, std::move(reading),
                            tokens ? std::optional(splitEngineTokens(*tokens)) : std::nullopt,
                            CandidateOrigin::engine(), std::nullopt, source);
  }
  return candidates;
}

// Reads texts and converts offsets only. Scores, ranges and the number of syllables are judged
// afterwards by checkSyllables, which knows what was asked for.
Result<std::vector<ChineseSyllable>, ChineseQueryFailure> pageSyllables(const ImeOwnerPageView& read) {
  if (read.syllable_count > 0 && read.syllable_row == nullptr) return kInvalid;
  std::vector<ChineseSyllable> syllables;
  syllables.reserve(read.syllable_count);
  for (std::uint64_t index = 0; index < read.syllable_count; ++index) {
    const ImeOwnerPageSyllable& syllable = read.syllable_row[index];
    TOLV_TRY_ASSIGN(text, pageText(syllable.text));
    TOLV_TRY_ASSIGN(start, offset(syllable.start));
    TOLV_TRY_ASSIGN(end, offset(syllable.end));
    syllables.push_back({std::move(text), syllable.score, start, end});
  }
  return syllables;
}

Result<ChineseComposition, ChineseQueryError> pageComposition(const ImeOwnerPageView& read,
                                                              std::string_view keys) {
  using Kind = ChineseComposition::Span::Kind;
  if (read.span_count > 0 && read.spans == nullptr) return kInvalid;
  TOLV_TRY_ASSIGN(compositionKeys, pageText(read.composition_keys));
  ChineseComposition composition{std::move(compositionKeys), {}};
  composition.spans.reserve(read.span_count);
  for (std::uint64_t index = 0; index < read.span_count; ++index) {
    const ImeOwnerPageSpan& span = read.spans[index];
    // Kinds are taken over by number, so the engine's numbering must follow the declaration order
    // of Kind, from syllable as 0 to separator as 5. Reordering that enum would silently change
    // how spans are read.
    if (span.kind > static_cast<std::uint32_t>(Kind::separator)) return kInvalid;
    TOLV_TRY_ASSIGN(text, pageText(span.text));
    TOLV_TRY_ASSIGN(start, offset(span.start));
    TOLV_TRY_ASSIGN(end, offset(span.end));
    composition.spans.push_back({start, end, static_cast<Kind>(span.kind), std::move(text)});
  }
  // The keys named in the page are compared with the requested ones here, along with the bounds
  // and text of each span.
  TOLV_TRY(composition.validate(keys));
  return composition;
}

// The syllables must be no more than asked for, each a shown text with a
// finite score over a non-empty stretch of the keys.
Result<void, ChineseQueryFailure> checkSyllables(const std::vector<ChineseSyllable>& syllables,
                                                 const ChineseAnalysisDemand& demand) {
  if (syllables.size() > demand.syllableTopK) return kInvalid;
  const auto keyBytes = static_cast<std::int64_t>(demand.keys.size());
  for (const ChineseSyllable& syllable : syllables) {
    if (syllable.text.empty() || !std::isfinite(syllable.score)) return kInvalid;
    // With the five-byte keys "nihao", 2 to 5 passes, 2 to 2 is empty and 2 to 6 runs past the
    // end. Unlike spans, syllables may overlap or leave gaps.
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
  if (!isFlag(read.has_more)) return kInvalid;
  TOLV_TRY_ASSIGN(composition, pageComposition(read, demand.keys));
  TOLV_TRY_ASSIGN(candidates, pageCandidates(read));
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    // Ties each candidate to its index in the native page, so this has to come before any step
    // that would reorder or drop rows. Each pass still needs `nativePage`, which is why it is
    // moved into the page only after the loop.
    candidates[index].nativeChoiceRow = NativeChoiceRow{nativePage, static_cast<std::int64_t>(index)};
  }

  TOLV_TRY_ASSIGN(syllables, pageSyllables(read));
  TOLV_TRY(checkSyllables(syllables, demand));

  ChineseQueryPage page(std::move(candidates), std::move(syllables), {}, std::move(composition),
                        read.has_more == 1, model);
  page.nativePage = std::move(nativePage);
  page.inputGeneration = inputGeneration;
  TOLV_TRY(page.validate(demand.desiredCount, false, false));
  // Asked again because the token may have been cancelled while the page was being put together.
  TOLV_TRY(token.checkCancellation());
  return page;
}

Result<ChineseQueryPage, ChineseQueryError> predictionPage(ImeZhPrediction answer, std::int64_t desiredCount,
                                                           bool traditional, const ChineseModelIdentity& model,
                                                           const EngineQueryToken& token) {
  // Both texts get their owners before the first return, so cancellation, failure and parse errors
  // release them too.
  const EngineString candidatesJson(answer.prediction_json);
  const EngineString metadataJson(answer.prediction_metadata_json);
  TOLV_TRY(token.checkCancellation());
  // The engine can report a cancellation itself, so this status ends as one even though the token
  // check above passed.
  if (answer.status == kCancelled) return QueryCancellation{};
  if (answer.status == kFailed) {
    // The engine says why on this thread; the one who asked should read it.
    const char* message = ime_last_error();
    return ChineseQueryError(kInvalid, message != nullptr ? message : "");
  }
  // An unknown status is refused before its texts are looked at.
  if (answer.status != kComputed) return kInvalid;
  // An empty candidates text is refused here, while the metadata text need only be present and is
  // left to its parser.
  if (!isFlag(answer.has_more) || !candidatesJson || !metadataJson || *candidatesJson == '\0') return kInvalid;

  TOLV_TRY_ASSIGN(candidates, EngineJson::parseCandidates(std::string_view(candidatesJson.get())));
  TOLV_TRY_ASSIGN(metadata, ChineseQueryJson::parsePredictionMetadata(metadataJson.get()));

  // A prediction has neither syllables nor a composition, as no keys were segmented for it.
  ChineseQueryPage page(std::move(candidates), {}, std::move(metadata), std::nullopt, answer.has_more == 1, model);
  TOLV_TRY(page.validate(desiredCount, true, traditional));
  TOLV_TRY(token.checkCancellation());
  return page;
}

Result<void, ChineseQueryError> checkReceivedAnalysis(const ChineseQueryPage& page, std::string_view keys,
                                                      std::int64_t desiredCount, const EngineQueryToken& token) {
  TOLV_TRY(token.checkCancellation());
  TOLV_TRY(page.validate(desiredCount, false, false));
  // page.validate is not given the keys, so this comparison is what catches a composition made for
  // other keys. A page without a composition skips it.
  if (page.composition) TOLV_TRY(page.composition->validate(keys));
  return {};
}

}  // namespace tolv::core::ChinesePageAssembly
