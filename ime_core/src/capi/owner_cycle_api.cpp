// The writer cycle of an owner in the C interface, one function per step,
// and the result record the host reads each command's outcome from.

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "capi/boundary.h"
#include "capi/last_error.h"
#include "capi/owner_boundary.h"
#include "capi/owner_handles.h"
#include "ime_core.h"
#include "learning/choice_projection/budget.h"

namespace {

using ime::capi::empty_slot;
using ime::capi::kOwnerBadArgument;
using ime::capi::kOwnerOk;
using ime::capi::owner_bad_argument;
using ime::capi::owner_cstring;
using ime::engine_owner::OwnerEffect;
using ime::engine_owner::OwnerError;
using ime::model_publication::PublicationOutcome;
using ime::writer_ownership::Durability;

// Outcomes exclude one another, while the flags are separate bits that can be combined: a recovery
// after a revision change gives 1 | 4 = 5. An outcome left at 0 means that none of the three was
// set.
constexpr uint32_t kOutcomeChanged = 1;
constexpr uint32_t kOutcomeUnconfirmed = 2;
constexpr uint32_t kOutcomeNotLearned = 3;
constexpr uint32_t kFlagRevision = 1;
constexpr uint32_t kFlagNothingWritten = 2;
constexpr uint32_t kFlagRecovery = 4;
constexpr uint32_t kFlagSnapshot = 8;

// The summary's values of an effect.
void fill_effect(ImeOwnerResultSummary& summary, std::optional<std::string>& snapshot,
                 const OwnerEffect& effect) {
  // For effects that carry a revision. The summary starts zeroed, so the flag is what tells a host
  // that model_revision was filled in, even if the revision itself is 0.
  auto changed = [&](uint32_t code, uint64_t revision) {
    summary.outcome = kOutcomeChanged;
    summary.effect = code;
    summary.model_revision = revision;
    summary.flags |= kFlagRevision;
  };
  std::visit(
      [&](const auto& value) {
        using Effect = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Effect, OwnerEffect::Committed>) {
          changed(1, value.summary.model_revision);
        } else if constexpr (std::is_same_v<Effect, OwnerEffect::AlreadyCommitted>) {
          changed(2, value.revision);
        } else if constexpr (std::is_same_v<Effect, OwnerEffect::NotLearned>) {
          summary.outcome = kOutcomeNotLearned;
        } else if constexpr (std::is_same_v<Effect, OwnerEffect::ModelPublished>) {
          changed(3, value.revision);
        } else if constexpr (std::is_same_v<Effect, OwnerEffect::SnapshotTaken>) {
          // The outcome stays 0 here, as it does for the other effects that do not go through
          // `changed` or NotLearned. Without a snapshot the effect code is still 4, but the flag
          // stays clear and the record's text stays empty.
          summary.effect = 4;
          if (value.snapshot) {
            snapshot = owner_cstring(*value.snapshot);
            summary.flags |= kFlagSnapshot;
          }
        } else if constexpr (std::is_same_v<Effect, OwnerEffect::OwnerClosed>) {
          summary.effect = 5;
        } else if constexpr (std::is_same_v<Effect, OwnerEffect::Configured>) {
          summary.effect = 6;
        } else if constexpr (std::is_same_v<Effect, OwnerEffect::OverlayLoaded>) {
          summary.effect = 7;
          summary.accepted_rows = value.accepted;
          summary.skipped_rows = value.skipped;
        } else if constexpr (std::is_same_v<Effect, OwnerEffect::OverlayUnloaded>) {
          summary.effect = 8;
          // The row count doubles as a yes or no: 1 when an overlay was removed, 0 when there was
          // none to remove.
          summary.accepted_rows = value.removed ? 1 : 0;
        } else if constexpr (std::is_same_v<Effect, OwnerEffect::WordsImported>) {
          changed(9, value.revision);
          summary.accepted_rows = value.count;
        } else {
          // Stops the build when the variant gains an alternative that has no branch above, which
          // would otherwise be reported as a refresh with code 10.
          static_assert(std::is_same_v<Effect, OwnerEffect::Refreshed>);
          summary.effect = 10;
        }
      },
      effect.value);
}

// The record of a finished command; later steps overwrite earlier ones.
OwnerResultRecord result_record(const ime::engine_owner::FinishedOwnerWork& finished) {
  // Starts from a zeroed summary and empty texts, then applies the effect or error, the
  // durability, the ownership error and the abort error in that order. The order matters because
  // there is room for one error text and the last step that has one wins.
  OwnerResultRecord record;
  ImeOwnerResultSummary& summary = record.summary;
  summary.sequence = finished.ticket->sequence;
  if (const auto* effect = std::get_if<OwnerEffect>(&finished.result)) {
    fill_effect(summary, record.snapshot, *effect);
  } else {
    const auto& error = std::get<OwnerError>(finished.result);
    summary.error_code = ime::capi::owner_error_code(error);
    record.error = owner_cstring(error.debug_text());
  }
  // A publication outcome replaces whatever outcome the effect set, but the effect code, the
  // revision and the flags already present remain. kNotWritten still counts as changed and merely
  // adds its flag.
  if (const std::optional<PublicationOutcome>& durability = finished.durability) {
    summary.outcome = kOutcomeChanged;
    if (durability->durability.kind == Durability::Kind::kNotWritten) summary.flags |= kFlagNothingWritten;
    if (durability->durability.kind == Durability::Kind::kFailed) {
      summary.outcome = kOutcomeUnconfirmed;
      record.error = owner_cstring(durability->durability.error->message());
    }
    // Comes after the write failure so that its message takes precedence. If the write failed and
    // ownership also has an error, the outcome is 2, the recovery flag is set and the text is the
    // ownership error's.
    if (durability->ownership && durability->ownership->error) {
      summary.outcome = kOutcomeUnconfirmed;
      summary.flags |= kFlagRecovery;
      record.error = owner_cstring(durability->ownership->error->message());
    }
  }
  // Adds the recovery flag and replaces the text, but leaves the outcome as the earlier steps set
  // it.
  if (finished.abort_error) {
    summary.flags |= kFlagRecovery;
    record.error = owner_cstring(finished.abort_error->message());
  }
  return record;
}

// The time budget: whole seconds and the remaining milliseconds as
// nanoseconds.
ime::choice_projection::Budget budget_of(uint64_t milliseconds, uint64_t steps) {
  // 2500 ms becomes 2 seconds and 500,000,000 nanoseconds. The remainder is at most 999 ms, so the
  // product stays at or below 999,000,000 and fits the 32-bit field.
  return ime::choice_projection::Budget(
      {milliseconds / 1000, static_cast<std::uint32_t>(milliseconds % 1000 * 1'000'000)}, steps);
}

// Checks three levels: the slot pointer, the handle in it, and the work inside the handle, which
// is gone once a preparation has started.
bool holds_work(DetachedOwnerWork** work) { return work != nullptr && *work != nullptr && (*work)->work; }

// Takes the detached work out, prepares it with `prepare` and hands the
// prepared work on.
template <class Prepare>
int32_t prepared(DetachedOwnerWork** work, PreparedOwnerWork** out, Prepare prepare) {
  // A moved-from optional still counts as full, so the reset is needed to mark the handle as
  // consumed. It comes before `prepare` runs: should that throw, the handle stays in its slot but
  // holds_work refuses it from then on.
  ime::engine_owner::DetachedOwnerWork detached = std::move(*(*work)->work);
  (*work)->work.reset();
  *out = new PreparedOwnerWork{prepare(std::move(detached))};
  // Deletes the emptied handle and nulls the caller's slot, after the output slot has its new
  // handle.
  ime::capi::free_slot(work);
  return kOwnerOk;
}

}  // namespace

extern "C" {

// The cycle runs begin_next, then prepare or reject_invalidated_store, then publish, finish and
// finish_next. Each step after the first takes the slot filled by the one before and empties it on
// success, so a host cannot run the same step twice on one handle.
int32_t ime_owner_begin_next(ImeEngineOwner* owner, DetachedOwnerWork** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (owner == nullptr) return owner_bad_argument("null owner");
    auto work = owner->owner.begin_next();
    if (!work) return ime::capi::owner_failure(work.error());
    // Success without work: 1 is returned, the output slot stays null and no message is recorded.
    if (!*work) return 1;
    *out = new DetachedOwnerWork{std::move(**work)};
    return kOwnerOk;
  });
}

int32_t ime_owner_prepare(DetachedOwnerWork** work, uint64_t time_budget_ms, uint64_t step_budget,
                          PreparedOwnerWork** out, double decay) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (!holds_work(work)) return owner_bad_argument("null or consumed work");
    // The isfinite test is what catches NaN, since both comparisons are false for it. The bounds 0
    // and 1 themselves are accepted. All checks come before the work is taken, so a refused call
    // leaves the handle usable.
    if (!std::isfinite(decay) || decay < 0 || decay > 1) return owner_bad_argument("invalid decay");
    return prepared(work, out, [&](ime::engine_owner::DetachedOwnerWork detached) {
      ime::choice_projection::Budget budget = budget_of(time_budget_ms, step_budget);
      return std::move(detached).prepare(budget, decay);
    });
  });
}

int32_t ime_owner_reject_invalidated_store(DetachedOwnerWork** work, PreparedOwnerWork** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (!holds_work(work)) return owner_bad_argument("null or consumed work");
    // Consumes the detached work just as ime_owner_prepare does and yields the same kind of
    // handle, so the cycle goes on with publish either way.
    return prepared(work, out, [](ime::engine_owner::DetachedOwnerWork detached) {
      return std::move(detached).reject_invalidated_store();
    });
  });
}

int32_t ime_owner_publish(ImeEngineOwner* owner, PreparedOwnerWork** prepared, ImeOwnerFinalization** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (owner == nullptr || prepared == nullptr || *prepared == nullptr || !(*prepared)->work)
      return owner_bad_argument("null owner or prepared work");
    auto published = owner->owner.publish(std::move(*(*prepared)->work));
    // publish answers either with a finalization or with the work it would not take. Returned work
    // goes back into the same handle and the slot is left alone, so the host can still publish it
    // with the right owner. The code -3 matches the one owner_error_code gives for a wrong owner
    // or order.
    if (auto* returned = std::get_if<ime::engine_owner::PreparedOwnerWork>(&published)) {
      (*prepared)->work.emplace(std::move(*returned));
      ime::capi::set_error("prepared work belongs to another owner or flight");
      return -3;
    }
    *out = new ImeOwnerFinalization{std::get<ime::engine_owner::OwnerFinalization>(std::move(published))};
    ime::capi::free_slot(prepared);
    return kOwnerOk;
  });
}

int32_t ime_owner_finish(ImeOwnerFinalization** finalization, ImeOwnerFinished** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (finalization == nullptr || *finalization == nullptr || !(*finalization)->finalization)
      return owner_bad_argument("null or consumed finalization");
    // Needs no owner, as the finalization carries what finish uses. It is taken out and the
    // optional reset first, so a handle whose finish did not complete is refused as consumed.
    ime::engine_owner::OwnerFinalization taken = std::move(*(*finalization)->finalization);
    (*finalization)->finalization.reset();
    ime::engine_owner::FinishedOwnerWork finished = std::move(taken).finish();
    // The record is built while `finished` is still whole, because the next statement moves it
    // into the new handle.
    OwnerResultRecord record = result_record(finished);
    *out = new ImeOwnerFinished{std::move(finished), std::move(record)};
    ime::capi::free_slot(finalization);
    return kOwnerOk;
  });
}

int32_t ime_owner_finish_next(ImeEngineOwner* owner, ImeOwnerFinished** finished, ImeOwnerResult** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (owner == nullptr || finished == nullptr || *finished == nullptr)
      return owner_bad_argument("null owner or finished work");
    // The finished work is passed without being moved. On a refusal the handle therefore keeps
    // both the work and its record, and the slot is left as it was.
    auto acknowledged = owner->owner.finish_next(*(*finished)->finished);
    if (!acknowledged) return ime::capi::owner_failure(acknowledged.error());
    *out = new ImeOwnerResult{std::move((*finished)->record)};
    ime::capi::free_slot(finished);
    return kOwnerOk;
  });
}

// Copies the plain values out, so the summary outlives the result. The texts are not part of it
// and are read through the two functions below.
int32_t ime_owner_result_read(const ImeOwnerResult* result, ImeOwnerResultSummary* out) {
  if (result == nullptr || out == nullptr) return owner_bad_argument("null result or summary");
  *out = result->record.summary;
  return kOwnerOk;
}

// The text is borrowed from the result and is valid until ime_owner_result_free. Null means no
// result or no snapshot, whereas an empty snapshot gives a pointer to an empty string.
const char* ime_owner_result_snapshot(const ImeOwnerResult* result) {
  return result != nullptr && result->record.snapshot ? result->record.snapshot->c_str() : nullptr;
}

// A text can be present while the summary's error_code is 0: a command that succeeded but whose
// write failed has outcome 2 and the write's message here. Borrowed in the same way as the
// snapshot.
const char* ime_owner_result_error(const ImeOwnerResult* result) {
  return result != nullptr && result->record.error ? result->record.error->c_str() : nullptr;
}

void ime_owner_result_free(ImeOwnerResult** result) { ime::capi::free_slot(result); }

}  // extern "C"
