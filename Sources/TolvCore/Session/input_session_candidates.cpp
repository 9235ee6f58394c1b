/*
 * Builds the candidate list for the current input state and hands it to the delegate. A refresh
 * picks one route from the typed word, the language and the commit mode: an immediate list, a job
 * given to dispatch, or a Chinese query. Each job carries candidateRevision_ and works on captured
 * values, not on the session. Publishing stores the list, pages it, chooses the highlight and
 * records the presentation before the delegate is told, and it gives way when a newer publish runs
 * during its own calls.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "TolvCore/Base/text_case.h"
#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Engine/engine_query_token.h"
#include "TolvCore/Engine/mvf_encoder.h"
#include "TolvCore/Session/candidate_pagination.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

// The word traditional-Mongolian keys spell in the engine's romanisation,
// what they mean when no word completes them.
std::optional<Candidate> mvfReading(const std::string& keys) {
  auto word = MvfEncoder::fromLatin(keys);
  if (!word) return std::nullopt;
  return Candidate(std::move(*word), 1.0, -1, std::nullopt, std::nullopt, CandidateOrigin::engine(),
                   std::nullopt, std::nullopt);
}

// Puts the reading of the keys after the leading rows that they are a code
// of, or the beginning of one, and so ahead of the near misses.
void placeReading(std::vector<Candidate>& rows, Candidate reading, const std::string& keys) {
  // End of the leading run of rows whose codes begin with the keys. If rows 0 and 1 match and row
  // 2 does not, the reading goes in at index 2, even when a later row matches again.
  const auto matched = std::find_if_not(rows.begin(), rows.end(), [&](const Candidate& row) {
    return MvfEncoder::latinCodesBeginWith(row.word, keys);
  });
  if (std::any_of(rows.begin(), matched, [&](const Candidate& row) { return row.word == reading.word; }))
    return;
  // Kept as an index because erasing invalidates iterators. It stays right after the erase: the
  // leading run was just found free of the reading, so duplicates are removed from this position
  // onwards only.
  const auto at = matched - rows.begin();
  std::erase_if(rows, [&](const Candidate& row) { return row.word == reading.word; });
  rows.insert(rows.begin() + at, std::move(reading));
  // The insertion can push a full list one over the limit; the last row then falls out.
  if (rows.size() > InputSession::kExpandedTopK)
    rows.erase(rows.begin() + InputSession::kExpandedTopK, rows.end());
}

// Completions of `query`, or else corrections, which come only for a word
// longer than one character and unless the job was superseded meanwhile.
// Traditional-Mongolian keys (`readsLatin`) also offer their reading.
RawQueryResult completionQuery(CandidateEngine& engine, const std::string& query,
                               const std::vector<std::string>& context, const EngineQueryToken& token,
                               bool readsLatin) {
  const auto reading = readsLatin ? mvfReading(query) : std::nullopt;
  auto completions = engine.complete(query, context, InputSession::kExpandedTopK);
  if (!completions.empty()) {
    if (reading) placeReading(completions, *reading, query);
    return RawQueryResult(std::move(completions), CandidateSource::complete,
                          RawQueryResult::Status::completed());
  }
  std::vector<Candidate> corrections;
  // Counts characters, not bytes: a single Cyrillic letter takes two bytes in UTF-8 and still gets
  // no corrections.
  if (toScalars(query).size() > 1) {
    corrections = engine.correct(query, context, InputSession::kExpandedTopK, &token);
    // A cancelled run reports itself as such, so that its list cannot pass for a completed answer
    // without corrections.
    if (token.isCancelled()) return RawQueryResult::cancelled();
  }
  if (reading) {
    placeReading(corrections, *reading, query);
    // With a reading in the list the source is complete, even when the other rows are corrections.
    return RawQueryResult(std::move(corrections), CandidateSource::complete,
                          RawQueryResult::Status::completed());
  }
  const CandidateSource source = corrections.empty() ? CandidateSource::none : CandidateSource::correct;
  return RawQueryResult(std::move(corrections), source, RawQueryResult::Status::completed());
}

// The suffix group (1...9) that holds `suffix`, if any.
std::optional<int> suffixGroupOf(std::string_view suffix) {
  for (int group = 1; group <= 9; ++group) {
    const auto forms = MvfRules::mvfSuffixGroup(group);
    if (std::find(forms.begin(), forms.end(), suffix) != forms.end()) return group;
  }
  return std::nullopt;
}

// The suffixes the engine predicts after the last word, at most one form of
// each suffix group.
RawQueryResult suffixPrediction(CandidateEngine& engine, const LanguageRules& rules,
                                const std::vector<std::string>& context) {
  std::vector<Candidate> kept;
  std::set<int> groupsTaken;
  for (auto& candidate : engine.predict(context, InputSession::kExpandedTopK)) {
    if (!rules.isAppendToken(candidate.word)) continue;
    const std::string_view word = candidate.word;
    // A word without the leading narrow space, or one found in no group, has no group and is never
    // dropped as a duplicate.
    const auto group =
        word.starts_with(MvfRules::nnbsp) ? suffixGroupOf(word.substr(MvfRules::nnbsp.size())) : std::nullopt;
    // insert reports false for a group already taken, so the form the engine ranked first is the
    // one kept.
    if (group && !groupsTaken.insert(*group).second) continue;
    kept.push_back(std::move(candidate));
  }
  const CandidateSource source = kept.empty() ? CandidateSource::none : CandidateSource::predict;
  return RawQueryResult(std::move(kept), source, RawQueryResult::Status::completed());
}

}  // namespace

// Works by elimination: secure input, no engine, no word, Chinese, then the general completion
// job. Branches that have nothing to ask publish at once; the others leave the present list
// standing until an answer is published.
void InputSession::refreshCandidates(bool showSuffixes, CalculationOffer calculation) {
  mvfPostCommit_ = showSuffixes;
  invalidateCandidateQuery();
  if (isSecureInput_) {
    mvfPostCommit_ = false;
    calculation_.reset();
    publish({}, CandidateSource::none, true);
    return;
  }
  const std::string word = settings_.commitMode == CommitMode::direct ? directWord_ : composing_;
  // lastCandidatePrefix_ is optional and is reset by an empty publish. An unset one differs from
  // every word, the empty one included, so paging then starts afresh.
  if (lastCandidatePrefix_ != word) {
    grabbedIndex_.reset();
    pageStart_ = 0;
  }
  // Read anew on each refresh, since the text before the cursor may have changed. A typed word or
  // a request for suffixes rules the offer out.
  calculation_ = calculation == CalculationOffer::allowed && word.empty() && !showSuffixes ? readCalculation()
                                                                                           : std::nullopt;
  // With nothing to ask the engine, the list is the calculation or nothing.
  const auto publishCalculation = [this] {
    if (!calculation_) {
      publish({}, CandidateSource::none, true);
      return;
    }
    const InlineCalculation& offered = *calculation_;
    publish({Candidate(offered.result, 3.0, -1, std::nullopt, std::nullopt, CandidateOrigin::calculation(),
                       offered.displayText(), std::nullopt)},
            CandidateSource::calculate, true);
  };
  if (!engine_) {
    mvfPostCommit_ = false;
    publishCalculation();
    return;
  }
  if (word.empty()) {
    if (!showSuffixes) {
      publishCalculation();
      return;
    }
    // The context is taken now, while the lambda is created, so the job predicts for the text as
    // it was at this refresh.
    dispatch(std::make_shared<QueryJob>(candidateRevision_, std::string(), true,
                                        [engine = engine_, rules = rules_, context = engineContext()] {
                                          return suffixPrediction(*engine, *rules, context);
                                        }));
    return;
  }
  if (language_ == Language::zh) {
    // The query belongs to the composition shown as the current one, or,
    // without one in the host, to the editor as it is now.
    if (settings_.commitMode == CommitMode::intercept && !markCurrentComposition(false)) {
      publish({}, CandidateSource::none, true);
      return;
    }
    auto input = chineseInputIdentity();
    if (!input) {
      publish({}, CandidateSource::none, true);
      return;
    }
    beginChineseQuery(word, engineContext(), engine_, std::move(*input));
    return;
  }
  // The engine is asked in lower case for Cyrillic, while the job keeps the word as typed: "Сайн"
  // is queried as "сайн".
  const std::string query = language_ == Language::mnCyrl ? lowerCased(word) : word;
  // Shared by the closure and the job: cancelling through job->cancellation is seen by the token
  // that completionQuery checks.
  auto token = std::make_shared<EngineQueryToken>();
  const bool readsLatin = language_ == Language::mvf;
  auto job =
      std::make_shared<QueryJob>(candidateRevision_, word, language_ == Language::mvf,
                                 [engine = engine_, query, context = engineContext(), token, readsLatin] {
                                   return completionQuery(*engine, query, context, *token, readsLatin);
                                 });
  job->cancellation = std::move(token);
  dispatch(std::move(job));
}

// Expanded, the whole list is visible. Otherwise it is the page that starts exactly at pageStart_:
// with ranges 0 to 5 and 5 to 10 and pageStart_ at 5, rows 5 to 9 are returned. No matching range,
// or one reaching past the list, gives an empty result rather than a partial page.
std::vector<Candidate> InputSession::visibleCandidates() const {
  if (expanded_) return lastCandidates_;
  const auto page = std::find_if(candidatePageRanges_.begin(), candidatePageRanges_.end(),
                                 [this](const IndexRange& range) { return range.lower == pageStart_; });
  if (page == candidatePageRanges_.end() || page->upper > static_cast<int>(lastCandidates_.size())) return {};
  return {lastCandidates_.begin() + page->lower, lastCandidates_.begin() + page->upper};
}

// Takes over the new list first and shows it afterwards, so the stored candidates can be newer
// than what the delegate displays. An empty list also resets page, grabbed row and expansion.
void InputSession::publish(std::vector<Candidate> candidates, CandidateSource source, bool resetPage) {
  ++candidatePresentationID_;
  // The panel lays every presentation out anew.
  candidateFrames_.clear();
  candidateUsesVerticalList_ = false;
  // A Chinese list that only grew keeps what was shown of it clickable.
  if (chineseRun_) {
    // The size test comes first because std::equal reads as many new rows as there are old ones.
    // Old rows A, B and new rows A, B, C count as grown; B, A, C do not.
    const bool extends = candidates.size() >= lastCandidates_.size() &&
                         std::equal(lastCandidates_.begin(), lastCandidates_.end(), candidates.begin());
    if (!extends) presentations_.clear();
  }
  // Any other source ends the offer, so calculation_ cannot outlive the row that shows it.
  if (source != CandidateSource::calculate) calculation_.reset();
  lastCandidates_ = std::move(candidates);
  lastSource_ = source;
  if (resetPage) pageStart_ = 0;
  if (lastCandidates_.empty()) {
    lastCandidatePrefix_.reset();
    grabbedIndex_.reset();
    pageStart_ = 0;
    expanded_ = false;
  }
  // The window keeps what it shows until the query the user is waiting for answers.
  if (pendingQuery_ && !pendingQuery_->isContinuation) return;

  const std::uint64_t presentation = candidatePresentationID_;
  const auto delegate = delegate_.lock();
  auto ranges = delegate ? delegate->pageRanges(*this, lastCandidates_, source, settings_.commitMode)
                         : CandidatePagination::countLimited(static_cast<int>(lastCandidates_.size()),
                                                             CandidatePagination::shortcutCapacity);
  // The delegate may publish again while it measures. The ID has then moved on, and storing these
  // ranges would put the pages of the older list over the newer one.
  if (candidatePresentationID_ != presentation) return;
  candidatePageRanges_ = std::move(ranges);

  if (chineseRun_ && chineseRun_->pendingPageAnchor) {
    // The anchor is the index of a row that may not have arrived. With anchor 10 and ten rows it
    // waits while candidateHasMore_ holds and is given up once no more are to come; with eleven
    // rows it becomes the grabbed row.
    const int anchor = *chineseRun_->pendingPageAnchor;
    if (anchor < static_cast<int>(lastCandidates_.size())) {
      grabbedIndex_ = anchor;
      chineseRun_->pendingPageAnchor.reset();
    } else if (!candidateHasMore_) {
      chineseRun_->pendingPageAnchor.reset();
    }
  }
  alignPage(grabbedIndex_.value_or(pageStart_));

  auto visible = visibleCandidates();
  if (language_ == Language::zh && chineseRun_ && chineseRun_->state &&
      chineseRun_->state->native.nativePage && !visible.empty()) {
    visible = publishChineseRows(std::move(visible));
  }
  std::optional<int> highlight;
  // Direct mode and suffixes after a commit highlight a row only when the user grabbed one;
  // elsewhere the first row of the page stands in.
  if (settings_.commitMode == CommitMode::direct || mvfPostCommit_) {
    highlight = grabbedIndex_;
  } else if (!lastCandidates_.empty()) {
    highlight = grabbedIndex_.value_or(pageStart_);
  }
  std::optional<int> visibleIndex;
  if (highlight) {
    // Converts a list index into one within the visible rows: index 7 on a page starting at 5
    // becomes 2, and stays 7 when expanded. An index outside the visible rows gives no highlight.
    const int index = *highlight - (expanded_ ? 0 : pageStart_);
    if (index >= 0 && index < static_cast<int>(visible.size())) visibleIndex = index;
  }
  // Tested again because the delegate and publishChineseRows have run since the first test.
  if (pendingQuery_ && !pendingQuery_->isContinuation) return;
  candidatePresentationIsCurrent_ = !visible.empty();
  if (!visible.empty()) {
    // Outside a Chinese run just the newest presentation is remembered.
    if (!chineseRun_) presentations_.clear();
    std::optional<QUuid> queryID;
    std::optional<ChineseModelIdentity> model;
    if (chineseRun_) {
      queryID = chineseRun_->id;
      if (chineseRun_->state) model = chineseRun_->state->native.model;
    }
    // Stored under its ID before the delegate hears of it, together with the revision, the query
    // and the calculation the rows belong to.
    presentations_[candidatePresentationID_] = {candidateRevision_, queryID, model, visible, phraseHitIds_,
                                                calculation_};
  }
  if (delegate) {
    // With no visible rows the delegate gets source none, no highlight and no expansion, whatever
    // the stored list holds.
    delegate->sessionDidUpdateCandidates(*this, visible, visible.empty() ? CandidateSource::none : source,
                                         settings_.commitMode, visible.empty() ? std::nullopt : visibleIndex,
                                         !visible.empty() && expanded_);
  }
}

}  // namespace tolv::core
