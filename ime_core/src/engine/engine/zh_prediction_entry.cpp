// Chinese next-word prediction after the text before the cursor.

#include "base/query_token.h"
#include "engine/engine/engine.h"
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

}  // namespace

Result<zh_prediction::PredictionPage, PredictionError> Engine::zh_predict_with_traditional_controlled(
    const zh_prediction::kernel::Host& host, std::uint64_t /*desired*/, bool /*traditional*/,
    const ImeQueryToken* token) const {
  if (cancelled(token)) return PredictionError{PredictionError::Kind::kCancelled, {}};
  if (lang() != "zh" || assets_->lexicon.version() != 5) {
    return invalid_input("Chinese source-v5 engine required");
  }
  if (utf16_units(host.text()) > kHostUnits) return invalid_input("Host exceeds 64 UTF-16 units");
  // The certified prediction search and its source over the lexicon's
  // probability rows are not part of this engine, so even a valid request
  // has no answer.
  return PredictionError{PredictionError::Kind::kInternal, "Chinese prediction source is not available"};
}

}  // namespace ime::engine
