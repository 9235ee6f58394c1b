#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Base/result.h"

namespace tolv::core {

class PhraseStore;

// Imports text replacements kept by another computer's keyboard settings (a
// copy of that SQLite database, chosen by the user and opened read-only and
// immutable) into the phrase store as phrases with the id "c:<shortcut>", so
// that importing again updates them instead of adding copies. This system
// keeps no such database of its own, so there is no file to fall back on:
// without a chosen file the import finds nothing (notFound).
class SystemTextReplacements {
 public:
  struct ImportSummary {
    std::size_t total = 0;             // rows read
    std::size_t imported = 0;          // rows stored
    std::size_t skippedInvalid = 0;    // shortcut or phrase breaks the phrase rules
    std::size_t skippedDuplicate = 0;  // already stored with the same shortcut and text
    bool operator==(const ImportSummary&) const = default;
  };

  struct ImportError {
    enum class Kind { notFound, cannotOpen, queryFailed, cannotSave };
    Kind kind;
    // The database path (notFound; empty when none was chosen) or SQLite's
    // message.
    std::string detail;

    // The text shown to the user.
    std::string description() const;
    bool operator==(const ImportError&) const = default;
  };

  using Pairs = std::vector<std::pair<std::string, std::string>>;

  // (shortcut, phrase) of every entry not marked deleted whose shortcut and
  // phrase are both present and non-empty, in the order SQLite gives them,
  // from the chosen database file.
  static Result<Pairs, ImportError> read(std::optional<std::string_view> databasePath);
  // Reads, then stores each valid new or changed pair with `upsert`; on a read
  // error nothing in `store` changes. A phrase that cannot be written stops
  // the import with `cannotSave` (rows stored before it stay).
  static Result<ImportSummary, ImportError> importInto(PhraseStore& store,
                                                       std::optional<std::string_view> databasePath);
};

}  // namespace tolv::core
