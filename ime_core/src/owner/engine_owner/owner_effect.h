#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "owner/choice_commit/commit_outcome.h"
#include "owner/engine_owner/owner_error.h"

namespace ime::engine_owner {

// What a command did, as its caller learns it. The alternatives' order is
// the effects' order.
struct OwnerEffect {
  struct Committed {
    choice_commit::CommitSummary summary;
  };
  struct AlreadyCommitted {
    std::uint64_t revision = 0;  // the model revision that already holds the command
  };
  struct NotLearned {};
  struct ModelPublished {
    std::uint64_t revision = 0;  // of the published choice model
  };
  struct Refreshed {};
  struct SnapshotTaken {
    std::optional<std::string> snapshot;
  };
  struct OwnerClosed {};
  struct WordsImported {
    std::uint64_t revision = 0;
    std::uint64_t count = 0;
  };
  struct Configured {};
  struct OverlayLoaded {
    std::uint64_t accepted = 0;
    std::uint64_t skipped = 0;
  };
  struct OverlayUnloaded {
    bool removed = false;
  };

  std::variant<Committed, AlreadyCommitted, NotLearned, ModelPublished, Refreshed, SnapshotTaken, OwnerClosed,
               WordsImported, Configured, OverlayLoaded, OverlayUnloaded>
      value;

  template <class Kind>
  bool is() const {
    return std::holds_alternative<Kind>(value);
  }
};

// The outcome of one command: its effect or its error.
using CommandResult = std::variant<OwnerEffect, OwnerError>;

}  // namespace ime::engine_owner
