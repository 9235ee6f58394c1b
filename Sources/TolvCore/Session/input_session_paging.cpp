#include <algorithm>
#include <utility>

#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Session/candidate_navigation.h"
#include "TolvCore/Session/candidate_pagination.h"
#include "TolvCore/Session/input_session.h"

namespace tolv::core {

namespace {

std::optional<CandidateDirection> directionOf(KeyStroke::Kind arrow) {
  switch (arrow) {
    case KeyStroke::Kind::arrowLeft:
      return CandidateDirection::left;
    case KeyStroke::Kind::arrowRight:
      return CandidateDirection::right;
    case KeyStroke::Kind::arrowUp:
      return CandidateDirection::up;
    case KeyStroke::Kind::arrowDown:
      return CandidateDirection::down;
    default:
      return std::nullopt;
  }
}

}  // namespace

void InputSession::alignPage(int index) {
  if (candidatePageRanges_.empty()) {
    pageStart_ = 0;
    return;
  }
  const auto page = std::find_if(candidatePageRanges_.begin(), candidatePageRanges_.end(),
                                 [index](const IndexRange& range) { return range.contains(index); });
  pageStart_ = page == candidatePageRanges_.end() ? candidatePageRanges_.back().lower : page->lower;
}

bool InputSession::turnPage(bool next) {
  if (chineseRun_) {
    chineseRun_->pendingSelection.reset();
    if (chineseRun_->pendingPageAnchor) {
      // The next page is still being fetched.
      if (next) return true;
      chineseRun_->pendingPageAnchor.reset();
    }
  }
  const auto& pages = candidatePageRanges_;
  if (pages.empty()) return false;
  const auto current = std::find_if(pages.begin(), pages.end(),
                                    [this](const IndexRange& range) { return range.lower == pageStart_; });
  const bool onAPage = current != pages.end();
  const int position = onAPage ? static_cast<int>(current - pages.begin()) : 0;
  const int last = static_cast<int>(pages.size()) - 1;
  if (next && position == last && chineseRun_ && candidateHasMore_) {
    chineseRun_->pendingPageAnchor = pages[position].upper;
    requestChineseCandidates(
        static_cast<std::int64_t>(lastCandidates_.size()) + CandidatePagination::shortcutCapacity,
        chineseRun_->id);
    return true;
  }
  const int target = next ? std::min(position + 1, last) : std::max(position - 1, 0);
  if (target == (onAPage ? position : 0)) return false;

  pageStart_ = pages[target].lower;
  // In direct mode the highlight stays off until the user asks for one.
  if (grabbedIndex_ || settings_.commitMode == CommitMode::intercept) grabbedIndex_ = pageStart_;
  return true;
}

bool InputSession::setExpanded(bool expand) {
  if (isSecureInput_) return false;
  if (expand && pendingQuery_ && !pendingQuery_->isContinuation) {
    // The grid shows the list of the keys typed, never the one before them.
    if (language_ == Language::mvf) {
      // Too slow to wait for here: expand only once the answer is in.
      const auto job = pendingQuery_;
      auto result = job->finishedResult();
      if (!result) return false;
      publishScheduledResult(job, std::move(*result));
    } else {
      resolvePendingCandidates();
    }
  }
  const bool expandedNow = expand && !lastCandidates_.empty();
  if (expandedNow == expanded_) return false;
  expanded_ = expandedNow;
  republish();
  return true;
}

bool InputSession::navigateCandidate(KeyStroke::Kind arrow) {
  if (lastCandidates_.empty()) return false;
  if (chineseRun_) chineseRun_->pendingPageAnchor.reset();
  const auto direction = directionOf(arrow);
  if (!direction) return false;
  // Frames count from the first shown candidate.
  const int base = expanded_ ? 0 : pageStart_;
  const int current = grabbedIndex_.value_or(pageStart_);
  const auto neighbor = CandidateNavigation::neighbor(current - base, *direction, candidateFrames_);
  if (!neighbor && candidateHasMore_ && chineseRun_) {
    // At the edge of what was fetched: the highlight moves once more has come.
    const int count = static_cast<int>(lastCandidates_.size());
    if (*direction == CandidateDirection::down && !candidateFrames_.empty()) {
      const auto row = CandidateNavigation::rowIndices(current - base, candidateFrames_);
      const auto firstRow = CandidateNavigation::rowIndices(0, candidateFrames_);
      if (!row.empty() && row.back() == static_cast<int>(candidateFrames_.size()) - 1) {
        const int target =
            current + std::max(static_cast<int>(row.size()), static_cast<int>(firstRow.size()));
        chineseRun_->pendingSelection = target;
        requestChineseCandidates(target + 1, chineseRun_->id);
        return true;
      }
    }
    if (*direction == CandidateDirection::right && current == count - 1) {
      chineseRun_->pendingSelection = count;
      requestChineseCandidates(count + 1, chineseRun_->id);
      return true;
    }
  }
  if (chineseRun_) chineseRun_->pendingSelection.reset();
  // An arrow with nowhere to go still belongs to the list.
  grabbedIndex_ = neighbor ? base + *neighbor : current;
  alignPage(*grabbedIndex_);
  republish();
  return true;
}

bool InputSession::stepCandidate(bool forward) {
  if (lastCandidates_.empty()) return false;
  const int count = static_cast<int>(lastCandidates_.size());
  if (chineseRun_) {
    chineseRun_->pendingPageAnchor.reset();
    if (const auto pending = chineseRun_->pendingSelection) {
      const int target = std::max(*pending + (forward ? 1 : -1), 0);
      if (target >= count) {
        chineseRun_->pendingSelection = target;
        requestChineseCandidates(target + 1, chineseRun_->id);
        return true;
      }
      chineseRun_->pendingSelection.reset();
      grabbedIndex_ = target;
      alignPage(target);
      republish();
      return true;
    }
  }
  const int current = grabbedIndex_.value_or(pageStart_);
  if (forward && current == count - 1 && candidateHasMore_ && chineseRun_) {
    chineseRun_->pendingSelection = current + 1;
    requestChineseCandidates(current + 2, chineseRun_->id);
    return true;
  }
  const int target =
      std::clamp(current + (forward ? 1 : -1), 0, static_cast<int>(lastCandidates_.size()) - 1);
  grabbedIndex_ = target;
  alignPage(target);
  republish();
  return true;
}

bool InputSession::canInteractWithPresentation(std::uint64_t presentation) {
  if (isSecureInput_) return false;
  const auto shown = presentations_.find(presentation);
  if (shown == presentations_.end() || shown->second.revision != candidateRevision_) return false;
  const CandidatePresentation& shownList = shown->second;
  if (!shownList.queryID) {
    return !pendingQuery_ && candidatePresentationIsCurrent_ && presentation == candidatePresentationID_;
  }
  // A Chinese list stays usable while what it showed still heads the list.
  if (!chineseRun_ || chineseRun_->id != *shownList.queryID || !isCurrent(*chineseRun_, false)) return false;
  std::optional<ChineseModelIdentity> model;
  if (chineseRun_->state) model = chineseRun_->state->native.model;
  if (model != shownList.model) return false;
  const auto visible = visibleCandidates();
  return visible.size() >= shownList.candidates.size() &&
         std::equal(shownList.candidates.begin(), shownList.candidates.end(), visible.begin());
}

void InputSession::updateCandidateLayout(std::vector<QRectF> frames, bool verticalList,
                                         std::uint64_t presentation) {
  if (!candidatePresentationIsCurrent_ || (pendingQuery_ && !pendingQuery_->isContinuation) ||
      presentation != candidatePresentationID_)
    return;
  const std::size_t shown = expanded_ ? lastCandidates_.size() : visibleCandidates().size();
  if (frames.size() != shown) return;
  candidateFrames_ = std::move(frames);
  candidateUsesVerticalList_ = verticalList;
}

void InputSession::pageCandidates(bool next, std::uint64_t presentation) {
  if (expanded_ || presentation != candidatePresentationID_ || !canInteractWithPresentation(presentation) ||
      !turnPage(next))
    return;
  republish();
}

std::optional<std::string> InputSession::candidateWord(int visibleIndex, std::uint64_t presentation) {
  if (visibleIndex < 0 || !canInteractWithPresentation(presentation)) return std::nullopt;
  const auto& shown = presentations_.at(presentation).candidates;
  if (visibleIndex >= static_cast<int>(shown.size())) return std::nullopt;
  return shown[visibleIndex].word;
}

void InputSession::selectCandidate(int visibleIndex, std::uint64_t presentation) {
  if (visibleIndex < 0 || !canInteractWithPresentation(presentation)) return;
  const CandidatePresentation& shown = presentations_.at(presentation);
  if (visibleIndex >= static_cast<int>(shown.candidates.size())) return;
  // Copied: committing republishes and may drop this presentation.
  const Candidate candidate = shown.candidates[visibleIndex];
  confirmPendingHostInsertion();
  terminalActionKind_ = 0;
  phraseHitIds_ = shown.phraseIDs;
  calculation_ = shown.calculation;
  ++keyRevision_;
  expanded_ = false;
  if (settings_.commitMode == CommitMode::direct) {
    const auto listed = std::find(lastCandidates_.begin(), lastCandidates_.end(), candidate);
    grabbedIndex_ = listed == lastCandidates_.end()
                        ? std::nullopt
                        : std::optional<int>(static_cast<int>(listed - lastCandidates_.begin()));
    commitGrabbed(candidate);
  } else {
    commitCandidate(candidate);
  }
}

std::optional<std::string> InputSession::unlearn(int visibleIndex, std::uint64_t presentation) {
  if (visibleIndex < 0 || !canInteractWithPresentation(presentation)) return std::nullopt;
  const auto& shown = presentations_.at(presentation).candidates;
  if (visibleIndex >= static_cast<int>(shown.size())) return std::nullopt;
  // Only the engine's own words can be forgotten by it.
  const Candidate candidate = shown[visibleIndex];
  if (candidate.origin != CandidateOrigin::engine()) return std::nullopt;
  const auto listed = std::find(lastCandidates_.begin(), lastCandidates_.end(), candidate);
  if (listed == lastCandidates_.end()) return std::nullopt;
  const std::string token = rules_->tokenOf(candidate.word);
  if (token.empty()) return std::nullopt;

  const int removed = static_cast<int>(listed - lastCandidates_.begin());
  ++keyRevision_;
  if (pendingQuery_) pendingQuery_->cancel();
  pendingQuery_.reset();
  if (chineseRun_) chineseRun_->failed = true;
  const auto model = presentations_.at(presentation).model;
  presentations_.clear();
  if (engine_) engine_->unlearn(std::span(&token, 1), model);

  std::vector<Candidate> remaining = lastCandidates_;
  remaining.erase(remaining.begin() + removed);
  if (grabbedIndex_ && *grabbedIndex_ > removed) --*grabbedIndex_;
  if (grabbedIndex_ && remaining.empty()) grabbedIndex_.reset();
  if (grabbedIndex_) grabbedIndex_ = std::min(*grabbedIndex_, static_cast<int>(remaining.size()) - 1);
  const CandidateSource source = remaining.empty() ? CandidateSource::none : lastSource_;
  publish(std::move(remaining), source, false);
  return candidate.word;
}

std::optional<int> InputSession::absoluteIndex(int visibleIndex) const {
  if (visibleIndex < 0 || isSecureInput_) return std::nullopt;
  const int count = static_cast<int>(lastCandidates_.size());
  if (expanded_) return visibleIndex < count ? std::optional(visibleIndex) : std::nullopt;
  const auto page = std::find_if(candidatePageRanges_.begin(), candidatePageRanges_.end(),
                                 [this](const IndexRange& range) { return range.lower == pageStart_; });
  if (page == candidatePageRanges_.end() || visibleIndex >= page->count() || page->upper > count)
    return std::nullopt;
  return page->lower + visibleIndex;
}

}  // namespace tolv::core
