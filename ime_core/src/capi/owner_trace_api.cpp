// Choice traces of an owner in the C interface: what the host showed and
// what the user did during one Chinese composition, and the acceptance that
// queues its learning.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capi/boundary.h"
#include "capi/last_error.h"
#include "capi/owner_boundary.h"
#include "capi/owner_handles.h"
#include "capi/owner_rows.h"
#include "ime_core.h"

namespace {

using ime::capi::empty_slot;
using ime::capi::kOwnerBadArgument;
using ime::capi::kOwnerOk;
using ime::capi::owner_bad_argument;
using ime::capi::owner_failure;
using ime::capi::owner_text;
using ime::choice_event::ChoiceEventError;
using ime::choice_event::PublishedRow;
using ime::choice_event::TerminalTarget;
using ime::engine_owner::OwnerError;
using ime::zh_lattice::ZhCand;

// Arrays whose byte size would not fit a signed 64-bit integer.
constexpr std::uint64_t kMaxRows = std::uint64_t{1} << 58;
constexpr std::uint64_t kMaxIndices = (std::uint64_t{1} << 60) - 1;

int32_t event_failure(ChoiceEventError error) { return owner_failure(OwnerError::event(error)); }

std::optional<ZhCand> candidate_at(const ImeOwnerPage& page, std::size_t index) {
  const auto& candidates = page.page.analysis().candidates;
  if (index < candidates.size()) return candidates[index];
  return std::nullopt;
}

// One shown row as the trace records it, with the page's candidate for a row
// of the page; -1 or the refusal's code in `code` when it cannot be.
std::optional<std::pair<PublishedRow, std::optional<ZhCand>>> shown_row(const ImeOwnerPage& page,
                                                                        const ImeOwnerUiRow& row,
                                                                        int32_t& code) {
  code = kOwnerBadArgument;
  switch (row.kind) {
    case 0: {
      auto published = page.page.row(row.page_index);
      if (!published) {
        code = owner_failure(published.error());
        return std::nullopt;
      }
      return std::pair{std::move(published).value(), candidate_at(page, row.page_index)};
    }
    case 1: {
      auto key = owner_text(row.id);
      if (!key) return std::nullopt;
      auto text = owner_text(row.text);
      if (!text) return std::nullopt;
      return std::pair{
          PublishedRow{PublishedRow::HostWhole{row.consumed, std::string(*key), std::string(*text)}},
          std::optional<ZhCand>{}};
    }
    case 2: {
      auto text = owner_text(row.text);
      if (!text) return std::nullopt;
      return std::pair{PublishedRow{PublishedRow::HostText{std::string(*text)}}, std::optional<ZhCand>{}};
    }
    case 3: {
      auto label = owner_text(row.id);
      if (!label) return std::nullopt;
      auto text = owner_text(row.text);
      if (!text) return std::nullopt;
      return std::pair{PublishedRow{PublishedRow::HostPair{std::string(*label), std::string(*text)}},
                       std::optional<ZhCand>{}};
    }
    default:
      ime::capi::set_error("unknown UI row source");
      return std::nullopt;
  }
}

std::optional<TerminalTarget> terminal_target(const ImeOwnerTerminalRequest& request) {
  switch (request.target_kind) {
    case 0:
      if (request.action == nullptr) break;
      return TerminalTarget{TerminalTarget::Action{request.action->action}};
    case 1:
      return TerminalTarget{TerminalTarget::Finish{}};
    case 2:
    case 3: {
      auto text = owner_text(request.literal);
      if (!text) return std::nullopt;
      if (request.target_kind == 2) return TerminalTarget{TerminalTarget::RawText{std::string(*text)}};
      return TerminalTarget{TerminalTarget::PlainText{std::string(*text)}};
    }
    default:
      break;
  }
  ime::capi::set_error("invalid terminal target");
  return std::nullopt;
}

}  // namespace

extern "C" {

int32_t ime_owner_trace_new(ImeEngineOwner* owner, uint64_t editor, uint64_t composition, const char* keys,
                            uint32_t layout, uint32_t fuzzy_mask, uint32_t mode, const char* context,
                            uint32_t context_limit, const char* const* tokens, uint64_t token_count,
                            ImeOwnerTrace** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (layout > 2 || owner == nullptr || mode > 1) return owner_bad_argument("invalid owner or trace mode");
    auto typed = owner_text(keys);
    if (!typed) return kOwnerBadArgument;
    auto before = owner_text(context);
    if (!before) return kOwnerBadArgument;
    auto host_tokens = ime::capi::owner_tokens(tokens, token_count);
    if (!host_tokens) return kOwnerBadArgument;
    if (context_limit == 0) return owner_bad_argument("context limit must be positive");
    ime::choice_receipt::ChoiceQuery query;
    query.keys = *typed;
    query.context = ime::capi::owner_context(*before);
    query.layout = layout;
    query.fuzzy_mask = fuzzy_mask;
    query.desired_count = 1;
    query.traditional = mode == 1;
    auto trace = owner->owner.trace(query, context_limit, std::move(*host_tokens), editor, composition);
    if (!trace) return owner_failure(trace.error());
    *out = new ImeOwnerTrace{std::move(trace).value()};
    return kOwnerOk;
  });
}

int32_t ime_owner_trace_edit_tail(ImeOwnerTrace* trace, uint32_t kind, const char* before,
                                  const char* after) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (trace == nullptr) return owner_bad_argument("null trace");
    if (kind > 2) return owner_bad_argument("invalid edit kind");
    auto old_text = owner_text(before);
    if (!old_text) return kOwnerBadArgument;
    auto new_text = owner_text(after);
    if (!new_text) return kOwnerBadArgument;
    auto edited =
        trace->trace.trace.edit_tail(static_cast<ime::choice_event::EditKind>(kind), *old_text, *new_text);
    if (!edited) return event_failure(edited.error());
    return kOwnerOk;
  });
}

int32_t ime_owner_trace_publish(ImeEngineOwner* owner, ImeOwnerTrace* trace, const ImeOwnerPage* page,
                                const ImeOwnerUiRow* rows, uint64_t count, ImeOwnerPublication** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (owner == nullptr || trace == nullptr || page == nullptr ||
        (count != 0 && (rows == nullptr || count >= kMaxRows)))
      return owner_bad_argument("invalid publication arguments");
    std::vector<PublishedRow> published;
    std::vector<std::optional<ZhCand>> candidates;
    for (uint64_t i = 0; i < count; ++i) {
      int32_t code = kOwnerBadArgument;
      auto row = shown_row(*page, rows[i], code);
      if (!row) return code;
      published.push_back(std::move(row->first));
      candidates.push_back(std::move(row->second));
    }
    auto publication = owner->owner.publish_page(trace->trace, page->page, std::move(published));
    if (!publication) return owner_failure(publication.error());
    *out = new ImeOwnerPublication{std::move(publication).value(), std::move(candidates)};
    return kOwnerOk;
  });
}

int32_t ime_owner_trace_publish_syllables(ImeEngineOwner* owner, ImeOwnerTrace* trace,
                                          const ImeOwnerPage* page, const uint64_t* indices, uint64_t count) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (owner == nullptr || trace == nullptr || page == nullptr ||
        (count != 0 && (indices == nullptr || count > kMaxIndices)))
      return owner_bad_argument("invalid syllable publication arguments");
    std::vector<std::size_t> shown(indices, indices + count);
    auto published = owner->owner.publish_syllables(trace->trace, page->page, std::move(shown));
    if (!published) return owner_failure(published.error());
    return kOwnerOk;
  });
}

int32_t ime_owner_publication_action(const ImeOwnerPublication* publication, uint64_t index,
                                     ImeOwnerAction** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (publication == nullptr) return owner_bad_argument("null publication");
    if (index >= publication->candidates.size()) return event_failure(ChoiceEventError::kInvalidRow);
    auto action = publication->publication.action(index);
    if (!action) return event_failure(action.error());
    *out = new ImeOwnerAction{std::move(action).value(), publication->candidates[index]};
    return kOwnerOk;
  });
}

int32_t ime_owner_action_same(const ImeOwnerAction* a, const ImeOwnerAction* b, int32_t* out) {
  if (a == nullptr || b == nullptr || out == nullptr)
    return owner_bad_argument("null action or equality output");
  const auto& left = *a->action.publication();
  const auto& right = *b->action.publication();
  const bool same = left.page->same_identity(*right.page) &&
                    ime::capi::same_row(a->action.row(), b->action.row()) &&
                    ime::capi::same_native_fields(a->candidate ? &*a->candidate : nullptr,
                                                  b->candidate ? &*b->candidate : nullptr);
  *out = same ? 1 : 0;
  return kOwnerOk;
}

int32_t ime_owner_trace_select(ImeOwnerTrace* trace, const ImeOwnerAction* action, const char* text,
                               const char* consumed, ImeOwnerSelection** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (trace == nullptr || action == nullptr) return owner_bad_argument("null trace or action");
    auto chosen = owner_text(text);
    if (!chosen) return kOwnerBadArgument;
    auto taken = owner_text(consumed);
    if (!taken) return kOwnerBadArgument;
    auto selection = trace->trace.trace.select(action->action, *chosen, *taken);
    if (!selection) return event_failure(selection.error());
    *out = new ImeOwnerSelection{trace->identity, *selection};
    return kOwnerOk;
  });
}

int32_t ime_owner_trace_undo_select(ImeOwnerTrace* trace, ImeOwnerSelection** selection) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (trace == nullptr || selection == nullptr || *selection == nullptr)
      return owner_bad_argument("null trace or selection");
    if ((*selection)->trace != trace->identity) {
      ime::capi::set_error("selection belongs to another trace");
      return -3;
    }
    auto undone = trace->trace.trace.undo_select((*selection)->id);
    if (!undone) return event_failure(undone.error());
    ime::capi::free_slot(selection);
    return kOwnerOk;
  });
}

int32_t ime_owner_trace_lock_syllable(ImeOwnerTrace* trace, const ImeOwnerPage* page, uint64_t index,
                                      const char* before, const char* after) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (trace == nullptr || page == nullptr) return owner_bad_argument("null trace or page");
    auto old_text = owner_text(before);
    if (!old_text) return kOwnerBadArgument;
    auto new_text = owner_text(after);
    if (!new_text) return kOwnerBadArgument;
    auto syllable = page->page.syllable(index);
    if (!syllable) return owner_failure(syllable.error());
    auto locked = trace->trace.trace.lock_syllable(*syllable, *old_text, *new_text);
    if (!locked) return event_failure(locked.error());
    return kOwnerOk;
  });
}

int32_t ime_owner_trace_prospective(const ImeOwnerTrace* trace, const ImeOwnerTerminalRequest* request,
                                    const ImeOwnerHostInsertion* insertion, ImeOwnerProspective** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (trace == nullptr || request == nullptr || insertion == nullptr)
      return owner_bad_argument("null prospective arguments");
    if (request->gesture >= 7) return owner_bad_argument("unknown terminal gesture");
    auto target = terminal_target(*request);
    if (!target) return kOwnerBadArgument;
    auto literal = owner_text(insertion->literal);
    if (!literal) return kOwnerBadArgument;
    auto logical = owner_text(insertion->logical);
    if (!logical) return kOwnerBadArgument;
    const ime::choice_event::HostInsertion host{std::string(*literal), std::string(*logical),
                                                insertion->start, insertion->end};
    auto prospective =
        trace->trace.trace.prospective(static_cast<std::uint8_t>(request->gesture), *target, host);
    if (!prospective) return event_failure(prospective.error());
    *out = new ImeOwnerProspective{std::move(prospective).value()};
    return kOwnerOk;
  });
}

int32_t ime_owner_accept_choice(ImeEngineOwner* owner, ImeOwnerTrace* trace,
                                ImeOwnerProspective** prospective, uint32_t learn, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (trace == nullptr || owner == nullptr || prospective == nullptr || *prospective == nullptr ||
        learn > 1 || out == nullptr)
      return owner_bad_argument("invalid choice acceptance arguments");
    auto sequence = owner->owner.accept(trace->trace, (*prospective)->prospective, learn == 1);
    if (!sequence) return owner_failure(sequence.error());
    *out = *sequence;
    if (*sequence != 0) ime::capi::free_slot(prospective);
    return kOwnerOk;
  });
}

void ime_owner_trace_free(ImeOwnerTrace** trace) { ime::capi::free_slot(trace); }
void ime_owner_publication_free(ImeOwnerPublication** publication) { ime::capi::free_slot(publication); }
void ime_owner_action_free(ImeOwnerAction** action) { ime::capi::free_slot(action); }
void ime_owner_selection_free(ImeOwnerSelection** selection) { ime::capi::free_slot(selection); }
void ime_owner_prospective_free(ImeOwnerProspective** prospective) { ime::capi::free_slot(prospective); }

}  // extern "C"
