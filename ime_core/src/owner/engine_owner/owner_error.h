#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "learning/choice_event/choice_event_error.h"
#include "owner/choice_commit/commit_outcome.h"
#include "owner/writer_ownership/owned_user_model.h"

namespace ime::engine_owner {

// Why an owner operation or command failed. The kinds in this order; the
// last four carry what failed.
struct OwnerError {
  enum class Kind : std::uint8_t {
    kClosed,          // closing or closed, or the engine was taken by the published close
    kReadOnly,        // the operation needs a writer
    kWrongOwner,      // a trace, page or token choice of another owner
    kWrongOrder,      // finished work out of order, or an acceptance older than the last learned
    kStaleAuthority,  // made under another authority or generation, or the view moved under the work
    kStaleQuery,      // a page of an older view
    kWriterChanged,   // another writer took over the model file before an acceptance was learned
    kOverflow,        // a counter would pass the largest u64
    kEvent,           // a choice trace refused: `event`
    kChoice,          // the accepted-choice commit failed: `choice`
    kStorage,         // an input/output failure: `storage`
    kQuery,           // an analysis, publication or budget failure: `text`
  };

  Kind kind = Kind::kClosed;
  std::variant<std::monostate, choice_event::ChoiceEventError, choice_commit::CommitError,
               writer_ownership::IoError, std::string>
      payload;

  static OwnerError of(Kind kind) { return {kind, std::monostate{}}; }
  static OwnerError event(choice_event::ChoiceEventError error) { return {Kind::kEvent, error}; }
  static OwnerError choice(choice_commit::CommitError error) { return {Kind::kChoice, std::move(error)}; }
  static OwnerError storage(writer_ownership::IoError error) { return {Kind::kStorage, std::move(error)}; }
  static OwnerError query(std::string text) { return {Kind::kQuery, std::move(text)}; }

  // "Closed", ..., Event(AlreadyAccepted), Choice(<commit error>),
  // Storage(<kind>: <message>), Query("<message>").
  std::string debug_text() const;
};

}  // namespace ime::engine_owner
