#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Engine/candidate_engine.h"
#include "TolvCore/Engine/query_executor.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/tests/Session/scripted_text_client.h"

namespace tolv::core::testing {

// Candidates of the engine, made the way the engine's rows are.
Candidate engineCandidate(std::string word);

// Key strokes as the key translator gives them.
inline KeyStroke letter(std::string text) {
  return KeyStroke::character(std::move(text), std::nullopt, false, false, std::nullopt);
}
inline KeyStroke digitKey(int digit) {
  return KeyStroke::character(std::to_string(digit), digit, false, false, std::nullopt);
}
inline KeyStroke shifted(KeyStroke key) {
  key.shift = true;
  return key;
}

// The built-in settings without emoji suggestions, for tests whose lists
// hold only the engine's words.
inline SessionSettings engineWordsOnly(Language language) {
  SessionSettings settings = SessionSettings::factory(language);
  settings.emojiSuggest = false;
  return settings;
}

// Keys compose in the session, in Latin too, which by default writes them
// straight into the host.
inline SessionSettings intercepting(Language language) {
  SessionSettings settings = engineWordsOnly(language);
  settings.commitMode = CommitMode::intercept;
  return settings;
}

// An engine that answers from tables and counts the questions.
class FakeCandidateEngine : public CandidateEngine {
 public:
  std::map<std::string, std::vector<std::string>> completions;
  std::map<std::string, std::vector<std::string>> corrections;
  // The Chinese rows of each key string, best first; "词/2" is a row that
  // covers only the first 2 key bytes.
  std::map<std::string, std::vector<std::string>> chineseRows;
  // The model Chinese pages are read from.
  std::optional<ChineseModelIdentity> model =
      ChineseModelIdentity{QUuid("{6c1a4f4e-0000-4000-8000-000000000001}"), 1};
  // Makes the next Chinese analyses fail with this.
  std::optional<ChineseQueryFailure> chineseFailure;
  // What each Chinese analysis asked for.
  struct ChineseDemand {
    std::string keys;
    std::int64_t desiredCount;
    std::optional<ChineseModelIdentity> expectedModel;
  };
  std::vector<ChineseDemand> chineseDemands;
  std::vector<std::string> predictions;
  bool readyForSynchronousQuery = true;
  std::shared_ptr<ChineseInputAssets> assets;
  // Runs inside every completion: a slow engine advances a test clock here.
  std::function<void()> duringQuery;
  int completeCalls = 0;
  int correctCalls = 0;
  // Corrections asked for with a query token already cancelled.
  int cancelledCorrections = 0;
  std::vector<std::string> lastContext;

  std::shared_ptr<ChineseInputAssets> chineseInputAssets() const override { return assets; }
  bool isReadyForSynchronousQuery() const override { return readyForSynchronousQuery; }
  std::optional<ChineseModelIdentity> queryModelIdentity() const override { return model; }
  std::vector<Candidate> complete(std::string_view input, std::span<const std::string> context,
                                  std::uint32_t topk) override;
  std::vector<Candidate> correct(std::string_view input, std::span<const std::string> context,
                                 std::uint32_t topk, const EngineQueryToken* cancellation = nullptr) override;
  std::vector<Candidate> predict(std::span<const std::string> context, std::uint32_t topk) override;
  Result<ChineseQueryPage, ChineseQueryError> zhAnalyze(const ChineseAnalysisRequest&,
                                                        const std::optional<ChineseModelIdentity>&,
                                                        const EngineQueryToken*) override;
  // The token sequences it was asked to forget, in order, and the model each
  // was asked of.
  std::vector<std::vector<std::string>> unlearned;
  std::vector<std::optional<ChineseModelIdentity>> unlearnedModels;
  void unlearn(std::span<const std::string> tokens,
               const std::optional<ChineseModelIdentity>& expected) override {
    unlearned.emplace_back(tokens.begin(), tokens.end());
    unlearnedModels.push_back(expected);
  }
};

// An executor the test runs by hand: work waits until `runNext`, which runs
// it on the calling thread and posts the completion to the main queue, as
// the serial executor does from its own thread.
class ScriptedQueryExecutor final : public QueryExecutor {
 public:
  explicit ScriptedQueryExecutor(platform::Scheduler& mainQueue) : mainQueue_(mainQueue) {}

  // False: each query is answered inside `run`, as an inline executor does.
  bool holds = true;

  void run(Work work, Completion completion) override {
    if (!holds) {
      completion(work());
      return;
    }
    queued_.emplace_back(std::move(work), std::move(completion));
  }
  std::size_t queued() const { return queued_.size(); }
  // False when nothing was queued.
  bool runNext();

 private:
  platform::Scheduler& mainQueue_;
  std::deque<std::pair<Work, Completion>> queued_;
};

// The controller as far as the session sees it: records every list shown.
class RecordingSessionDelegate final : public InputSessionDelegate {
 public:
  struct Update {
    std::vector<std::string> words;
    CandidateSource source;
    std::optional<int> selectedIndex;
  };
  std::vector<Update> updates;
  // How many candidates the panel fits on a page.
  int pageSize = 5;
  int pagePlannerRequests = 0;
  // Runs inside the page-planner request.
  std::function<void()> duringPagePlanner;

  std::optional<CandidatePagePlanner> pagePlanner(InputSession&, CommitMode) override;
  std::vector<IndexRange> pageRanges(InputSession&, const std::vector<Candidate>& candidates, CandidateSource,
                                     CommitMode) override;
  void sessionDidUpdateCandidates(InputSession&, const std::vector<Candidate>& candidates,
                                  CandidateSource source, CommitMode, std::optional<int> selectedIndex,
                                  bool) override;
};

// Sets the state that key handling would set, for tests of the operations
// that key handling calls.
class InputSessionPeer {
 public:
  explicit InputSessionPeer(InputSession& session) : session_(session) {}

  // What every key does first: a new key revision, then the pending insertion checked.
  void beginKey() {
    ++session_.keyRevision_;
    session_.confirmPendingHostInsertion();
  }
  void setComposing(std::string keys) { session_.composing_ = std::move(keys); }
  void setDirectWord(std::string word) { session_.directWord_ = std::move(word); }
  void setMvfPendingGap(bool due) { session_.mvfPendingGap_ = due; }
  void setSentenceTokens(std::vector<std::string> tokens) { session_.sentenceTokens_ = std::move(tokens); }
  void addChineseSegment(Candidate candidate, std::string consumedKeys) {
    session_.pendingChineseSegments_.push_back(
        {std::move(candidate), std::move(consumedKeys), std::nullopt, false});
  }
  // What the first key of a Chinese composition records.
  bool captureChineseBoundary() {
    auto seen = session_.captureChineseCompositionBoundary();
    if (!seen) return false;
    session_.chineseCompositionBoundary_ = seen->boundary;
    return true;
  }
  void setGrabbedIndex(std::optional<int> index) { session_.grabbedIndex_ = index; }
  void setExpanded(bool expanded) { session_.expanded_ = expanded; }
  // What typing automation leaves behind for Backspace to undo.
  void setAutoNumberJustInserted(std::string number) { session_.autoNumberJustInserted_ = std::move(number); }
  void setPairJustCompleted(std::string close) {
    session_.pendingPairCloses_.push_back(std::move(close));
    session_.pairJustCompleted_ = true;
  }
  void setCandidateSpace(std::optional<InputSession::CandidateSpace> space) {
    session_.candidateSpace_ = space;
  }
  // What a confirmed write of a variation selector the user typed leaves behind.
  void setMvfExplicitFvs(std::optional<HostInsertionEvidence> evidence) {
    session_.mvfExplicitFvs_ = std::move(evidence);
  }

 private:
  InputSession& session_;
};

// A session in a scripted host on a manual main queue, with nothing on a
// window: what every session test starts from.
struct SessionHarness {
  platform::ManualScheduler mainQueue;
  std::shared_ptr<ScriptedTextClient> client = std::make_shared<ScriptedTextClient>(mainQueue);
  std::shared_ptr<InputSession> session = std::make_shared<InputSession>(client);
  InputSessionPeer peer{*session};

  void start(Language language, std::shared_ptr<CandidateEngine> engine = nullptr,
             std::optional<SessionSettings> settings = std::nullopt,
             std::optional<std::string> textBefore = std::nullopt) {
    session->startInput(language, std::move(engine), settings.value_or(SessionSettings::factory(language)),
                        std::move(textBefore));
  }
};

}  // namespace tolv::core::testing
