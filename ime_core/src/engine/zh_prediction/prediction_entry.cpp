// Chinese next-word prediction after the text before the cursor. An engine
// member kept beside the prediction source: the source reads the engine, so
// the engine's own folder cannot include it.

#include <cmath>
#include <new>
#include <set>

#include "base/query_token.h"
#include "certified/zh_prediction/search/search.h"
#include "engine/engine/engine.h"
#include "engine/zh_prediction/source/kernel_adapter.h"
#include "engine/zh_prediction/source/source.h"
#include "text/utf8.h"

namespace ime::engine {

namespace {

using zh_prediction::PredictionError;

constexpr std::size_t kHostUnits = zh_prediction::kernel::Host::kWindowUnits;

std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (char32_t c : utf8::decode(text)) units += c > 0xFFFF ? 2 : 1;
  return units;
}

PredictionError invalid_input(std::string text) {
  return {PredictionError::Kind::kInvalidTarget, std::move(text)};
}

PredictionError internal_error(std::string text) { return {PredictionError::Kind::kInternal, std::move(text)}; }

PredictionError cancelled_error() { return {PredictionError::Kind::kCancelled, {}}; }

// The lower end of the probability as a double: 0 when it is zero or too
// small even for a subnormal double.
double score_of(const zh_prediction::scaled::Interval& probability) {
  const zh_prediction::scaled::Bound& low = probability.lo;
  if (low.is_zero() || low.exponent2 < -1074) return 0.0;
  return std::ldexp(low.mantissa, static_cast<int>(std::min<std::int64_t>(low.exponent2, 0)));
}

}  // namespace

Result<zh_prediction::PredictionPage, PredictionError> Engine::zh_predict_with_traditional_controlled(
    const zh_prediction::kernel::Host& host, std::uint64_t desired, bool traditional,
    const ImeQueryToken* token) const {
  if (cancelled(token)) return cancelled_error();
  if (lang() != "zh" || assets_->lexicon.version() != 5) {
    return invalid_input("Chinese source-v5 engine required");
  }
  if (utf16_units(host.text()) > kHostUnits) return invalid_input("Host exceeds 64 UTF-16 units");

  // The model knows simplified text only: a traditional host is read as
  // simplified and the words found are converted back.
  const zh_lattice::ZhS2T* s2t = traditional && assets_->zh && assets_->zh->s2t ? &*assets_->zh->s2t : nullptr;
  zh_prediction::kernel::Host query_host = host;
  if (s2t != nullptr) {
    auto simplified = zh_prediction::kernel::Host::from_text(s2t->to_simplified(host.text()), host.bos());
    if (!simplified) return invalid_input(simplified.error().message);
    query_host = std::move(*simplified);
  }

  auto source = zh_prediction::source::Source::create(*this, token);
  if (!source) return PredictionError::internal(source.error().message);
  zh_prediction::source::KernelAdapter adapter(*source);
  zh_prediction::search::SearchReport report =
      zh_prediction::search::search(adapter, query_host, desired, {}, token);
  if (report.outcome != zh_prediction::search::Outcome::kComplete) {
    if (!report.failure) return internal_error("incomplete_search_without_failure");
    return PredictionError::internal(std::move(*report.failure));
  }

  zh_prediction::PredictionPage page;
  try {
    page.candidates.reserve(report.candidates.size());
  } catch (const std::bad_alloc&) {
    return PredictionError{PredictionError::Kind::kResourceLimit, "resource_allocation_failed"};
  }
  if (report.candidates.size() != report.certificates.size()) {
    return internal_error("candidate_certificate_count_mismatch");
  }
  std::set<std::string> converted_words;
  for (std::size_t i = 0; i < report.candidates.size(); ++i) {
    if (cancelled(token)) return cancelled_error();
    zh_prediction::search::Candidate& candidate = report.candidates[i];
    const zh_prediction::search::Certificate& certificate = report.certificates[i];
    const double score = score_of(candidate.probability);
    if (candidate.surface != certificate.surface) return internal_error("candidate_certificate_identity_mismatch");
    std::string word = candidate.surface;
    if (s2t != nullptr) {
      word = s2t->convert(candidate.surface);
      // Two simplified words can share one traditional form; the better one
      // keeps its place.
      if (!converted_words.insert(word).second) continue;
    }
    page.candidates.push_back({std::move(word), std::move(candidate.tokens), score, candidate.probability,
                               candidate.utility, certificate.gain});
  }
  if (cancelled(token)) return cancelled_error();
  page.has_more = report.has_more;
  return page;
}

}  // namespace ime::engine
