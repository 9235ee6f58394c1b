/*
 * Keeps the engine's trace of a Chinese composition in step with the session, from the first keys
 * to the accepted text. The trace is created on demand, told of edits to the keys, and used to
 * give published rows their engine actions. A commit first records a prospective event, and
 * accepts it only after the host has taken the text. If the trace cannot be made or misses an
 * edit, typing goes on without it until the composition ends.
 */
#include <mutex>
#include <utility>
#include <variant>

#include <ime_core.h>

#include "TolvCore/Base/utf16.h"
#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Engine/native_engine_owner.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/input_session.h"

namespace tolv::core {

namespace {

std::string describe(const NativeChoicePublishFailure& failure) {
  if (const auto* owner = std::get_if<NativeEngineOwner::Failure>(&failure)) return owner->description();
  return std::string(rawValue(std::get<ChineseQueryFailure>(failure)));
}

}  // namespace

// Kind 0 is growth at the end, 1 is removal from the end, 2 is any other change: "ni" to "nih" is
// 0, "nih" to "ni" is 1, "nih" to "nia" is 2. Equal strings give 0, as the first test matches.
std::uint32_t InputSession::chineseEditKind(std::string_view before, std::string_view after) {
  if (after.starts_with(before)) return 0;
  if (before.starts_with(after)) return 1;
  return 2;
}

std::shared_ptr<NativeChoiceTrace> InputSession::ensureChineseTrace() {
  if (language_ != Language::zh) return nullptr;
  if (chineseTrace_) return chineseTrace_;
  // A trace follows a composition from its first key: one that already
  // holds chosen segments cannot be followed any more. Once refused, the
  // composition stays untraced: past the keys the analysis decodes every
  // later key would be refused again.
  if (chineseTraceRefused_ || !pendingChineseSegments_.empty() || !engine_) return nullptr;
  auto owner = engine_->nativeOwner();
  // No refusal is remembered here, unlike after a failed creation below, so a later call may still
  // succeed once the owner is ready.
  if (!owner || owner->hasPendingAuthorityChange()) return nullptr;

  // The context stored for the composition's beginning is preferred, since by now the engine's
  // context may be a different one.
  const std::vector<std::string> context = chineseInitialContext_ ? *chineseInitialContext_ : engineContext();
  const std::string& keys = settings_.commitMode == CommitMode::direct ? directWord_ : composing_;
  auto made =
      NativeChoiceTrace::create(std::move(owner), editorSession_, compositionID_, keys,
                                static_cast<std::uint32_t>(settings_.zhLayoutMode), settings_.zhFuzzyMask,
                                settings_.zhTraditional, context, sentenceTokens_);
  if (!made) {
    chineseTraceRefused_ = true;
    Log::warn(Log::Category::engine, "中文编辑事件无法创建: " + made.error().description());
    return nullptr;
  }
  chineseTrace_ = std::make_shared<NativeChoiceTrace>(std::move(made.value()));
  return chineseTrace_;
}

void InputSession::editChineseTail(const std::string& before, const std::string& after) {
  if (language_ != Language::zh || !chineseTrace_) return;
  const std::int32_t status = ime_owner_trace_edit_tail(
      chineseTrace_->pointer(), chineseEditKind(before, after), before.c_str(), after.c_str());
  if (status != 0) {
    // A trace that missed a change of the keys can no longer tell what was chosen.
    chineseTrace_.reset();
    chineseTraceRefused_ = true;
    Log::warn(Log::Category::engine,
              "中文编辑事件失效: " + NativeEngineOwner::Failure::native(status).description());
    return;
  }
}

// Returns the rows with engine actions attached, or the same rows without them if there is no
// trace or the engine refuses. Needs a current run whose first page has arrived, as its native
// page is read here.
std::vector<Candidate> InputSession::publishChineseRows(std::vector<Candidate> visible) {
  const auto trace = ensureChineseTrace();
  if (!trace) return visible;
  // Runs parallel to the rows: entry i belongs to row i and is empty where the word is no phrase
  // hit, so the two must stay equal in length.
  std::vector<std::optional<std::string>> phraseIDs;
  phraseIDs.reserve(visible.size());
  for (const Candidate& candidate : visible) {
    const auto hit = phraseHitIds_.find(candidate.word);
    phraseIDs.push_back(hit == phraseHitIds_.end() ? std::nullopt : std::optional(hit->second));
  }
  auto published =
      trace->publish(*chineseRun_->state->native.nativePage, visible, phraseIDs, chineseRun_->prefix);
  if (!published) {
    Log::warn(Log::Category::engine, "中文候选发布未获原生证明: " + describe(published.error()));
    return visible;
  }
  // The rows keep their engine actions in the list too, for the keys that
  // commit from it.
  const std::size_t base = expanded_ ? 0 : static_cast<std::size_t>(pageStart_);
  for (std::size_t i = 0; i < published->size() && base + i < lastCandidates_.size(); ++i) {
    lastCandidates_[base + i] = (*published)[i];
  }
  return std::move(published.value());
}

// Describes a commit to the trace before it is written. An empty result means there is no event to
// accept later, and the commit itself goes on. An empty refusal text keeps the failure out of the
// log.
std::shared_ptr<NativeChoiceProspective> InputSession::recordChineseProspective(
    std::uint32_t actionKind, std::uint32_t targetKind, const NativeChoiceAction* action,
    const std::string& literal, const std::string& logical, const std::string& gap, const std::string& text,
    const std::string& inserted, std::string_view refusal) {
  if (!chineseTrace_) return nullptr;
  // The range counts UTF-16 units within the inserted text and leaves out the gap: a gap of one
  // space before a two-character word gives 1 to 3.
  const auto start = static_cast<std::uint64_t>(utf16Length(gap));
  auto made = chineseTrace_->prospective(actionKind, targetKind, action, literal, logical, inserted,
                                         {start, start + utf16Length(text)});
  if (!made) {
    if (!refusal.empty()) Log::warn(Log::Category::engine, std::string(refusal) + made.error().description());
    return nullptr;
  }
  return std::make_shared<NativeChoiceProspective>(std::move(made.value()));
}

// Hands a recorded event over for learning and tells whether it was queued. A missing trace or
// event simply gives false, so callers pass on what they have.
bool InputSession::acceptChineseProspective(const std::shared_ptr<NativeChoiceTrace>& trace,
                                            const std::shared_ptr<NativeChoiceProspective>& prospective,
                                            std::string_view refusal) {
  if (!trace || !prospective) return false;
  auto queued = trace->accept(*prospective);
  if (!queued) {
    if (!refusal.empty())
      Log::warn(Log::Category::engine, std::string(refusal) + queued.error().description());
    return false;
  }
  // Once: a writer that paused is not retried by every query after it.
  awaitLearning_ = [owner = trace->owner(), ticket = std::move(queued.value()),
                    once = std::make_shared<std::once_flag>()] {
    std::call_once(*once, [&] { owner->awaitApplied(ticket); });
  };
  return true;
}

// Commits the chosen segments once no keys are left beside them; with keys remaining it does
// nothing.
void InputSession::commitSelectedChinese() {
  if (language_ != Language::zh || !composing_.empty() || pendingChineseSegments_.empty()) return;
  const CommitTarget target = currentTarget();
  const std::string text = pendingChineseText();
  const std::string gap = leadingGap(text, false);
  // Finding the gap reads from the host, which may move the target; nothing has been written or
  // recorded by then.
  if (!isCurrent(target)) return;
  const std::string inserted = gap + text;
  auto prospective = recordChineseProspective(static_cast<std::uint32_t>(terminalActionKind_), 1, nullptr, "",
                                              text, gap, text, inserted, {});

  std::vector<std::string> tokens;
  for (const auto& segment : pendingChineseSegments_) {
    const auto segmentTokens = candidateTokens(segment.candidate);
    tokens.insert(tokens.end(), segmentTokens.begin(), segmentTokens.end());
  }
  const bool mayLearn = learningAllowed();
  // The acceptance is queued only once the host confirmed the text.
  auto accepted = [weak = weak_from_this(), trace = chineseTrace_, prospective, tokens = std::move(tokens),
                   mayLearn] {
    const auto self = weak.lock();
    if (!self) return;
    const bool queued = mayLearn && self->acceptChineseProspective(trace, prospective, "中文待定段未写入: ");
    self->recordAcceptedTokens(tokens, queued);
  };
  // If the insert fails, the segments stay pending and the composition is left as it was.
  if (!observedInsert(inserted, 0, target, std::move(accepted))) return;

  composing_.clear();
  beginZhComposition();
  sessionHadCommit_ = true;
  grabbedIndex_.reset();
  refreshCandidates();
}

}  // namespace tolv::core
