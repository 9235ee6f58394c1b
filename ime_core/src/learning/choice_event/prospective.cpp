// The prospective acceptance and the acceptance of a choice trace.
#include "learning/choice_event/choice_trace.h"

#include <string>
#include <string_view>

#include "base/overloaded.h"
#include "text/utf16.h"
#include "text/valid_text.h"

namespace ime::choice_event {
namespace {

// What the final action makes of the composition.
struct Resolution {
  // Text of the earlier selections followed by what the final action adds; the host's literal must
  // equal it byte for byte.
  std::string composed;
  std::uint8_t row_kind = 0;
  bool native_word = false;  // whether the chosen word may be a decoded one
  bool tokens = false;       // whether the committed words are known
  bool first_proposal = false;
  // Words of a raw or overlay row taken last. Such a row is never appended to the selections, so
  // its words travel separately.
  std::vector<std::string> final_tokens;
};

// These numbers are positions in PublishedRow::Kind, so reordering that variant would silently
// change which rows the gesture checks accept.
constexpr std::uint8_t kHostWholeRowKind = 1;
constexpr std::uint8_t kRawRowKind = 2;
constexpr std::uint8_t kHostTextRowKind = 4;

// The host must insert exactly the composed text, and say truthfully where.
bool host_agrees(const HostInsertion& host, const std::string& composed) {
  if (host.literal != composed || !valid_text(composed)) return false;
  // The order matters: with end below start the length taken further down would wrap, and the
  // bound on end then keeps substr from throwing.
  if (host.logical.find('\0') != std::string::npos || host.end < host.start) return false;
  const std::u16string logical = utf16::from_utf8(host.logical);
  if (host.end > logical.size()) return false;
  // The offsets count UTF-16 units, so both strings are converted first. For logical "a你b" and
  // literal "你" the host must report start 1 and end 2, although the character takes three bytes
  // in UTF-8.
  return std::u16string_view(logical).substr(host.start, host.end - host.start) ==
         utf16::from_utf8(host.literal);
}

// The chosen word when every selection took a decoded row with its receipt;
// nothing when one did not. InvalidTerminal when the arcs spell no valid
// word or reading.
Result<std::optional<NativeTarget>, ChoiceEventError> native_target(
    const std::vector<SelectedSegment>& selections, const std::string& composed) {
  std::string arc_text;
  std::string reading;
  bool first_arc = true;
  for (const SelectedSegment& segment : selections) {
    const std::optional<NativeActionRef> action = segment.native_action();
    const choice_receipt::NativeChoicePath* path = action ? action->path() : nullptr;
    // One selection without a receipt drops the whole target, not just its own part.
    if (path == nullptr) return std::optional<NativeTarget>();
    for (const proof_search::Arc& arc : path->arcs) {
      arc_text += arc.text;
      // The flag outlives the outer loop, so a separator also falls between selections: arcs read
      // "ni" and "hao" give "ni'hao" whether one row or two supplied them.
      if (!first_arc) reading += '\'';
      reading += arc.reading;
      first_arc = false;
    }
  }
  if (!valid_text(arc_text) || !valid_text(reading)) return ChoiceEventError::kInvalidTerminal;
  return std::optional(NativeTarget{composed, std::move(arc_text), std::move(reading)});
}

}  // namespace

// Works on copies and leaves the trace as it was, so a result can be dropped without undoing
// anything. The target is resolved to text first, then checked against gesture and host, and only
// then frozen as evidence.
Result<ProspectiveAcceptance, ChoiceEventError> ChoiceTrace::prospective(std::uint8_t gesture,
                                                                         const TerminalTarget& target,
                                                                         const HostInsertion& host) const {
  IME_TRY(check_open());
  std::vector<SelectedSegment> selections = selections_;
  std::vector<TraceOperation> operations = operations_;
  std::string committed_text;
  for (const SelectedSegment& segment : selections_) committed_text += segment.published_row().text();

  // The keys of the whole composition: the part each selection consumed, in order, then the
  // remaining tail.
  ChoiceInput input;
  for (const SelectedSegment& segment : selections_) input.keys += segment.consumed;
  input.keys += text_;
  // Rebuilds what was typed by putting each lock's typed text back in place of its keys. Keys
  // "abcXYd" with a lock over 3 to 5 typed as "x" give "abcxd" and the span {3, 5, 3, 4}. Locks
  // must be in ascending order without overlap, or the subtraction would wrap.
  std::uint64_t from = 0;
  for (const LockSource& lock : locks_.locks) {
    input.typed.append(std::string_view(input.keys).substr(from, lock.start - from));
    const std::uint64_t typed_start = input.typed.size();
    input.typed += lock.typed;
    input.spans.push_back({lock.start, lock.end, typed_start, input.typed.size()});
    from = lock.end;
  }
  // Keys after the last lock; without locks this copies them all, so typed equals keys.
  input.typed.append(std::string_view(input.keys).substr(from));
  choice_receipt::OwnedChoiceQuery typed_query =
      config_.query.with_keys_context(input.typed, config_.query.context);

  const std::string& tail = text_;
  Resolution resolved;
  const auto resolve_action = [&](const PublishedActionRef& action) -> EventStatus {
    if (!is_published(action.publication().get())) return ChoiceEventError::kUnpublished;
    const NativePage& page = *action.publication()->page;
    IME_TRY(validate_ticket(page));
    // The page may have been computed for only a leading part of the tail, but never for other
    // keys.
    if (!tail.starts_with(page.keys())) return ChoiceEventError::kWrongQuery;
    const PublishedRow& row = action.row();
    resolved.row_kind = row.kind();
    resolved.composed = committed_text + row.text();
    if (row.native() != nullptr) {
      // A final row must use up the tail: with 6 bytes left, a row consuming 3 is refused here.
      // Dereferencing is sound because native, raw and overlay rows all carry a length.
      if (*row.consumed() != tail.size()) return ChoiceEventError::kInvalidTerminal;
      IME_TRY_ASSIGN(segment, selected_segment(action, tail, tail, next_selection_));
      // The final native row joins the copied operations and selections, so the target and token
      // steps below treat it like the earlier ones.
      operations.push_back(
          {TraceOperation::Select{tail, tail, action.publication(), action.index(), next_selection_}});
      selections.push_back(std::move(segment));
      resolved.native_word = resolved.tokens = true;
      resolved.first_proposal = action.index() == 0 && selections_.empty() && page.keys() == tail;
    } else if (row.from_native_page()) {
      if (*row.consumed() != tail.size()) return ChoiceEventError::kInvalidTerminal;
      resolved.final_tokens = row.tokens();
      // A raw row taken with no earlier selection leaves the committed words unknown, and its
      // tokens are then not used.
      resolved.tokens = std::holds_alternative<PublishedRow::Overlay>(row.value) || !selections_.empty();
    }
    // Host rows arrive here with only text and kind set, so their evidence holds neither words nor
    // a native target.
    return {};
  };
  IME_TRY(std::visit(
      Overloaded{[&](const TerminalTarget::Action& action) { return resolve_action(action.action); },
                 [&](const TerminalTarget::Finish&) -> EventStatus {
                   // Finishing adds no text, so it needs an empty tail and at least one selection
                   // to commit.
                   if (!tail.empty() || selections_.empty()) return ChoiceEventError::kInvalidTerminal;
                   resolved.composed = committed_text;
                   resolved.row_kind = selections_.back().published_row().kind();
                   // Only permits a native target; native_target still returns nothing if some
                   // selection was not a decoded row.
                   resolved.native_word = resolved.tokens = true;
                   return {};
                 },
                 [&](const TerminalTarget::RawText& raw) -> EventStatus {
                   if (!valid_text(raw.text) || tail.empty()) return ChoiceEventError::kInvalidTerminal;
                   resolved.composed = committed_text + raw.text;
                   resolved.row_kind = kRawRowKind;
                   return {};
                 },
                 [&](const TerminalTarget::PlainText& plain) -> EventStatus {
                   // Unlike raw text, plain text may come with an empty tail.
                   if (!valid_text(plain.text)) return ChoiceEventError::kInvalidTerminal;
                   resolved.composed = committed_text + plain.text;
                   resolved.row_kind = kHostTextRowKind;
                   return {};
                 }},
      target.value));

  // The rule runs one way: these two gestures demand their row kind, while a raw or host-whole row
  // may also come with another gesture.
  if ((gesture == kRawGesture && resolved.row_kind != kRawRowKind) ||
      (gesture == kHostWholeGesture && resolved.row_kind != kHostWholeRowKind))
    return ChoiceEventError::kInvalidTerminal;
  if (!host_agrees(host, resolved.composed)) return ChoiceEventError::kHostTextMismatch;

  std::optional<NativeTarget> native;
  if (resolved.native_word) {
    IME_TRY_ASSIGN(word, native_target(selections, resolved.composed));
    native = std::move(word);
  }
  std::vector<std::string> tokens;
  if (resolved.tokens) {
    // Words follow selection order. After a native final row final_tokens is empty, since that row
    // is already among the selections.
    for (const SelectedSegment& segment : selections) {
      std::vector<std::string> words = segment.published_row().tokens();
      tokens.insert(tokens.end(), std::make_move_iterator(words.begin()),
                    std::make_move_iterator(words.end()));
    }
    tokens.insert(tokens.end(), resolved.final_tokens.begin(), resolved.final_tokens.end());
  }

  choice_receipt::OwnedChoiceQuery query = config_.query.with_keys_context(input.keys, config_.query.context);
  // A lock changed the keys, so what the engine first proposed was for other keys.
  const bool is_default = query == typed_query && resolved.first_proposal;
  // Operations, selections and both queries are moved from here, so everything derived from them,
  // is_default included, has to be computed before.
  auto evidence = std::make_shared<const ChoiceEvidence>(
      ChoiceEvidence{target, config_, std::move(operations), publications_, std::move(selections),
                     std::move(query), std::move(typed_query), std::move(input), host, std::move(tokens),
                     std::move(native), is_default, resolved.row_kind, gesture});
  // Identity and sequence tie the result to this state of the trace; accept compares both.
  return ProspectiveAcceptance{identity_, std::move(evidence), sequence_};
}

Result<std::optional<AcceptedChoice>, ChoiceEventError> ChoiceTrace::accept(
    const ProspectiveAcceptance& prospective, bool learn, const EngineStamp& current,
    std::uint64_t command_sequence) {
  IME_TRY(check_open());
  // A result made by another trace, or under another sequence number, is refused even when nothing
  // is to be learned.
  if (prospective.trace != identity_ || prospective.sequence != sequence_)
    return ChoiceEventError::kStaleProspective;
  // Declining to learn returns before the authority check and leaves the trace unaccepted.
  if (!learn) return std::optional<AcceptedChoice>();
  if (!current.same_authority(config_.authority)) return ChoiceEventError::kWrongAuthority;
  // Set after the last check, so a refused acceptance does not mark the trace.
  accepted_ = true;
  return std::optional(AcceptedChoice{prospective.evidence, command_sequence, current.choice_revision});
}

}  // namespace ime::choice_event
