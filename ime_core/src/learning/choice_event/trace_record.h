#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "learning/choice_event/engine_stamp.h"
#include "learning/choice_event/native_page.h"
#include "learning/choice_event/ui_publication.h"
#include "learning/choice_receipt/choice_query.h"

namespace ime::choice_event {

// What a composition's trace is started with; kept whole and copied into
// every prospective acceptance.
struct TraceConfig {
  EngineStamp authority;  // the owner's stamp when the trace began
  choice_receipt::OwnedChoiceQuery query;
  std::vector<std::string> tokens;  // the host's context for learning the committed words
  std::uint64_t context_limit = 0;  // the most context words a page query carries
  // The host's identities of its editor session and of the composition:
  // carried into the evidence, never read by the trace.
  std::uint64_t editor = 0;
  std::uint64_t composition = 0;

  friend bool operator==(const TraceConfig&, const TraceConfig&) = default;
};

// The kinds of an edit of the tail.
enum class EditKind : std::uint8_t { kAppend = 0, kTruncate = 1, kReplace = 2 };

// One change of the input, oldest first in the trace.
struct TraceOperation {
  struct Edit {
    std::string before;
    std::string after;
    EditKind kind = EditKind::kAppend;
  };
  struct Select {
    std::string text;      // the whole tail at the time
    std::string consumed;  // its chosen leading part
    std::shared_ptr<const UiPublication> publication;
    std::size_t row = 0;
    std::uint64_t selection = 0;
  };
  struct Undo {
    std::uint64_t selection = 0;
  };
  struct Lock {
    std::shared_ptr<const NativePage> page;
    std::size_t syllable = 0;
    std::string before;
    std::string after;
  };

  std::variant<Edit, Select, Undo, Lock> value;
};

// A leading part of the tail chosen through a published row.
struct SelectedSegment {
  std::string text;      // the whole tail when the selection was made
  std::string consumed;  // the leading part of it the row consumed
  std::shared_ptr<const UiPublication> publication;
  std::size_t row = 0;
  std::uint64_t selection = 0;

  const PublishedRow& published_row() const { return publication->rows[row]; }
  // The chosen native row, when the selected row is one.
  std::optional<NativeActionRef> native_action() const;
};

}  // namespace ime::choice_event
