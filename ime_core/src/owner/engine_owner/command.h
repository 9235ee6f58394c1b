#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "learning/choice_event/choice_evidence.h"

namespace ime::engine_owner {

// One change of the engine's query settings.
struct OwnerSetting {
  struct Incognito {
    bool on = false;
  };
  struct RecallFlags {
    std::uint32_t flags = 0;  // switch i at bit i; bits 10 and above are ignored
  };
  struct PhraseInComplete {
    bool on = false;
  };
  struct CacheGamma {
    double gamma = 0;  // checked when the work is prepared
  };
  struct LoadOverlay {
    std::string id;
    std::string text;
  };
  struct UnloadOverlay {
    std::string id;
  };

  std::variant<Incognito, RecallFlags, PhraseInComplete, CacheGamma, LoadOverlay, UnloadOverlay> value;
};

// One change queued for the writer cycle. The alternatives' order gives each
// kind its code.
struct Command {
  struct AcceptChoice {
    std::string authority;  // the owner's authority when the trace began
    choice_event::AcceptedChoice accepted;
  };
  struct AcceptTokens {
    std::vector<std::string> tokens;
    std::vector<std::string> previous;
    std::string authority;
  };
  struct Reset {};
  struct Import {
    std::string snapshot;
    bool merge = false;
  };
  struct ImportSingleWords {
    std::vector<std::string> words;
  };
  struct Reject {
    std::string word;
  };
  struct Unlearn {
    std::vector<std::string> words;
  };
  struct Configure {
    OwnerSetting setting;
  };
  struct Refresh {};
  struct Snapshot {};
  struct Close {};

  std::variant<AcceptChoice, AcceptTokens, Reset, Import, ImportSingleWords, Reject, Unlearn, Configure,
               Refresh, Snapshot, Close>
      value;

  std::uint8_t code() const { return static_cast<std::uint8_t>(value.index()); }
  template <class Kind>
  bool is() const {
    return std::holds_alternative<Kind>(value);
  }
};

}  // namespace ime::engine_owner
