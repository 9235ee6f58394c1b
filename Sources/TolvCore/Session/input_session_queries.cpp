/*
 * Runs candidate queries on the calling thread or through an executor and turns their results into
 * the published list. A job counts only while its revision matches the session's and, when
 * scheduled, while it is still the pending query; late results are dropped. Keys that act on the
 * list can force the pending job to finish first. Results then pass through finish, which hands
 * Chinese runs to their own path and assembles the other lists here.
 */
#include <utility>

#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Engine/query_executor.h"
#include "TolvCore/Session/input_session.h"

namespace tolv::core {

// Chinese runs, an engine not ready for synchronous use, and combinatorial jobs after a slow one
// go to the executor. Without an executor, all of them run synchronously.
void InputSession::dispatch(std::shared_ptr<QueryJob> job) {
  const bool offMainThread = job->chineseRunID || (engine_ && !engine_->isReadyForSynchronousQuery()) ||
                             (job->isCombinatorial && slowQueryObserved_);
  if (!offMainThread || !asyncExecutor_) {
    runSynchronously(job);
    return;
  }
  ++asyncQueriesDispatched_;
  if (language_ == Language::mvf && settings_.commitMode == CommitMode::intercept && !job->prefix.empty()) {
    const auto delegate = delegate_.lock();
    job->pagePlanner = delegate ? delegate->pagePlanner(*this, settings_.commitMode) : std::nullopt;
    // Asking the delegate can re-enter the session; if the revision moved, this job is already
    // outdated and must not become pending.
    if (candidateRevision_ != job->revision) return;
  }
  pendingQuery_ = job;
  // A continuation keeps the current presentation, while a new query marks it as no longer current
  // until results arrive.
  if (!job->isContinuation) {
    ++candidatePresentationID_;
    candidatePresentationIsCurrent_ = false;
  }
  asyncExecutor_->run([job] { return job->resolve(); },
                      [session = weak_from_this(), job](RawQueryResult result) {
                        if (const auto self = session.lock())
                          self->completeExecutorJob(job, std::move(result));
                      });
}

void InputSession::completeExecutorJob(const std::shared_ptr<QueryJob>& job, RawQueryResult result) {
  if (job->revision == candidateRevision_ && job == pendingQuery_) {
    publishScheduledResult(job, std::move(result));
  } else {
    ++asyncResultsDropped_;
  }
}

void InputSession::runSynchronously(const std::shared_ptr<QueryJob>& job) {
  const std::uint64_t started = uptimeNanoseconds_();
  RawQueryResult result = job->resolve();
  const std::uint64_t ended = uptimeNanoseconds_();
  // The clock counts nanoseconds: a difference of 12,500,000 becomes 12.5 ms.
  const double millis = static_cast<double>(ended - started) / 1'000'000.0;
  // One slow combinatorial query sends the later ones of this typing
  // session off the main thread.
  if (job->isCombinatorial && millis > slowQueryThresholdMillis_) slowQueryObserved_ = true;
  // The job is registered as pending because publishScheduledResult accepts nothing else, and that
  // is where the waiting selection is picked up.
  if (pendingMvfSelection_) {
    pendingQuery_ = job;
    publishScheduledResult(job, std::move(result));
    return;
  }
  finish(*job, std::move(result));
}

// The pending job and selection are cleared before the result is handed on, so a re-entrant call
// cannot use them twice. A selection whose target has changed is discarded and the result is
// published as an ordinary list.
void InputSession::publishScheduledResult(const std::shared_ptr<QueryJob>& job, RawQueryResult result) {
  if (job->revision != candidateRevision_ || job != pendingQuery_) return;
  pendingQuery_.reset();
  auto selection = std::exchange(pendingMvfSelection_, std::nullopt);
  if (!selection || !isCurrent(selection->target)) {
    finish(*job, std::move(result));
    return;
  }
  rankMvfSelection(*job, std::move(result), std::move(*selection));
}

// Tells whether a key would act on candidates that are still being computed. Without the wait, a
// selecting key could pick from the list of earlier keys. Editing keys such as backspace never
// wait.
bool InputSession::needsCurrentCandidates(const KeyStroke& stroke) const {
  using Kind = KeyStroke::Kind;
  if (!pendingQuery_ || pendingQuery_->isContinuation) return false;
  const bool intercept = settings_.commitMode == CommitMode::intercept;
  const bool composed = !composing_.empty();
  const bool grabbed = grabbedIndex_.has_value();
  const bool mvf = language_ == Language::mvf;
  const bool spaceSelects = intercept && composed && (rules_->spaceSelectsCandidate() || grabbed);
  switch (stroke.kind) {
    case Kind::character:
      if (!intercept || !composed) return false;
      if (mvf) return stroke.digit >= 1 && stroke.digit <= 9;
      if (stroke.digit) return !composesDigit(stroke);
      if (language_ == Language::zh && !stroke.shift && stroke.wordCharacter) return true;
      // A mark commits the highlighted candidate of the keys typed.
      return commitsHighlightBefore(stroke.text);
    case Kind::space:
      if (mvf && settings_.spaceSelectMode == SpaceSelectMode::off && !grabbed) return false;
      return spaceSelects;
    case Kind::enter:
      return grabbed;
    case Kind::tab:
    case Kind::arrowUp:
    case Kind::arrowDown:
    case Kind::arrowLeft:
    case Kind::arrowRight:
      if (stroke.shift) return false;
      if (intercept || expanded_) return true;
      // Outside intercept mode, with the list neither expanded nor grabbed, only Tab and Down act
      // on it; the other arrows need a grabbed candidate.
      return grabbed || stroke.kind == Kind::tab || stroke.kind == Kind::arrowDown;
    case Kind::pagePrev:
    case Kind::pageNext:
      return intercept ? composed || grabbed || expanded_ : grabbed;
    case Kind::backspace:
    case Kind::escape:
    case Kind::cursorMove:
      return false;
  }
  return false;
}

// Resolves the pending job on the calling thread. Since the job stops being pending, the
// executor's own result for it later fails the identity check and is counted as dropped.
void InputSession::resolvePendingCandidates() {
  const auto job = pendingQuery_;
  if (!job || job->revision != candidateRevision_) return;
  RawQueryResult result = job->resolve();
  // Resolving may have let the host or the executor's completion in.
  if (job != pendingQuery_ || job->revision != candidateRevision_) return;
  pendingQuery_.reset();
  finish(*job, std::move(result));
}

void InputSession::finish(const QueryJob& job, RawQueryResult result) {
  if (isSecureInput_ || job.revision != candidateRevision_) return;
  if (job.chineseRunID) {
    finishChinese(job, std::move(result));
    return;
  }
  auto [candidates, source] = assembleList(job, std::move(result));
  publish(std::move(candidates), source, true);
}

std::pair<std::vector<Candidate>, CandidateSource> InputSession::assembleList(const QueryJob& job,
                                                                              RawQueryResult result) {
  // Records which keys the list belongs to; commitChineseHighlight refuses a list whose prefix
  // differs from the composition.
  lastCandidatePrefix_ = job.prefix;
  const ComposingCase casing = composingCase(language_, job.prefix, !result.candidates.empty());
  // Casing is applied before phrases and emoji join the list, so those entries are not recased
  // here.
  for (auto& candidate : result.candidates) candidate.word = applyComposingCase(casing, candidate.word);
  auto candidates =
      appendEmojiSuggestions(job.prefix, injectPhrases(job.prefix, std::move(result.candidates)));
  // Phrases or emoji can fill a list for which the engine had no source; it is then labelled
  // complete, not none.
  const CandidateSource source = candidates.empty()                       ? CandidateSource::none
                                 : result.source == CandidateSource::none ? CandidateSource::complete
                                                                          : result.source;
  return {std::move(candidates), source};
}

}  // namespace tolv::core
