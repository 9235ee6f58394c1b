#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "learning/choice_event/trace_record.h"
#include "learning/choice_event/ui_publication.h"
#include "learning/choice_receipt/choice_query.h"

namespace ime::choice_event {

// The final action of a composition.
struct TerminalTarget {
  // A row of a publication.
  struct Action {
    PublishedActionRef action;
  };
  // The end of an input that selections consumed entirely.
  struct Finish {};
  // The remaining keys committed as they are; counts as a raw row.
  struct RawText {
    std::string text;
  };
  // A text of the host's own; counts as a host text row.
  struct PlainText {
    std::string text;
  };

  std::variant<Action, Finish, RawText, PlainText> value;
};

// Gestures tied to a row kind; the others are only recorded.
inline constexpr std::uint8_t kRawGesture = 3;        // only for a raw row
inline constexpr std::uint8_t kHostWholeGesture = 4;  // only for a host row of the whole input

// What the host is about to insert into the client.
struct HostInsertion {
  std::string literal;  // the inserted text
  std::string logical;  // the client's text around it, as the host sees it after inserting
  // The range of the inserted text in `logical`, in UTF-16 code units.
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// A lock's span in the input as it stands and in the input as typed.
struct LockSpan {
  std::uint64_t keys_start = 0;
  std::uint64_t keys_end = 0;
  std::uint64_t typed_start = 0;
  std::uint64_t typed_end = 0;

  friend bool operator==(const LockSpan&, const LockSpan&) = default;
};

// The whole input of a composition.
struct ChoiceInput {
  std::string keys;             // consumed parts of the selections, then the tail; locks in locked form
  std::string typed;            // the same with every lock turned back into its typed keys
  std::vector<LockSpan> spans;  // one per lock, in lock order
};

// The chosen word when the whole composition is made of decoded rows.
struct NativeTarget {
  std::string text;      // the composed text, the host's literal
  std::string arc_text;  // the texts of all word arcs of all selected paths
  std::string reading;   // their readings joined by apostrophes
};

// What accepting a composition would teach: the trace's history up to the
// final action, checked against what the host inserts. Immutable.
struct ChoiceEvidence {
  TerminalTarget target;
  TraceConfig config;
  std::vector<TraceOperation> operations;  // with a final selection for a native row
  std::vector<std::shared_ptr<const UiPublication>> publications;
  std::vector<SelectedSegment> selections;       // with the final segment for a native row
  choice_receipt::OwnedChoiceQuery query;        // the trace's query over the input's keys
  choice_receipt::OwnedChoiceQuery typed_query;  // and over the keys as typed
  ChoiceInput input;
  HostInsertion host;
  std::vector<std::string> tokens;  // the committed words
  std::optional<NativeTarget> native;
  bool is_default = false;  // the engine's first proposal for the unchanged input
  std::uint8_t row_kind = 0;
  std::uint8_t gesture = 0;
};

// Marks the trace a prospective acceptance was made from: matched by address.
struct TraceIdentity {};

struct ProspectiveAcceptance {
  std::shared_ptr<const TraceIdentity> trace;
  std::shared_ptr<const ChoiceEvidence> evidence;
  std::uint64_t sequence = 0;  // the trace's when it was made
};

// An acceptance the owner turns into an accepted-choice command.
struct AcceptedChoice {
  std::shared_ptr<const ChoiceEvidence> evidence;
  std::uint64_t command_sequence = 0;
  std::uint64_t choice_revision = 0;  // of the owner's stamp at acceptance
};

}  // namespace ime::choice_event
