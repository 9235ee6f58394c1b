#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/native_choice_trace.h"
#include "TolvCore/Session/text_client.h"

namespace tolv::core {

// A leading part of a Chinese composition the user chose while the rest of
// the keys stay composing.
struct PendingChineseSegment {
  Candidate candidate;       // its word is the segment's text
  std::string consumedKeys;  // the keys it covered when chosen
  // The choice recorded in the composition's trace; none without a trace or
  // a candidate the engine can act on.
  std::optional<NativeChoiceSelection> selection;
  bool tailEdited = false;  // keys were typed or deleted after the choice
};

// The host editor around an empty selection, for Chinese queries that have
// no composition of their own in the host.
struct ChineseEditorSnapshot {
  static constexpr std::int64_t kBeforeUnits = 65;
  static constexpr std::int64_t kAfterUnits = 32;

  ClientIdentity client;
  HostTextRange selection;  // always a caret
  std::optional<HostTextRange> marked;
  std::int64_t length = 0;
  std::vector<std::uint16_t> before;  // at most 65 units before the caret
  std::vector<std::uint16_t> after;   // at most 32 units after it

  friend bool operator==(const ChineseEditorSnapshot&, const ChineseEditorSnapshot&) = default;
};

// Where a Chinese composition sits in the host: every field stays the same
// while only the composition changes, so any change means the document was
// edited outside it.
struct ChineseCompositionBoundary {
  ClientIdentity client;
  std::int64_t anchor = 0;            // where the composition starts
  std::int64_t bodyLength = 0;        // the document length without the composition
  std::vector<std::uint16_t> before;  // up to 65 units before the anchor
  std::vector<std::uint16_t> after;   // up to 32 units after the composition

  // The host as it is now: its boundary, the marked text it reports, and
  // whether the caret sits right at the end of that marked text.
  struct Seen;
  // None when the host could not be read.
  using Observation = std::optional<Seen>;

  enum class Comparison {
    undecided,  // cannot tell (yet)
    intact,     // the host shows our marked text in place
    edited,     // the host was changed outside the composition
  };

  friend bool operator==(const ChineseCompositionBoundary&, const ChineseCompositionBoundary&) = default;
};

struct ChineseCompositionBoundary::Seen {
  ChineseCompositionBoundary boundary;
  std::optional<std::string> markedText;
  bool caretAtMarkedEnd = false;
};

// A Chinese composition typed into a live client.
struct ChineseCompositionInput {
  ClientIdentity client;
  std::uint64_t editorSession = 0;
  std::uint64_t composition = 0;
  std::optional<ChineseCompositionBoundary> boundary;

  friend bool operator==(const ChineseCompositionInput&, const ChineseCompositionInput&) = default;
};

// What a Chinese query is bound to: the session's own composition, or,
// without one (direct mode), the host editor as it was.
using ChineseInputIdentity = std::variant<ChineseCompositionInput, ChineseEditorSnapshot>;

}  // namespace tolv::core
