#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "learning/choice_event/choice_event_error.h"
#include "learning/choice_event/choice_evidence.h"
#include "learning/choice_event/input_sources.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_event/trace_record.h"
#include "learning/choice_event/ui_publication.h"

namespace ime::choice_event {

// The syllables last published for locking, and the input state they were
// published for.
struct SyllablePublication {
  std::vector<std::size_t> indices;
  std::shared_ptr<const NativePage> page;
  std::uint64_t sequence = 0;
};

// The engine's record of one Chinese composition, from its start until it
// is accepted: the pages shown, the edits, selections, undos and syllable
// locks, in order. Every call is checked against the trace's state and the
// ticket of the page it names, so that learning only ever sees a consistent
// history; a refused call returns its error and changes nothing. Accepting
// seals the trace: every later call is AlreadyAccepted.
class ChoiceTrace {
 public:
  // WrongContext for an empty authority, more context words than the limit,
  // a context word or token that is not valid text, or keys holding a NUL or
  // longer than the analysis decodes on the layout.
  static Result<ChoiceTrace, ChoiceEventError> create(TraceConfig config);

  // Whether a page computed under this ticket may serve this composition:
  // the trace's owner authority (any choice revision), the trace's layout,
  // fuzzy mask and script, and the context the selections so far imply.
  EventStatus validate_ticket(const NativePage& page) const;

  // Records a publication whose page was computed for the tail, or for an
  // earlier tail that only appends have extended since.
  EventStatus publish(const UiPublicationRef& publication);
  // Offers syllables of a keypad or shared-letter page for locking.
  EventStatus publish_syllables(const NativePageRef& page, std::vector<std::size_t> indices);
  // Changes the tail from `before` to `after`; InvalidEdit for an `after`
  // longer than the analysis decodes, which ends what the trace can follow.
  EventStatus edit_tail(EditKind kind, std::string_view before, std::string_view after);
  // The selection that choosing `consumed` out of `text` through the row
  // would make, checked against the trace without changing it.
  Result<SelectedSegment, ChoiceEventError> selected_segment(const PublishedActionRef& action,
                                                             std::string_view text, std::string_view consumed,
                                                             std::uint64_t selection) const;
  // Chooses a leading part of the tail; gives the selection's identifier.
  Result<std::uint64_t, ChoiceEventError> select(const PublishedActionRef& action, std::string_view text,
                                                 std::string_view consumed);
  // Undoes the newest selection, which must carry this identifier.
  EventStatus undo_select(std::uint64_t selection);
  // Locks the letters of a published syllable: `after` must be `before` with
  // the syllable spelt out (in capitals on shared-letter keys) and an
  // apostrophe behind it.
  EventStatus lock_syllable(const NativeSyllableRef& syllable, std::string_view before,
                            std::string_view after);

  // What accepting the composition with this final action and insertion
  // would teach; reads the trace and never changes it.
  Result<ProspectiveAcceptance, ChoiceEventError> prospective(std::uint8_t gesture,
                                                              const TerminalTarget& target,
                                                              const HostInsertion& host) const;
  // Accepts a prospective acceptance of the trace's present state. Without
  // `learn` nothing happens and the trace stays open; with it the trace is
  // sealed and the evidence handed out with the owner's command sequence
  // and choice revision.
  Result<std::optional<AcceptedChoice>, ChoiceEventError> accept(const ProspectiveAcceptance& prospective,
                                                                 bool learn, const EngineStamp& current,
                                                                 std::uint64_t command_sequence);

  const TraceConfig& config() const { return config_; }
  const std::string& text() const { return text_; }  // the tail
  const std::vector<TraceOperation>& operations() const { return operations_; }
  const std::vector<std::shared_ptr<const UiPublication>>& publications() const { return publications_; }
  const std::vector<SelectedSegment>& selections() const { return selections_; }
  const InputSources& locks() const { return locks_; }
  const std::optional<SyllablePublication>& syllables() const { return syllables_; }
  std::uint64_t sequence() const { return sequence_; }
  std::uint64_t next_selection() const { return next_selection_; }
  bool accepted() const { return accepted_; }

 private:
  explicit ChoiceTrace(TraceConfig config);

  // AlreadyAccepted once sealed.
  EventStatus check_open() const;
  // Overflow when the input cannot change once more.
  EventStatus check_sequence() const;
  bool is_published(const UiPublication* publication) const;
  // Where the tail begins in the whole input.
  std::uint64_t committed_length() const;

  TraceConfig config_;
  std::string text_;
  std::vector<TraceOperation> operations_;
  std::vector<std::shared_ptr<const UiPublication>> publications_;
  std::vector<SelectedSegment> selections_;
  InputSources locks_;
  std::optional<SyllablePublication> syllables_;
  std::shared_ptr<const TraceIdentity> identity_;
  std::uint64_t sequence_ = 0;  // raised by every change of the input
  std::uint64_t next_selection_ = 1;
  bool accepted_ = false;
};

}  // namespace ime::choice_event
