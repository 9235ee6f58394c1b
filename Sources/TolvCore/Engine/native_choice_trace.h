#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <ime_core.h>

#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Engine/native_choice_action.h"
#include "TolvCore/Engine/native_choice_page.h"
#include "TolvCore/Engine/native_engine_owner.h"
#include "TolvCore/Engine/native_slot.h"

namespace tolv::core {

// A segment selection recorded in a trace; undoing it consumes the handle.
using NativeChoiceSelection = NativeSlot<ImeOwnerSelection, ime_owner_selection_free>;
// What accepting the composition now would teach; the engine takes it over
// when it queues that learning.
using NativeChoiceProspective = NativeSlot<ImeOwnerProspective, ime_owner_prospective_free>;

// Why a shown list could not be published: the engine's failure, or a row
// that does not fit the page (`changedPrefix`, `invalidNativeResult`).
using NativeChoicePublishFailure = std::variant<NativeEngineOwner::Failure, ChineseQueryFailure>;

// The inserted range inside the text around an insertion, in UTF-16 code
// units, as the host counts it.
struct Utf16Range {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// The engine's record of one Chinese composition: the lists it showed, the
// segments the user selected and the action that finally committed text,
// from which the learning of the commit is computed. One per composition;
// it keeps its owner alive. The input session uses it on one thread.
class NativeChoiceTrace {
 public:
  // Starts the trace of the composition `composition` in editor `editor`.
  // `layout` is the keyboard layout of the keys (0 full, 1 digits, 2 shared
  // letters), `fuzzy` the fuzzy-syllable mask, `context` the words before the
  // composition and `previous` the words committed just before it. Fails
  // with -2 when the owner is closed and with -5 while a change of model or
  // policy is still queued: the trace would record against a view about to
  // be replaced.
  static core::Result<NativeChoiceTrace, NativeEngineOwner::Failure> create(
      std::shared_ptr<NativeEngineOwner> owner, std::uint64_t editor, std::uint64_t composition,
      const std::string& keys, std::uint32_t layout, std::uint32_t fuzzy, bool traditional,
      std::span<const std::string> context, std::span<const std::string> previous);

  // Records the candidates shown for `page` and gives them back, in order,
  // each with its engine action. `phraseIDs` holds the phrase identifier of
  // the candidate at the same position, where it has one; `queryKeys` are
  // the keys the list answers. A candidate whose row belongs to an earlier
  // page of the query is matched to the same row of this one; when this page
  // has no such row the list no longer continues what was shown
  // (`changedPrefix`). An engine candidate without a row is
  // `invalidNativeResult`.
  core::Result<std::vector<Candidate>, NativeChoicePublishFailure> publish(
      const NativeChoicePage& page, std::span<const Candidate> candidates,
      std::span<const std::optional<std::string>> phraseIDs, const std::string& queryKeys);

  // Records that the row of `action` was chosen, putting in `text` for the
  // leading part `consumed` of the keys.
  core::Result<NativeChoiceSelection, NativeEngineOwner::Failure> select(const NativeChoiceAction& action,
                                                                       const std::string& text,
                                                                       const std::string& consumed);

  // What committing now would teach: the gesture that ends the composition
  // (`actionKind`, 0 to 6), its target (`targetKind`: 0 the given action, 1
  // nothing beyond the selections, 2 the keys as raw text `literal`, 3 the
  // host's own text `literal`), and the host's insertion: `inserted` placed
  // at `range` of the text `logical` around it afterwards.
  core::Result<NativeChoiceProspective, NativeEngineOwner::Failure> prospective(
      std::uint32_t actionKind, std::uint32_t targetKind, const NativeChoiceAction* action,
      const std::string& literal, const std::string& logical, const std::string& inserted, Utf16Range range);

  // Queues the learning of the commit on the owner's writer and answers its
  // ticket, for a query that must read what it teaches. The engine takes the
  // prospective over. When there is nothing to learn it fails with -3 and
  // the prospective keeps its handle.
  core::Result<std::shared_ptr<NativeEngineOwner::Ticket>, NativeEngineOwner::Failure> accept(
      NativeChoiceProspective& prospective);

  // The trace handle, for the engine's own tail edits and undoing.
  ImeOwnerTrace* pointer() const { return trace_.pointer(); }
  const std::shared_ptr<NativeEngineOwner>& owner() const { return owner_; }

 private:
  NativeChoiceTrace(std::shared_ptr<NativeEngineOwner> owner, ImeOwnerTrace* trace);

  std::shared_ptr<NativeEngineOwner> owner_;
  NativeSlot<ImeOwnerTrace, ime_owner_trace_free> trace_;
};

}  // namespace tolv::core
