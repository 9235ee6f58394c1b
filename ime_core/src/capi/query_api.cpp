// The candidate queries of the C interface. They never fail and record no
// message: every call returns a new JSON text, null only when memory ran out.

#include <vector>

#include "capi/boundary.h"
#include "capi/c_text.h"
#include "capi/engine_handle.h"
#include "capi/result_json.h"
#include "ime_core.h"
#include "text/context_list.h"

namespace {

using ime::ctx_split;
using ime::capi::ScoredWord;
using ime::capi::text_or_empty;
using ime::engine::Engine;

// The rows a query gives as candidate JSON; a null engine gives none.
template <class Query>
char* candidates_json(const ImeEngine* engine, Query query) {
  return ime::capi::guarded_silently<char*>(nullptr, [&] {
    if (engine == nullptr) return ime::capi::to_c_string("[]");
    const std::vector<ScoredWord> rows = query(engine->engine);
    return ime::capi::to_c_string(ime::capi::to_json(rows));
  });
}

}  // namespace

extern "C" {

char* ime_complete(const ImeEngine* engine, const char* query, const char* context, uint32_t count) {
  return candidates_json(engine, [&](const Engine& e) {
    return e.complete(text_or_empty(query), ctx_split(text_or_empty(context)), count);
  });
}

char* ime_predict(const ImeEngine* engine, const char* context, uint32_t count) {
  return candidates_json(
      engine, [&](const Engine& e) { return e.predict(ctx_split(text_or_empty(context)), count); });
}

char* ime_correct(const ImeEngine* engine, const char* query, const char* context, uint32_t count) {
  return candidates_json(engine, [&](const Engine& e) {
    return e.correct(text_or_empty(query), ctx_split(text_or_empty(context)), count);
  });
}

char* ime_mvf_suffixes(const ImeEngine* engine) {
  return candidates_json(engine, [](const Engine& e) {
    std::vector<ScoredWord> rows;
    for (auto& suffix : e.all_mvf_suffixes()) rows.emplace_back(std::move(suffix.text), suffix.frequency);
    return rows;
  });
}

}  // extern "C"
