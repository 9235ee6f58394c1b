#include <utility>

#include "TolvCore/Session/input_session.h"

namespace tolv::core {

namespace {

using Kind = KeyStroke::Kind;

bool sameTarget(const InputSession::CommitTarget& a, const InputSession::CommitTarget& b) {
  return !a.client.owner_before(b.client) && !b.client.owner_before(a.client) && a.editor == b.editor &&
         a.composition == b.composition && a.revision == b.revision;
}

}  // namespace

std::optional<bool> InputSession::queueMvfSelection(const KeyStroke& stroke) {
  if (language_ != Language::mvf || settings_.commitMode != CommitMode::intercept || !hasComposing()) {
    return std::nullopt;
  }
  if (!pendingQuery_ || pendingQuery_->prefix != composing_) return std::nullopt;
  const bool selects = stroke.digit || (stroke.kind == Kind::space &&
                                        (settings_.spaceSelectMode != SpaceSelectMode::off || grabbedIndex_));
  if (!selects) return std::nullopt;
  pendingMvfSelection_ = MvfSelection{currentTarget(), {stroke}};
  if (auto result = pendingQuery_->finishedResult())
    publishScheduledResult(pendingQuery_, std::move(*result));
  return true;
}

std::optional<bool> InputSession::handleKeyDuringMvfSelection(const KeyStroke& stroke,
                                                              const CommitTarget& keyTarget) {
  if (!pendingMvfSelection_) return std::nullopt;
  if (const auto job = pendingQuery_) {
    if (auto result = job->finishedResult()) {
      publishScheduledResult(job, std::move(*result));
      if (!ownsEditor(keyTarget)) return true;
    }
  }
  // Typing goes on behind the selection and is replayed after it.
  if (pendingMvfSelection_ && (stroke.kind == Kind::character || stroke.kind == Kind::space)) {
    pendingMvfSelection_->keys.push_back(stroke);
    return true;
  }
  while (pendingMvfSelection_) {
    const CommitTarget fresh = currentTarget();
    if (!ownsComposition(pendingMvfSelection_->target)) return true;
    const auto job = pendingQuery_;
    if (!job || job->revision != candidateRevision_) return true;
    RawQueryResult result = job->resolve();
    publishScheduledResult(job, std::move(result));
    if (!ownsEditor(fresh)) return true;
    // A result that was not taken leaves the selection as it was.
    if (pendingQuery_ == job) return true;
  }
  return std::nullopt;
}

void InputSession::rankMvfSelection(const QueryJob& job, RawQueryResult result, MvfSelection selection) {
  auto [candidates, source] = assembleList(job, std::move(result));
  std::optional<std::vector<IndexRange>> ranges;
  if (job.pagePlanner) {
    ranges = (*job.pagePlanner)(candidates, source);
    if (!isCurrent(selection.target)) return;
  }
  const int count = static_cast<int>(candidates.size());
  const int grab = grabbedIndex_.value_or(0);
  const KeyStroke& first = selection.keys.front();
  std::optional<int> designated;
  if (!first.digit) {
    if (grab < count) designated = grab;
  } else if (expanded_ || !ranges) {
    if (*first.digit >= 1 && *first.digit <= count) designated = *first.digit - 1;
  } else {
    for (const IndexRange& page : *ranges) {
      if (grab < page.lower || grab >= page.upper) continue;
      if (*first.digit >= 1 && *first.digit <= page.count() && page.lower + *first.digit - 1 < count) {
        designated = page.lower + *first.digit - 1;
      }
      break;
    }
  }
  std::optional<Candidate> chosen;
  if (designated) chosen = candidates[static_cast<std::size_t>(*designated)];
  rankedMvfSelection_ = RankedMvfSelection{selection, chosen};
  publish(std::move(candidates), source, true);

  if (!isCurrent(selection.target) || !rankedMvfSelection_) return;
  const auto shownIndex = [&]() -> bool {
    if (!first.digit || isSecureInput_) return false;
    return expanded_ ? *first.digit <= static_cast<int>(lastCandidates_.size())
                     : shownIndexOfDigit(*first.digit).has_value();
  };
  if (ranges || !first.digit || shownIndex()) {
    // A copy: the host may start something new while the choice is written.
    const RankedMvfSelection ranked = *rankedMvfSelection_;
    applyRankedMvfSelection(ranked);
  } else {
    rankedMvfSelection_.reset();
    handle(first);
    replayMvfKeys(std::span(selection.keys).subspan(1), selection.target);
  }
  if (rankedMvfSelection_ && sameTarget(rankedMvfSelection_->input.target, selection.target)) {
    rankedMvfSelection_.reset();
  }
}

void InputSession::applyRankedMvfSelection(const RankedMvfSelection& selection) {
  const std::vector<KeyStroke>& keys = selection.input.keys;
  if (selection.candidate) {
    commitRankedMvfCandidate(*selection.candidate);
  } else if (!keys.empty()) {
    handle(keys.front());
  }
  if (keys.size() > 1) replayMvfKeys(std::span(keys).subspan(1), selection.input.target);
}

void InputSession::commitRankedMvfCandidate(const Candidate& candidate) {
  const CommitTarget target = currentTarget();
  commitCandidate(candidate);
  if (isCurrent(target)) rejectedMvfSelection_ = std::make_pair(target, candidate);
}

void InputSession::replayMvfKeys(std::span<const KeyStroke> keys, const CommitTarget& owner) {
  const auto ownedByOwner = [&] { return ownsEditor(owner) && !isSecureInput_; };
  for (const KeyStroke& key : keys) {
    if (!ownedByOwner()) return;
    const bool handled = handle(key);
    // A space the session left alone would have reached the host by itself.
    if (!handled && key.kind == Kind::space && ownedByOwner()) {
      if (const auto client = liveClient(); client && client->insertText(" ") != HostWriteResult::rejected) {
        rememberWritten(" ");
      }
    }
  }
}

}  // namespace tolv::core
