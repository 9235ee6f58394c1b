// Queries and pages of an owner in the C interface: frozen views answer
// the engine's questions, and Chinese analyses become pages whose rows can
// be compared.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/query_token.h"
#include "capi/boundary.h"
#include "capi/c_text.h"
#include "capi/last_error.h"
#include "capi/owner_boundary.h"
#include "capi/owner_handles.h"
#include "capi/owner_rows.h"
#include "capi/query_token_handle.h"
#include "capi/result_json.h"
#include "chinese/zh_composition/composition_json.h"
#include "chinese/zh_lattice/zh_cand.h"
#include "ime_core.h"
#include "text/context_list.h"

namespace {

using ime::capi::empty_slot;
using ime::capi::kOwnerBadArgument;
using ime::capi::kOwnerOk;
using ime::capi::owner_bad_argument;
using ime::capi::owner_text;
using ime::engine_owner::OwnerError;
using ime::zh_lattice::ZhCand;

// Serves as both message and marker: page_of puts it in its error, and ime_owner_query_zh_analyze
// compares against it to tell a cancellation from other failures. The two uses must keep the same
// text.
constexpr std::string_view kCancelled = "cancelled";

// A question whose string arguments must be UTF-8; a null query answers null
// without a message.
template <class Ask>
char* question(const ImeOwnerQuery* query, std::initializer_list<const char*> texts, Ask ask) {
  // The texts are checked in the order given, and the first bad one ends the call with the message
  // that owner_text recorded. `ask` therefore runs with non-null, valid UTF-8 strings, and gets
  // the query's engine handle, which the engine's own C functions accept.
  return ime::capi::guarded<char*>(nullptr, [&]() -> char* {
    if (query == nullptr) return nullptr;
    for (const char* text : texts)
      if (!owner_text(text)) return nullptr;
    return ask(&query->view);
  });
}

// Null when the index lies past the last candidate, instead of reading out of range.
const ZhCand* candidate_at(const ImeOwnerPage& page, uint64_t index) {
  const auto& candidates = page.page.analysis().candidates;
  return index < candidates.size() ? &candidates[index] : nullptr;
}

bool holds_nul(const std::string& text) { return text.find('\0') != std::string::npos; }
// An absent text holds no NUL, so missing optional fields do not cause a page to be refused.
bool holds_nul(const std::optional<std::string>& text) { return text && holds_nul(*text); }

// Whether every text the page's fields borrow can be read as a C text.
bool texts_hold_no_nul(const ime::choice_event::PageAnalysis& analysis) {
  // The fields hand these texts out as bare char pointers without a length, so a reader would stop
  // at an embedded NUL and see a shortened text. Any text that add_fields or ime_owner_page_read
  // lends out from the analysis has to be covered here.
  for (const ime::zh_lattice::ZhCand& row : analysis.candidates)
    if (holds_nul(row.w) || holds_nul(row.p) || holds_nul(row.t)) return false;
  for (const ime::zh_lattice::ZhSyllableItem& syllable : analysis.syllables)
    if (holds_nul(syllable.text)) return false;
  for (const ime::zh_composition::ZhCompositionSpan& span : analysis.composition.spans)
    if (holds_nul(span.text)) return false;
  return !holds_nul(analysis.composition.keys);
}

// Keeps absent and empty apart: an absent text gives null, an empty one a pointer to an empty
// string.
const char* optional_text(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The page's values as fields, borrowing the texts of its own analysis, so
// made once the page has its place.
void add_fields(ImeOwnerPage& made) {
  // The pointers stored below come from c_str() on strings inside the page. A short std::string
  // can keep its characters within the object itself, so moving or changing the analysis after
  // this would leave them dangling.
  const auto& analysis = made.page.analysis();
  made.rows.reserve(analysis.candidates.size());
  for (std::size_t i = 0; i < analysis.candidates.size(); ++i) {
    const ime::zh_lattice::ZhCand& row = analysis.candidates[i];
    // `sources` runs parallel to `candidates` and is read with the same index, so it needs at
    // least as many entries.
    made.rows.push_back({row.w.c_str(), optional_text(row.p), optional_text(row.t),
                         ime::zh_lattice::score_as_written(row.s), row.n,
                         static_cast<std::uint32_t>(analysis.sources[i])});
  }
  made.syllable_row.reserve(analysis.syllables.size());
  for (const ime::zh_lattice::ZhSyllableItem& syllable : analysis.syllables) {
    made.syllable_row.push_back({syllable.text.c_str(), ime::zh_lattice::score_as_written(syllable.score),
                                 syllable.start, syllable.end});
  }
  made.spans.reserve(analysis.composition.spans.size());
  for (const ime::zh_composition::ZhCompositionSpan& span : analysis.composition.spans)
    made.spans.push_back({span.start, span.end, static_cast<std::uint32_t>(span.kind), span.text.c_str()});
}

// The three texts of an analysed page and the same values as fields; Query
// "cancelled" when the token was cancelled on the way.
ime::Result<ImeOwnerPage*, OwnerError> page_of(ime::engine_owner::OwnerPage page,
                                               const ime::ImeQueryToken* token) {
  const auto& analysis = page.analysis();
  // Each of the three writers gets the token and may stop part way. This one's own error message
  // is passed on, while a failure of either of the next two is reported as a cancellation.
  auto rows = ime::capi::zh_analysis_candidates_json_controlled(analysis.candidates, analysis.sources,
                                                                analysis.paths.size(), token);
  if (!rows) return OwnerError::query(rows.error().message);
  auto syllables = ime::capi::zh_syllables_json_controlled(analysis.syllables, token);
  if (!syllables) return OwnerError::query(std::string(kCancelled));
  auto composition = ime::zh_composition::zh_composition_json_controlled(analysis.composition, token);
  if (!composition) return OwnerError::query(std::string(kCancelled));
  // Catches a token that was cancelled after the last writer had finished, so that no page is
  // handed out for a question already given up.
  if (ime::cancelled(token)) return OwnerError::query(std::string(kCancelled));
  // The whole page is refused rather than lending out shortened texts. This has to run before the
  // page is moved, since `analysis` refers to the parameter.
  if (!texts_hold_no_nul(analysis)) return OwnerError::query("Chinese page text holds a NUL byte");
  // The writers escape every control byte, so the texts hold no NUL.
  auto made = std::make_unique<ImeOwnerPage>(
      ImeOwnerPage{std::move(page), std::move(*rows), std::move(*syllables), std::move(*composition), {}, {}, {}});
  // Runs on the page in its final heap place, not on the local one, which has been moved from. The
  // unique_ptr still owns the handle here, so it is freed if filling the fields throws.
  add_fields(*made);
  return made.release();
}

}  // namespace

extern "C" {

int32_t ime_owner_query(const ImeEngineOwner* owner, ImeOwnerQuery** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (owner == nullptr) return owner_bad_argument("null owner");
    auto query = owner->owner.query();
    if (!query) return ime::capi::owner_failure(query.error());
    *out = new ImeOwnerQuery(std::move(query).value());
    return kOwnerOk;
  });
}

void ime_owner_query_free(ImeOwnerQuery** query) { ime::capi::free_slot(query); }

int32_t ime_owner_query_view_revision(const ImeOwnerQuery* query, uint64_t* out) {
  if (query == nullptr || out == nullptr) return owner_bad_argument("null query or revision");
  *out = query->query.view_revision();
  return kOwnerOk;
}

char* ime_owner_query_complete(const ImeOwnerQuery* query, const char* text, const char* context,
                               uint32_t count) {
  // Both texts have passed the check by the time the lambda runs. The answer is whatever the
  // engine's own C function returns.
  return question(query, {text, context},
                  [&](const ImeEngine* engine) { return ime_complete(engine, text, context, count); });
}

char* ime_owner_query_predict(const ImeOwnerQuery* query, const char* context, uint32_t count) {
  return question(query, {context}, [&](const ImeEngine* engine) -> char* {
    // Other languages use the engine's plain C function. For Chinese the context is split at
    // U+001F by owner_context, so an empty context gives no words and an empty word between two
    // separators is kept, and the rows are written with their tokens.
    if (engine->engine.lang() != "zh") return ime_predict(engine, context, count);
    const auto rows = engine->engine.predict(ime::capi::owner_context(context), count);
    return ime::capi::to_c_string(ime::capi::predict_json_with_tokens(rows));
  });
}

char* ime_owner_query_correct(const ImeOwnerQuery* query, const char* text, const char* context,
                              uint32_t count) {
  return question(query, {text, context},
                  [&](const ImeEngine* engine) { return ime_correct(engine, text, context, count); });
}

char* ime_owner_query_correct_controlled(const ImeOwnerQuery* query, const char* text, const char* context,
                                         uint32_t count, const ImeQueryToken* token) {
  return question(query, {text, context}, [&](const ImeEngine* engine) -> char* {
    // question() has already refused null strings, so text_or_empty sees real texts here. An
    // answer without rows becomes null, and no message is recorded at this point.
    auto rows = engine->engine.correct_controlled(
        ime::capi::text_or_empty(text), ime::ctx_split(ime::capi::text_or_empty(context)), count, token);
    if (!rows) return nullptr;
    return ime::capi::to_c_string(ime::capi::to_json(*rows));
  });
}

char* ime_owner_query_zh_compose(const ImeOwnerQuery* query, const char* keys, uint32_t layout,
                                 uint32_t fuzzy_mask) {
  return ime::capi::guarded<char*>(nullptr, [&]() -> char* {
    // Unlike the functions built on question(), a null query records a message here, the same one
    // as a layout outside 0 to 2.
    if (query == nullptr || layout >= 3) {
      ime::capi::set_error("invalid input composition query");
      return nullptr;
    }
    auto typed = owner_text(keys);
    if (!typed) return nullptr;
    // Runs with a null token, so the host has no means of cancelling this call. The engine is
    // reached through the query itself and not through its C handle.
    auto composition = query->query.engine().zh_compose_input_controlled(*typed, layout, fuzzy_mask, nullptr);
    if (!composition) {
      ime::capi::set_error(composition.error().message);
      return nullptr;
    }
    auto json = ime::zh_composition::zh_composition_json_controlled(*composition, nullptr);
    return ime::capi::owner_new_cstring(*json);
  });
}

char* ime_owner_query_suffixes(const ImeOwnerQuery* query) {
  // Checked here because `&query->view` must not be formed from a null query. The export below
  // does the same.
  if (query == nullptr) {
    ime::capi::set_error("null query");
    return nullptr;
  }
  return ime_mvf_suffixes(&query->view);
}

char* ime_owner_query_export(const ImeOwnerQuery* query) {
  if (query == nullptr) {
    ime::capi::set_error("null query");
    return nullptr;
  }
  return ime_user_export(&query->view);
}

int32_t ime_owner_query_overlay_count(const ImeOwnerQuery* query, uint64_t* out) {
  // Reports the code and message directly, and `*out` is left untouched when either pointer is
  // null.
  if (query == nullptr || out == nullptr) return owner_bad_argument("null query or count");
  *out = query->query.engine().overlay_entry_count();
  return kOwnerOk;
}

int32_t ime_owner_query_recall_flags(const ImeOwnerQuery* query, uint32_t* out) {
  if (query == nullptr || out == nullptr) return owner_bad_argument("null query or flags");
  *out = query->query.engine().recall_flags();
  return kOwnerOk;
}

ImeZhPrediction ime_owner_query_zh_predict_with_flags(const ImeOwnerQuery* query, const uint16_t* units,
                                                      uint64_t unit_count, uint32_t bos, uint32_t traditional,
                                                      uint32_t desired_count, const ImeQueryToken* token) {
  if (query == nullptr) {
    ime::capi::set_error("null query");
    return {nullptr, nullptr, 2, 0};
  }
  return ime_zh_predict_with_flags(&query->view, units, unit_count, bos, traditional, desired_count, token);
}

ImeZhPrediction ime_owner_query_zh_predict(const ImeOwnerQuery* query, const uint16_t* units,
                                           uint64_t unit_count, uint32_t bos, uint32_t desired_count,
                                           const ImeQueryToken* token) {
  // The 0 stands in the `traditional` position; everything else is passed through unchanged.
  return ime_owner_query_zh_predict_with_flags(query, units, unit_count, bos, 0, desired_count, token);
}

int32_t ime_owner_query_zh_analyze(ImeOwnerQuery** query, const char* keys, uint32_t layout,
                                   uint32_t fuzzy_mask, uint32_t flags, const char* context,
                                   uint32_t desired_count, uint32_t syllable_top_k,
                                   const ImeQueryToken* token, ImeOwnerPage** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    // The query comes in as a slot because the analysis uses it up. All argument checks stand
    // before the point where it is taken, so a call refused with kOwnerBadArgument by them leaves
    // the query in its slot for another try.
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (query == nullptr || *query == nullptr) return owner_bad_argument("null query");
    auto typed = owner_text(keys);
    if (!typed) return kOwnerBadArgument;
    auto before = owner_text(context);
    if (!before) return kOwnerBadArgument;
    if (desired_count == 0) return owner_bad_argument("desired_count must be positive");
    // Bit 4 asks for realtime mode, bit 1 for traditional and bit 2 for characters only, so 7 is
    // the highest valid value. Realtime mode also demands layout 1, no syllable list and bit 2
    // clear: flags 5 with layout 1 and syllable_top_k 0 pass, flags 6 are refused.
    const bool realtime_mode = (flags & 4) != 0;
    if (layout > 2 || flags > 7 ||
        (realtime_mode && (syllable_top_k != 0 || (flags & 2) != 0 || layout != 1)))
      return owner_bad_argument("invalid Chinese layout or flags");
    // From here on the query is gone whatever the outcome, including cancellation. It has to be
    // moved out before free_slot deletes the handle that holds it.
    ime::engine_owner::OwnerQuery taken = std::move((*query)->query);
    ime::capi::free_slot(query);

    ime::choice_receipt::ChoiceQuery request;
    request.keys = *typed;
    // The words are copied into new strings, with an empty context giving an empty list.
    request.context = ime::capi::owner_context(*before);
    request.layout = layout;
    request.fuzzy_mask = fuzzy_mask;
    request.traditional = (flags & 1) != 0;
    request.characters_only = (flags >> 1) & 1;
    request.desired_count = desired_count;
    request.syllable_top_k = syllable_top_k;
    auto analysed = std::move(taken).analyze_spelling(request, token, realtime_mode);
    // page_of runs when the analysis succeeded; otherwise the analysis's error is carried over in
    // the same result type. Both kinds of failure then go through the one check below.
    auto page = analysed ? page_of(std::move(analysed).value(), token)
                         : ime::Result<ImeOwnerPage*, OwnerError>(analysed.take_error());
    if (!page) {
      const OwnerError& error = page.error();
      // A cancellation is answered with 2, without recording a message. It has to match in kind,
      // payload type and exact text. Another kQuery error, such as the one for a NUL byte, goes to
      // owner_failure, which records it and returns -4.
      if (const auto* message = std::get_if<std::string>(&error.payload);
          error.kind == OwnerError::Kind::kQuery && message != nullptr && *message == kCancelled)
        return 2;
      return ime::capi::owner_failure(error);
    }
    *out = *page;
    return kOwnerOk;
  });
}

int32_t ime_owner_page_read(const ImeOwnerPage* page, ImeOwnerPageView* out) {
  if (page == nullptr || out == nullptr) return owner_bad_argument("null page or view");
  // The view copies counts and pointers but no text, so it is valid until the page is freed. The
  // candidate count also serves as the length of `rows`, and the syllable count as that of
  // `syllable_row`, because add_fields makes one entry for each. An empty list may have a null
  // data pointer, so the counts must be consulted first.
  const auto& analysis = page->page.analysis();
  *out = {page->candidates.c_str(),
          page->syllables.c_str(),
          page->composition.c_str(),
          analysis.candidates.size(),
          analysis.syllables.size(),
          analysis.has_more ? 1u : 0u,
          page->rows.data(),
          page->syllable_row.data(),
          analysis.composition.keys.c_str(),
          page->spans.data(),
          page->spans.size()};
  return kOwnerOk;
}

int32_t ime_owner_page_row_same(const ImeOwnerPage* a, uint64_t row_a, const ImeOwnerPage* b, uint64_t row_b,
                                int32_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (a == nullptr || b == nullptr || out == nullptr)
      return owner_bad_argument("null page or equality output");
    // Both rows are looked up before anything is compared, so a refused index gives an error code
    // instead of "not the same". In that case `*out` is not written.
    auto left = a->page.row(row_a);
    if (!left) return ime::capi::owner_failure(left.error());
    auto right = b->page.row(row_b);
    if (!right) return ime::capi::owner_failure(right.error());
    // All three must hold: the pages share an identity, the rows match, and the candidates' native
    // fields match. Rows that look alike on pages of different identity therefore give 0. The
    // comparison stops at the first part that fails.
    const bool same = a->page.native().page().same_identity(b->page.native().page()) &&
                      ime::capi::same_row(*left, *right) &&
                      ime::capi::same_native_fields(candidate_at(*a, row_a), candidate_at(*b, row_b));
    *out = same ? 1 : 0;
    return kOwnerOk;
  });
}

void ime_owner_page_free(ImeOwnerPage** page) { ime::capi::free_slot(page); }

}  // extern "C"
