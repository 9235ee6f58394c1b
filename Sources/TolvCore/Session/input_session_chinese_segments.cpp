/*
 * Moves keys between the composition and the chosen Chinese segments. Choosing a row that covers
 * only the first keys cuts them off and queries the rest; undoing puts them back in front. Where a
 * trace follows the choice, it is told first, and the keys change only if it agrees.
 */
#include <utility>

#include <ime_core.h>

#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Engine/native_engine_owner.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/input_session.h"

namespace tolv::core {

// False leaves the row to the caller, because it covers none or all of the keys. True means
// handled, even if the trace refused the choice and nothing changed. With six key bytes and two
// consumed, four remain.
bool InputSession::chooseChineseSegment(const Candidate& candidate, const CommitTarget& commitStart) {
  if (candidate.consumed <= 0 || candidate.consumed >= static_cast<std::int64_t>(composing_.size()))
    return false;
  const auto consumedBytes = static_cast<std::size_t>(candidate.consumed);
  std::string consumedKeys = utf8Repairing(std::string_view(composing_).substr(0, consumedBytes));

  std::optional<NativeChoiceSelection> selection;
  if (chineseTrace_ && candidate.nativeChoiceAction) {
    auto selected = chineseTrace_->select(*candidate.nativeChoiceAction, composing_, consumedKeys);
    if (!selected) {
      Log::warn(Log::Category::engine, "中文分段动作失效: " + selected.error().description());
      return true;
    }
    selection = std::move(selected.value());
  } else {
    // Without the engine's record of this choice the trace could no longer
    // tell what was learned.
    chineseTrace_.reset();
  }

  invalidateCandidateQuery();
  pendingChineseSegments_.push_back({candidate, std::move(consumedKeys), std::move(selection), false});
  composing_.erase(0, consumedBytes);
  markCurrentComposition(true);
  if (isCurrent(commitStart)) {
    grabbedIndex_.reset();
    refreshCandidates();
  }
  return true;
}

bool InputSession::undoChineseSegment() {
  if (pendingChineseSegments_.empty()) return false;
  PendingChineseSegment& last = pendingChineseSegments_.back();
  if (last.tailEdited && !composing_.empty()) return false;
  if (last.selection && chineseTrace_) {
    const std::int32_t status = ime_owner_trace_undo_select(chineseTrace_->pointer(), last.selection->slot());
    if (status != 0) {
      Log::warn(Log::Category::engine,
                "中文撤销动作失效: " + NativeEngineOwner::Failure::native(status).description());
      return true;
    }
  }
  // The last segment stood directly before the remaining keys, so its keys return to the front.
  composing_.insert(0, last.consumedKeys);
  pendingChineseSegments_.pop_back();
  markCurrentComposition(true);
  refreshCandidates();
  return true;
}

}  // namespace tolv::core
