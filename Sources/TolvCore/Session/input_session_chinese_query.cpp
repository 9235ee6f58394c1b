/*
 * Runs the candidate query for typed Chinese keys, from the engine request to the published rows.
 * A run holds the keys, settings, context and editor state it began with; the session and the
 * job's closure share it. Each page goes from dispatch through the analysis to the merge behind
 * the run's fixed head rows, and the cycle repeats until the target is covered or the engine has
 * no more. A run is compared with the session's present state before it is dispatched, merged,
 * displayed or published, so a page for earlier keys or settings is dropped. The last methods
 * restart or re-mark a composition when the engine or its input assets become available.
 */
#include <algorithm>
#include <limits>
#include <set>
#include <utility>
#include <variant>

#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/engine_query_token.h"
#include "TolvCore/Engine/zh_inline_mix.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/input_session.h"

namespace tolv::core {

namespace {

constexpr std::int64_t kPageTarget = 9;
// The leading rows of a Chinese list that an emoji never takes.
constexpr std::size_t kEmojiFreeRows = 3;
// The engine counts candidates in 32 bits; the largest count stays one below
// its limit, so that asking for one more always fits.
constexpr std::int64_t kMaxDesiredCount = std::numeric_limits<std::uint32_t>::max();

// Empty when the engine holds no Chinese assets. Callers compare the optionals themselves, so an
// engine that lost its assets does not match a run that knows its generation.
std::optional<QUuid> generationOf(const CandidateEngine& engine) {
  const auto assets = engine.chineseInputAssets();
  if (!assets) return std::nullopt;
  return assets->identity().generation;
}

// One page of the run's keys, with `desiredCount` rows from the best one on,
// checked against the demand and the keys. Runs on the query executor.
RawQueryResult analyze(const ChineseRun& run, std::int64_t desiredCount,
                       const std::optional<ChineseModelIdentity>& expectedModel,
                       const EngineQueryToken& token) {
  // Checked again after the engine call: the first check spares a cancelled job the wait and the
  // analysis, the second drops a page that came back after the cancellation.
  if (token.isCancelled()) return RawQueryResult::cancelled();
  // Keys typed again right after a pick are to show what the pick taught,
  // which the writer may still be applying.
  if (run.awaitLearning) run.awaitLearning();
  const ChineseAnalysisRequest request{run.prefix,  run.layout,   run.fuzzy, run.traditional,
                                       run.context, desiredCount, false,     0};
  // Empty for the first page. A continuation names the model its earlier rows came from, so that
  // one list does not mix the rows of two models.
  auto page = run.engine->zhAnalyze(request, expectedModel, &token);
  if (token.isCancelled()) return RawQueryResult::cancelled();
  if (!page) {
    if (page.error().isCancellation()) return RawQueryResult::cancelled();
    return RawQueryResult::failed(page.error());
  }
  // A page that breaks the demand or does not fit the keys becomes a failed result here, so
  // finishChinese merges only pages that passed both checks.
  if (auto valid = page->validate(desiredCount, false, false); !valid)
    return RawQueryResult::failed(ChineseQueryError(valid.error()));
  if (page->composition) {
    if (auto valid = page->composition->validate(run.prefix); !valid)
      return RawQueryResult::failed(ChineseQueryError(valid.error()));
  }
  // Copied, not moved: the page itself travels in the same result, and finishChinese builds the
  // merged list from the page's own candidates.
  auto candidates = page->candidates;
  return RawQueryResult(std::move(candidates), CandidateSource::complete, RawQueryResult::Status::completed(),
                        std::move(page.value()));
}

}  // namespace

// The id a caller must hand back to requestChineseCandidates; a request carrying the id of an
// earlier run is ignored there.
std::optional<QUuid> InputSession::chineseQueryID() const {
  if (!chineseRun_) return std::nullopt;
  return chineseRun_->id;
}

void InputSession::beginChineseQuery(std::string prefix, std::vector<std::string> context,
                                     std::shared_ptr<CandidateEngine> engine, ChineseInputIdentity input) {
  // Cleared before the head rows are built and copied into the run after them, so the run keeps
  // the ids that belong to its own keys. publishChinese puts that copy back.
  phraseHitIds_.clear();
  auto head = injectQuickDateTime(prefix, injectPhrases(prefix, {}));
  // Read before the engine pointer is moved into the run. It may stay empty; the first page that
  // names a generation then fills it in.
  const auto generation = engine ? generationOf(*engine) : std::nullopt;
  chineseRun_ = std::make_shared<ChineseRun>(ChineseRun{
      .revision = candidateRevision_,
      .prefix = std::move(prefix),
      .context = std::move(context),
      .engine = std::move(engine),
      .layout = settings_.zhLayoutMode,
      .fuzzy = settings_.zhFuzzyMask,
      .traditional = settings_.zhTraditional,
      .input = std::move(input),
      .fixedHead = std::move(head),
      .phraseIDs = phraseHitIds_,
      .awaitLearning = awaitLearning_,
      .inputGeneration = generation,
  });
  dispatchChinese(chineseRun_);
}

// Publishes at once when the rows in hand answer the target, otherwise sends one job for a longer
// page. It does nothing while a query is pending; finishChinese comes back here if the page that
// arrives is still too short.
void InputSession::dispatchChinese(const std::shared_ptr<ChineseRun>& run) {
  if (!isCurrent(*run, true) || run->failed || pendingQuery_) return;
  if (run->state &&
      (run->target < static_cast<std::int64_t>(run->state->merged.size()) || !run->state->native.hasMore)) {
    publishChinese(run);
    return;
  }
  // One more than the target tells whether the engine has more.
  const std::int64_t wanted = std::max<std::int64_t>(1, run->target + 1);
  std::int64_t desired = wanted;
  if (run->state) {
    const auto fetched = static_cast<std::int64_t>(run->state->native.candidates.size());
    const auto merged = static_cast<std::int64_t>(run->state->merged.size());
    // Engine rows and merged rows differ in number, because head rows are added and repeats
    // dropped, so the shortfall is added to what was fetched. With target 9, 10 rows fetched and 8
    // merged, wanted is 10 and the request is max(10, 10 + 2) = 12. Each continuation thus asks
    // for at least one row more than the last page held.
    desired = std::max(run->target + 1, fetched + std::max<std::int64_t>(1, wanted - merged));
  }
  if (desired > kMaxDesiredCount) {
    // Marking the run failed stops later requests for it as well; the rows already published stay.
    run->failed = true;
    return;
  }
  std::optional<ChineseModelIdentity> expectedModel;
  if (run->state) expectedModel = run->state->native.model;

  // One token is shared by the closure and the job, so cancelling the job reaches an analysis that
  // is already running. The closure also holds the run itself, which therefore outlives its
  // replacement in the session.
  auto token = std::make_shared<EngineQueryToken>();
  auto job = std::make_shared<QueryJob>(
      run->revision, run->prefix, true,
      [run, desired, expectedModel, token] { return analyze(*run, desired, expectedModel, *token); });
  job->cancellation = std::move(token);
  job->chineseRunID = run->id;
  job->isContinuation = run->state.has_value();
  dispatch(std::move(job));
}

// Takes a page back into the session: drops it if its run is no longer the current one, merges it,
// then fetches more or publishes.
void InputSession::finishChinese(const QueryJob& job, RawQueryResult result) {
  const auto run = chineseRun_;
  if (!run || run->id != job.chineseRunID || !isCurrent(*run, false)) return;
  switch (result.status.kind()) {
    case RawQueryResult::Status::Kind::cancelled:
      return;
    case RawQueryResult::Status::Kind::failed:
      // Another model answers now: its list starts afresh.
      if (result.chineseFailure == ChineseQueryFailure::staleModel) {
        refreshCandidates();
        return;
      }
      run->failed = true;
      Log::warn(Log::Category::engine, "中文候选查询失败: " + result.status.message());
      return;
    case RawQueryResult::Status::Kind::completed:
      break;
  }
  if (!result.chinesePage) {
    refreshCandidates();
    return;
  }
  ChineseQueryPage& page = *result.chinesePage;

  if (page.inputGeneration) {
    // The assets may have arrived after the run began, so an unknown generation is taken from the
    // page. From then on the run, the page and the engine must all name the same one; otherwise
    // the query starts afresh, or waits if the engine has no assets now.
    if (!run->inputGeneration) run->inputGeneration = page.inputGeneration;
    const auto current = generationOf(*engine_);
    if (run->inputGeneration != page.inputGeneration || current != page.inputGeneration) {
      if (current) refreshCandidates();
      return;
    }
  }

  if (!run->state) {
    std::set<std::string> headWords;
    for (const Candidate& candidate : run->fixedHead) {
      // An engine row with the same word as a head row is dropped below. Calculation rows are left
      // out of the set, so an engine row that happens to read like a result keeps its place.
      if (candidate.origin.kind() != CandidateOrigin::Kind::calculation) headWords.insert(candidate.word);
    }
    std::vector<Candidate> merged = run->fixedHead;
    for (const Candidate& candidate : page.candidates) {
      if (!headWords.contains(candidate.word)) merged.push_back(candidate);
    }
    // English and emoji are mixed in once, on the first page; later pages go through append. The
    // merged list must be complete before the next statement moves the page away.
    merged = mixInline(run->prefix, run->layout, std::move(merged));
    run->state = ChineseCandidatePageState{std::move(page), std::move(merged)};
  } else if (auto appended = run->state->append(page); !appended) {
    run->failed = true;
    Log::warn(Log::Category::engine, "中文候选前缀契约失败: " + std::string(rawValue(appended.error())));
    return;
  }

  // The target must stay below the merged count, not equal it: nine rows for a target of 9 do not
  // yet tell whether a tenth exists.
  if (run->target >= static_cast<std::int64_t>(run->state->merged.size()) && run->state->native.hasMore) {
    dispatchChinese(run);
  } else {
    publishChinese(run);
  }
}

// Writes the marked text first where the session intercepts keys, then publishes the rows. Either
// step can reach code that changes the session, so the run is checked again after each.
void InputSession::publishChinese(const std::shared_ptr<ChineseRun>& run) {
  if (!isCurrent(*run, false) || !run->state) return;
  const auto& merged = run->state->merged;
  const auto mergedCount = static_cast<std::int64_t>(merged.size());
  // Published once the target is covered or nothing more will come.
  if (run->target >= mergedCount && run->state->native.hasMore) return;

  if (settings_.commitMode == CommitMode::intercept) {
    if (!run->state->native.composition) return;
    // Marked text for the typed keys takes precedence; without it the segments already chosen are
    // shown, followed by the engine's composition.
    const auto display = typedChineseMarkedText().value_or(pendingChineseText() +
                                                           run->state->native.composition->displayText());
    if (!applyChineseDisplay(display, *run)) return;
  }
  const auto visibleCount = static_cast<std::size_t>(std::min(run->target, mergedCount));
  std::vector<Candidate> visible(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(visibleCount));
  // With target 9 and 10 merged rows, nine are shown and the tenth only tells that there is more.
  candidateHasMore_ = mergedCount > run->target;
  phraseHitIds_ = run->phraseIDs;
  lastCandidatePrefix_ = run->prefix;

  // A selection that waits for its row is kept while further rows can still come. Once the whole
  // merged list is visible and the row is not in it, the wait ends without a highlight.
  if (run->pendingSelection) {
    if (*run->pendingSelection < static_cast<int>(visible.size())) {
      grabbedIndex_ = *run->pendingSelection;
      run->pendingSelection.reset();
    } else if (run->target >= mergedCount) {
      run->pendingSelection.reset();
    }
  }
  const CandidateSource source = visible.empty() ? CandidateSource::none : CandidateSource::complete;
  publish(std::move(visible), source, false);

  // Publishing may have replaced the run, so it is compared again. While a page anchor is still
  // waiting, the target grows by another nine rows.
  if (run->pendingPageAnchor && chineseRun_ == run && mergedCount > run->target) {
    requestChineseCandidates(static_cast<std::int64_t>(lastCandidates_.size()) + kPageTarget, run->id);
  }
}

// Raises the number of rows wanted from the run named by the id. The target never shrinks, so a
// smaller request arriving late takes nothing away.
void InputSession::requestChineseCandidates(std::int64_t count, const QUuid& queryID) {
  if (count < 1 || count >= kMaxDesiredCount) return;
  const auto run = chineseRun_;
  if (!run || run->id != queryID || run->failed || !isCurrent(*run, false)) return;
  if (!isCurrent(*run, true)) {
    // The model was republished: its candidates replace the old model's.
    refreshCandidates();
    return;
  }
  if (static_cast<std::int64_t>(lastCandidates_.size()) >= count && run->state &&
      (static_cast<std::int64_t>(run->state->merged.size()) > count || !run->state->native.hasMore)) {
    return;
  }
  run->target = std::max(run->target, count);
  // A pending job picks the new target up when its page arrives.
  if (!pendingQuery_) dispatchChinese(run);
}

// Tells whether the run still describes the session. It is not a pure test: if the composition was
// edited from outside, it discards that composition before answering false, so callers must not go
// on with state they read before.
bool InputSession::isCurrent(const ChineseRun& run, bool checkModel) {
  if (chineseRun_.get() != &run || isSecureInput_ || language_ != Language::zh ||
      run.revision != candidateRevision_ || !engine_ || engine_ != run.engine) {
    return false;
  }
  // In direct mode the typed word already stands in the host and is tracked apart from the
  // composing keys.
  const std::string& keys = settings_.commitMode == CommitMode::direct ? directWord_ : composing_;
  if (run.prefix != keys || run.layout != settings_.zhLayoutMode || run.fuzzy != settings_.zhFuzzyMask ||
      run.traditional != settings_.zhTraditional) {
    return false;
  }
  if (run.inputGeneration && generationOf(*engine_) != run.inputGeneration) return false;

  if (const auto* composition = std::get_if<ChineseCompositionInput>(&run.input)) {
    const auto client = liveClient();
    if (settings_.commitMode != CommitMode::intercept || !hasComposing() || !client ||
        ClientIdentity(client) != composition->client || editorSession_ != composition->editorSession ||
        compositionID_ != composition->composition) {
      return false;
    }
    if (compareChineseCompositionBoundary(composition->boundary) ==
        ChineseCompositionBoundary::Comparison::edited) {
      discardChineseCompositionAfterExternalEdit();
      return false;
    }
  } else if (captureChineseEditor() != std::get<ChineseEditorSnapshot>(run.input)) {
    return false;
  }

  if (!run.state) return true;
  const auto model = engine_->queryModelIdentity();
  if (!model || model->owner != run.state->native.model.owner) return false;
  // A new epoch of the same owner passes when checkModel is false, so rows on screen can still be
  // used. Fetching more rows asks for the same epoch.
  return !checkModel || model->epoch == run.state->native.model.epoch;
}

bool InputSession::applyChineseDisplay(const std::string& text, const ChineseRun& run) {
  if (!std::holds_alternative<ChineseCompositionInput>(run.input)) return false;
  if (!isCurrent(run, false)) return false;
  const auto client = liveClient();
  if (!client) return false;
  if (text == chineseMarkedWrite_) return true;
  // Recorded before the write, so that a host calling back during setMarkedText already finds the
  // new text here.
  chineseMarkedWrite_ = text;
  chineseMarkedWriteObserved_ = false;
  client->setMarkedText(text);
  // The host may have called back into the session.
  return isCurrent(run, false);
}

// Puts English words and emoji among the rows. Outside intercept mode both are switched off in the
// plan; without a plan the rows come back unchanged.
std::vector<Candidate> InputSession::mixInline(std::string_view keys, std::int64_t layout,
                                               std::vector<Candidate> candidates) const {
  const bool intercept = settings_.commitMode == CommitMode::intercept;
  std::vector<std::string> words;
  words.reserve(candidates.size());
  for (const Candidate& candidate : candidates) words.push_back(candidate.word);
  const auto plan = ZhInlineMix::plan(keys, layout, words, intercept && settings_.zhMixedEnglish,
                                      intercept && settings_.emojiSuggest);
  if (!plan) return candidates;
  auto mixed = ZhInlineMix::apply(*plan, std::move(candidates));
  const auto isEmoji = [](const Candidate& candidate) {
    return candidate.origin.kind() == CandidateOrigin::Kind::emoji;
  };
  if (emojiRenderable_) {
    std::erase_if(mixed, [&](const Candidate& candidate) {
      return isEmoji(candidate) && !emojiRenderable_(candidate.word);
    });
  }
  // The digits a pinyin user presses without looking keep writing words:
  // emoji follow the first rows that are not emoji.
  auto wordRowsEnd = mixed.begin();
  // The range ends just after the third row that is not an emoji. Rows word, emoji, word, word,
  // emoji give a range of four, which the partition turns into word, word, word, emoji; the last
  // emoji is untouched. With fewer than three words the range is the whole list.
  for (std::size_t words = 0; wordRowsEnd != mixed.end() && words < kEmojiFreeRows; ++wordRowsEnd) {
    if (!isEmoji(*wordRowsEnd)) ++words;
  }
  std::stable_partition(mixed.begin(), wordRowsEnd,
                        [&](const Candidate& candidate) { return !isEmoji(candidate); });
  return mixed;
}

// The revision is the one the caller saw when it began to wait; a key pressed since then makes it
// differ, and nothing is refreshed.
bool InputSession::refreshAfterEngineAvailability(std::uint64_t expectedKeyRevision) {
  if (isSecureInput_ || !hasComposing() || keyRevision_ != expectedKeyRevision) return false;
  refreshCandidates(false, CalculationOffer::withheld);
  return true;
}

bool InputSession::refreshAfterChineseInputAvailability(std::uint64_t expectedKeyRevision,
                                                        const QUuid& generation) {
  const auto client = liveClient();
  if (isSecureInput_ || language_ != Language::zh || settings_.commitMode != CommitMode::intercept ||
      !hasComposing() || keyRevision_ != expectedKeyRevision || !client ||
      chineseTypedClient_ != ClientIdentity(client) || !engine_ || generationOf(*engine_) != generation) {
    return false;
  }
  if (compareChineseCompositionBoundary(chineseCompositionBoundary_) ==
      ChineseCompositionBoundary::Comparison::edited) {
    return false;
  }
  if (chineseRun_) {
    // Rows from another generation cannot be kept, so the query restarts. A run that knew no
    // generation adopts this one and goes on, with only the composition marked again.
    if (chineseRun_->inputGeneration && chineseRun_->inputGeneration != generation) {
      refreshCandidates(false, CalculationOffer::withheld);
      return true;
    }
    chineseRun_->inputGeneration = generation;
  }
  return markCurrentComposition(false);
}

}  // namespace tolv::core
