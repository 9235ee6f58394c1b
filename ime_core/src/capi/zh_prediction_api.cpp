// Chinese next-word prediction from C: the checks of the arguments, the host
// window, and the page and metadata texts.

#include <string>
#include <string_view>
#include <utility>

#include "base/query_token.h"
#include "capi/boundary.h"
#include "capi/c_text.h"
#include "capi/engine_handle.h"
#include "capi/last_error.h"
#include "capi/query_token_handle.h"
#include "certified/zh_prediction/kernel/host.h"
#include "certified/zh_prediction/prediction_json.h"
#include "ime_core.h"

namespace {

using ime::zh_prediction::PredictionError;

constexpr std::uint64_t kMaxHostUnits = std::uint64_t{1} << 62;

ImeZhPrediction cancelled_prediction() { return {nullptr, nullptr, 1, 0}; }

ImeZhPrediction failed_prediction(std::string_view message) {
  ime::capi::set_error(message);
  return {nullptr, nullptr, 2, 0};
}

ImeZhPrediction prediction_failure(const PredictionError& error) {
  if (error.kind == PredictionError::Kind::kCancelled) return cancelled_prediction();
  return failed_prediction(error.text);
}

using ime::capi::c_text_without_nul;
using ime::capi::CText;

ImeZhPrediction predict(const ImeEngine* engine, const uint16_t* units, uint64_t unit_count,
                        uint32_t host_complete, uint32_t flags, uint32_t desired_count,
                        const ImeQueryToken* token) {
  if (ime::cancelled(token)) return cancelled_prediction();
  if (flags > 1) return failed_prediction("invalid Chinese prediction flags");
  if (engine == nullptr) return failed_prediction(ime::capi::kNullEngine);
  if (desired_count == 0) return failed_prediction("desired_count must be positive");
  if (host_complete > 1 || unit_count >= kMaxHostUnits || (units == nullptr && unit_count != 0)) {
    return failed_prediction("invalid Host buffer");
  }
  const std::u16string_view host_units =
      unit_count == 0 ? std::u16string_view() : std::u16string_view(reinterpret_cast<const char16_t*>(units), unit_count);
  auto host = ime::zh_prediction::kernel::Host::from_utf16(host_units, host_complete == 1);
  if (!host) return failed_prediction(host.error().message);

  auto page = engine->engine.zh_predict_with_traditional_controlled(*host, desired_count, (flags & 1) != 0, token);
  if (!page) return prediction_failure(page.error());
  auto rows = ime::zh_prediction::page_json(*page, token);
  if (!rows) return prediction_failure(rows.error());
  CText rows_text{c_text_without_nul(*rows)};
  if (rows_text.get() == nullptr) return failed_prediction("prediction JSON contains NUL");
  auto metadata = ime::zh_prediction::metadata_json(*page, token);
  if (!metadata) return prediction_failure(metadata.error());
  CText metadata_text{c_text_without_nul(*metadata)};
  if (metadata_text.get() == nullptr) return failed_prediction("prediction metadata contains NUL");
  if (ime::cancelled(token)) return cancelled_prediction();
  return {rows_text.release(), metadata_text.release(), 0, page->has_more ? 1u : 0u};
}

}  // namespace

extern "C" {

ImeZhPrediction ime_zh_predict_with_flags(const ImeEngine* engine, const uint16_t* units, uint64_t unit_count,
                                          uint32_t host_complete, uint32_t flags, uint32_t desired_count,
                                          const ImeQueryToken* token) {
  return ime::capi::guarded(ImeZhPrediction{nullptr, nullptr, 2, 0}, [&] {
    return predict(engine, units, unit_count, host_complete, flags, desired_count, token);
  });
}

ImeZhPrediction ime_zh_predict(const ImeEngine* engine, const uint16_t* units, uint64_t unit_count,
                               uint32_t host_complete, uint32_t desired_count, const ImeQueryToken* token) {
  return ime_zh_predict_with_flags(engine, units, unit_count, host_complete, 0, desired_count, token);
}

}  // extern "C"
