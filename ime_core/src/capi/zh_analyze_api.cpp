// The Chinese analysis of the C interface: one keystroke's page as three
// JSON texts, cancellable from another thread through a query token.

#include <string>
#include <string_view>

#include "base/query_token.h"
#include "capi/boundary.h"
#include "capi/c_text.h"
#include "capi/engine_handle.h"
#include "capi/last_error.h"
#include "capi/query_token_handle.h"
#include "capi/result_json.h"
#include "chinese/zh_composition/composition_json.h"
#include "engine/realtime_product/analysis_page.h"
#include "ime_core.h"
#include "text/context_list.h"

namespace {

using ime::capi::c_text_without_nul;
using ime::capi::CText;

constexpr std::string_view kCancelled = "cancelled";
constexpr ImeZhAnalysis kFailed{nullptr, nullptr, nullptr, 2, 0};

// Status 1 for a cancellation, which records nothing; status 2 with the
// message for every other failure.
ImeZhAnalysis failed(std::string_view message) {
  if (message == kCancelled) return {nullptr, nullptr, nullptr, 1, 0};
  ime::capi::set_error(message);
  return kFailed;
}

ImeZhAnalysis analyze(const ime::engine::Engine& engine,
                      const ime::realtime_product::ZhAnalysisRequest& request,
                      const ime::ImeQueryToken* token) {
  auto page = engine.zh_analyze_realtime_observed(request, token, nullptr, false);
  if (!page) return failed(page.error().message);
  auto rows = ime::capi::zh_analysis_candidates_json_controlled(page->candidates, page->sources,
                                                                page->paths.size(), token);
  if (!rows) return failed(rows.error().message);
  CText candidates{c_text_without_nul(*rows)};
  if (candidates.get() == nullptr) return failed("candidate JSON contains NUL");
  auto syllable_json = ime::capi::zh_syllables_json_controlled(page->syllables, token);
  if (!syllable_json) return failed(kCancelled);
  CText syllables{c_text_without_nul(*syllable_json)};
  if (syllables.get() == nullptr) return failed("syllable JSON contains NUL");
  auto composition_json = ime::zh_composition::zh_composition_json_controlled(page->composition, token);
  if (!composition_json) return failed(kCancelled);
  CText composition{c_text_without_nul(*composition_json)};
  if (composition.get() == nullptr) return failed("composition JSON contains NUL");
  if (ime::cancelled(token)) return failed(kCancelled);
  return {candidates.release(), syllables.release(), composition.release(), 0, page->has_more ? 1u : 0u};
}

}  // namespace

extern "C" {

ImeZhAnalysis ime_zh_analyze(const ImeEngine* engine, const char* keys, uint32_t layout, uint32_t fuzzy_mask,
                             uint32_t flags, const char* context, uint32_t desired_count,
                             uint32_t syllable_top_k, const ImeQueryToken* token) {
  return ime::capi::guarded(kFailed, [&] {
    if (ime::cancelled(token)) return failed(kCancelled);
    if (desired_count == 0) return failed("invalid request: desired_count must be positive");
    if (engine == nullptr) return failed(ime::capi::kNullEngine);
    if (layout > 2) return failed("invalid request: layout must be 0, 1 or 2");
    ime::realtime_product::ZhAnalysisRequest request;
    request.keys = ime::capi::text_or_empty(keys);
    request.context = ime::ctx_split(ime::capi::text_or_empty(context));
    request.syllable_top_k = syllable_top_k;
    request.desired_count = desired_count;
    request.layout = layout;
    request.fuzzy_mask = fuzzy_mask;
    request.traditional = (flags & 1) != 0;
    request.characters_only = (flags >> 1) & 1;
    return analyze(engine->engine, request, token);
  });
}

}  // extern "C"
