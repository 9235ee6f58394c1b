// The Chinese query of an input session on an engine that answers from
// tables: pages fetched as far as the list needs them, merged behind the
// session's own rows, extended on demand and thrown away when they stop
// belonging to the keys; and the segments chosen one by one.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QDateTime>
#include <QTimeZone>

#include "TolvCore/Engine/engine_query_token.h"
#include "TolvCore/Engine/serial_query_executor.h"
#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::digitKey;
using testing::FakeCandidateEngine;
using testing::letter;
using testing::ScriptedQueryExecutor;
using testing::SessionHarness;

// Counts from zero, so the number in a word is its row in the engine's table: numbered("n", 30)
// gives n0 to n29, and n9 is the first word of the second page of nine.
std::vector<std::string> numbered(const std::string& stem, int count) {
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) words.push_back(stem + std::to_string(i));
  return words;
}

std::vector<std::string> wordsOf(const std::vector<Candidate>& candidates) {
  std::vector<std::string> words;
  for (const auto& candidate : candidates) words.push_back(candidate.word);
  return words;
}

// Unless a test sets an executor, a query is answered before the call that asked it returns, so
// the list can be read right after type(). With the scripted executor, queries wait until
// answerQueries() runs them, which leaves room to change something between question and answer.
class ChineseQueryPipeline : public ::testing::Test {
 protected:
  void SetUp() override { h.client->setText(""); }

  // Emoji and mixed English are off, so that the list holds just the engine's rows and the
  // session's own date and phrase rows, and exact counts can be expected.
  void start(CommitMode mode = CommitMode::intercept) {
    SessionSettings settings = SessionSettings::factory(Language::zh);
    settings.commitMode = mode;
    settings.emojiSuggest = false;
    settings.zhMixedEnglish = false;
    h.start(Language::zh, fake, settings);
  }

  void type(const std::string& keys) {
    for (char key : keys) h.session->handle(letter(std::string(1, key)));
  }

  // Lets the scripted executor answer every query asked so far.
  void answerQueries() {
    while (executor->runNext()) h.mainQueue.runPending();
  }

  std::vector<std::string> shown() const { return wordsOf(h.session->candidates()); }

  // Must stay above executor, whose initializer takes h.mainQueue: members are initialized in the
  // order they are declared.
  SessionHarness h;
  std::shared_ptr<FakeCandidateEngine> fake = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<ScriptedQueryExecutor> executor = std::make_shared<ScriptedQueryExecutor>(h.mainQueue);
};

TEST_F(ChineseQueryPipeline, FirstQueryAsksForOneMoreThanThePageAndTellsWhetherMoreExist) {
  struct Case {
    const char* name;
    int engineRows;
    std::size_t shownCount;
    bool more;
  };
  const Case cases[] = {
      {"more than a page", 12, 9, true},
      {"exactly a page", 9, 9, false},
      {"a short list", 3, 3, false},
      {"nothing", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake->chineseRows["ni"] = numbered("w", c.engineRows);
    // The fake outlives each case, so demands of the case before must go or the checks below could
    // pass on them.
    fake->chineseDemands.clear();
    start();
    type("ni");
    ASSERT_FALSE(fake->chineseDemands.empty());
    EXPECT_EQ(fake->chineseDemands.back().keys, "ni");
    // Nine rows fill a page and the tenth only tells whether more exist. Of 12 rows ten are
    // fetched, nine shown and more is true; of 9 rows nine come back and more is false.
    EXPECT_EQ(fake->chineseDemands.back().desiredCount, 10);
    // A first page may come from whichever model is current. Only a continuation names the model
    // it has to match.
    EXPECT_EQ(fake->chineseDemands.back().expectedModel, std::nullopt);
    EXPECT_EQ(h.session->candidates().size(), c.shownCount);
    EXPECT_EQ(h.session->candidateHasMore(), c.more);
    EXPECT_EQ(h.client->markedText(), "ni");
    EXPECT_TRUE(h.session->chineseQueryID());
    EXPECT_FALSE(h.session->isFetchingChineseCandidates());
  }
}

TEST_F(ChineseQueryPipeline, QuickDateAndPhrasesLeadTheListAndHideTheirEngineTwins) {
  // A fixed clock makes the date rows predictable.
  h.session->setQuickDateTimeNow(
      [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7), QTimeZone::systemTimeZone()); });
  h.session->setPhraseProvider([](std::string_view typed) {
    return typed == "rq" ? std::vector<UserPhrase>{{.id = "p1", .text = "我的日期", .shortcut = ""}}
                         : std::vector<UserPhrase>{};
  });
  // Two of these rows repeat words the session puts in front itself. The first ten are the four
  // here and r0 to r5; without the twins eight remain, behind three dates and one phrase. That
  // makes twelve merged rows, of which nine are shown, ending at r2.
  std::vector<std::string> rows = {"2026-03-05", "人群", "我的日期", "日期"};
  for (const auto& word : numbered("r", 10)) rows.push_back(word);
  fake->chineseRows["r"] = {"人"};
  fake->chineseRows["rq"] = rows;
  start();
  type("rq");
  EXPECT_EQ(shown(), (std::vector<std::string>{"2026年3月5日", "2026-03-05", "2026/03/05", "我的日期", "人群",
                                               "日期", "r0", "r1", "r2"}));
  EXPECT_TRUE(h.session->candidateHasMore());
  EXPECT_EQ(h.session->phraseHitIds(), (std::map<std::string, std::string>{{"我的日期", "p1"}}));
  EXPECT_EQ(h.session->candidates()[0].origin, CandidateOrigin::quickDateTime());
  EXPECT_EQ(h.session->candidates()[3].origin, CandidateOrigin::phrase());
}

TEST_F(ChineseQueryPipeline, DirectModeQueriesTheWordWithoutQuickWordsOrMarkedText) {
  h.session->setQuickDateTimeNow(
      [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7), QTimeZone::systemTimeZone()); });
  fake->chineseRows["rq"] = {"人群", "日期"};
  start(CommitMode::direct);
  // No key is typed here: the word is put in the host and named to the session by hand, so the
  // refresh has to be asked for explicitly.
  h.client->setText("rq");
  h.peer.setDirectWord("rq");
  h.session->refreshCandidates();
  EXPECT_EQ(shown(), (std::vector<std::string>{"人群", "日期"}));
  // In direct mode the letters already are host text, so nothing may be written as marked text.
  EXPECT_EQ(h.client->markedWrites, 0);
}

TEST_F(ChineseQueryPipeline, ARequestForMoreContinuesWhereTheLastPageEnded) {
  h.session->setQuickDateTimeNow(
      [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7), QTimeZone::systemTimeZone()); });
  fake->chineseRows["r"] = {"人"};
  fake->chineseRows["rq"] = numbered("r", 30);
  h.session->setAsyncExecutor(executor);
  start();
  type("rq");
  answerQueries();
  ASSERT_EQ(h.session->candidates().size(), 9u);
  const auto firstShown = h.session->candidatePresentationID();
  const auto id = *h.session->chineseQueryID();
  // A copy, not a reference, because the session's list grows below and is compared with what it
  // held before.
  const auto before = h.session->candidates();

  // Head of 3 and 10 engine rows: 13 merged, so 19 is what 18 needs.
  h.session->requestChineseCandidates(18, id);
  ASSERT_TRUE(h.session->pendingQuery());
  EXPECT_TRUE(h.session->pendingQuery()->isContinuation);
  EXPECT_TRUE(h.session->isFetchingChineseCandidates());
  answerQueries();
  EXPECT_EQ(fake->chineseDemands.back().desiredCount, 19);
  // The continuation names the model that gave the first page, so that the engine can refuse to
  // join pages of two models.
  EXPECT_EQ(fake->chineseDemands.back().expectedModel, fake->model);
  EXPECT_EQ(h.session->chineseQueryID(), id);
  ASSERT_EQ(h.session->candidates().size(), 18u);
  // Safe to read nine entries of the new list, since the assertion above has stopped the test
  // unless it holds 18. Growth may only append: rows already shown keep their places.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), h.session->candidates().begin()));
  EXPECT_TRUE(h.session->candidateHasMore());
  EXPECT_TRUE(h.session->canInteractWithPresentation(firstShown)) << "the first page still heads the list";
}

TEST_F(ChineseQueryPipeline, RequestsThatCannotApplyAskNothing) {
  fake->chineseRows["n"] = numbered("n", 30);
  start();
  type("n");
  const auto id = *h.session->chineseQueryID();
  // Taken after the first page was fetched, so any later rise comes from one of the requests
  // below. The last case asks for 5 while 9 are shown, which needs no fetch.
  const auto asked = fake->chineseDemands.size();
  struct Case {
    const char* name;
    std::int64_t count;
    QUuid query;
  };
  const Case cases[] = {
      {"no candidates", 0, id},
      {"a negative count", -3, id},
      {"another query", 18, QUuid::createUuid()},
      {"already shown", 5, id},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.session->requestChineseCandidates(c.count, c.query);
    EXPECT_EQ(fake->chineseDemands.size(), asked);
    EXPECT_EQ(h.session->candidates().size(), 9u);
  }
}

TEST_F(ChineseQueryPipeline, AKeyTypedWhileAQueryRunsCancelsItAndDropsItsAnswer) {
  fake->chineseRows["n"] = {"你", "呢"};
  fake->chineseRows["ni"] = {"你", "泥"};
  h.session->setAsyncExecutor(executor);
  start();
  type("n");
  // Nothing has run yet, so this is the query for "n", kept to tell it from the one that replaces
  // it.
  const auto first = h.session->pendingQuery();
  ASSERT_TRUE(first);
  type("i");
  EXPECT_NE(h.session->pendingQuery(), first);
  // Both queries are still queued and both are run here. The one for "n" was cancelled by the
  // second key, so it counts as dropped and leaves a single demand, for "ni".
  answerQueries();
  EXPECT_EQ(h.session->asyncResultsDropped(), 1);
  ASSERT_EQ(fake->chineseDemands.size(), 1u) << "the cancelled query never reached the engine";
  EXPECT_EQ(fake->chineseDemands[0].keys, "ni");
  EXPECT_EQ(shown(), (std::vector<std::string>{"你", "泥"}));
}

TEST_F(ChineseQueryPipeline, AKeyTypedWhileAnAnalysisRunsCancelsItWithoutWaitingForIt) {
  using namespace std::chrono_literals;
  fake->chineseRows["ni"] = {"你", "泥"};
  // The analysis of the first key runs until its query is cancelled, or,
  // were the session to wait for it, for ten seconds.
  std::atomic<bool> entered = false;
  std::atomic<bool> cancelledWhileRunning = false;
  // Filled in by the test thread once the query exists, and polled by the analysis on the
  // executor's thread, hence atomic. It owns nothing: the shared pointer `first` below keeps the
  // token alive.
  std::atomic<const EngineQueryToken*> firstToken = nullptr;
  fake->duringQuery = [&] {
    // Only the first analysis lingers. The one for "ni" finds the flag set and returns at once.
    if (entered.exchange(true)) return;
    // The deadline turns a session that waits for the analysis into a failed expectation instead
    // of a test that hangs.
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(1ms)) {
      // Null until the test thread has stored the token, which just means another round of
      // polling.
      const EngineQueryToken* token = firstToken.load();
      if (token && token->isCancelled()) {
        cancelledWhileRunning = true;
        return;
      }
    }
  };
  // A real executor in place of the scripted one, since the second key has to arrive while the
  // first analysis is actually running on another thread.
  h.session->setAsyncExecutor(
      std::make_shared<SerialQueryExecutor>("cn.sarvelun.tolvtype.query", h.mainQueue));
  start();
  type("n");
  ASSERT_TRUE(h.session->pendingQuery());
  const std::shared_ptr<EngineQueryToken> first = h.session->pendingQuery()->cancellation;
  ASSERT_TRUE(first);
  firstToken = first.get();
  while (!entered) std::this_thread::sleep_for(1ms);

  type("i");
  while (h.mainQueue.pendingCount() < 2) std::this_thread::sleep_for(1ms);
  // The loop above waited for two entries in the main queue, one for each query. By then neither
  // analysis still uses the locals that duringQuery captured by reference, and this delivers both
  // answers: the first is dropped, the second fills the list.
  h.mainQueue.runPending();
  EXPECT_TRUE(cancelledWhileRunning) << "the running analysis was waited for, not cancelled";
  EXPECT_EQ(h.session->asyncResultsDropped(), 1);
  EXPECT_EQ(shown(), (std::vector<std::string>{"你", "泥"}));
}

TEST_F(ChineseQueryPipeline, AnotherModelEpochRefreshesTheListInsteadOfExtendingIt) {
  fake->chineseRows["n"] = numbered("n", 30);
  h.session->setAsyncExecutor(executor);
  start();
  type("n");
  answerQueries();
  const auto id = *h.session->chineseQueryID();

  // Republished before the request: the request itself starts afresh.
  fake->model->epoch = 2;
  // The id is still the current one, but the model no longer matches the first page. The request
  // therefore becomes a first query, with a new id, 10 rows and no expected model, although 18
  // were asked for.
  h.session->requestChineseCandidates(18, id);
  answerQueries();
  EXPECT_NE(h.session->chineseQueryID(), id);
  EXPECT_EQ(fake->chineseDemands.back().desiredCount, 10);
  EXPECT_EQ(fake->chineseDemands.back().expectedModel, std::nullopt);

  // Republished while the continuation waits: the engine calls its page
  // stale, and the list starts afresh too.
  const auto second = *h.session->chineseQueryID();
  h.session->requestChineseCandidates(18, second);
  // Changed after the continuation was queued and before it runs, so it still expects epoch 2.
  fake->model->epoch = 3;
  // Runs the stale continuation and then the new first query that its answer sets off, because
  // answerQueries goes on until nothing is queued.
  answerQueries();
  EXPECT_NE(h.session->chineseQueryID(), second);
  EXPECT_EQ(fake->chineseDemands.back().desiredCount, 10);
  EXPECT_EQ(h.session->candidates().size(), 9u);
}

TEST_F(ChineseQueryPipeline, AFailedOrBrokenPageStopsTheRunAndKeepsWhatWasShown) {
  struct Case {
    const char* name;
    std::function<void(FakeCandidateEngine&)> breakEngine;
  };
  // Both ways of breaking take effect after the first page was shown. In the second, the longer
  // answer begins 新, n0, n1 where the shown list begins n0, n1, so appending its tail would repeat
  // or misplace rows.
  const Case cases[] = {
      {"the engine fails",
       [](FakeCandidateEngine& engine) { engine.chineseFailure = ChineseQueryFailure::unavailable; }},
      {"the next page does not extend the first",
       [](FakeCandidateEngine& engine) {
         engine.chineseRows["n"].insert(engine.chineseRows["n"].begin(), "新");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake is shared by the cases, so the table is rebuilt and the failure cleared before each
    // one.
    fake->chineseRows["n"] = numbered("n", 30);
    fake->chineseFailure.reset();
    start();
    type("n");
    const auto id = *h.session->chineseQueryID();
    c.breakEngine(*fake);
    h.session->requestChineseCandidates(18, id);
    EXPECT_EQ(shown(), numbered("n", 9));
    const auto asked = fake->chineseDemands.size();
    // Asks for more than the nine shown, so it is the stopped run that keeps the engine from being
    // asked, not a list that is already long enough.
    h.session->requestChineseCandidates(27, id);
    EXPECT_EQ(fake->chineseDemands.size(), asked) << "a stopped run asks nothing more";
    EXPECT_EQ(h.session->chineseQueryID(), id);
  }
}

TEST_F(ChineseQueryPipeline, MovingPastTheLastFetchedCandidateFetchesMoreAndLandsOnIt) {
  struct Case {
    const char* name;
    KeyStroke key;
    int grabbed;    // where the highlight starts
    int landsOn;    // where it ends
    int pageStart;  // the page then shown
  };
  // The first page holds indexes 0 to 8, so index 9 does not exist until the key fetches it. Both
  // keys reach it, one by a whole page from 0 and the other by one step from 8.
  const Case cases[] = {
      {"page forward", KeyStroke::pageNext, 0, 9, 9},
      {"arrow right", KeyStroke::arrowRight, 8, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake->chineseRows["n"] = numbered("n", 30);
    start();
    type("n");
    h.peer.setGrabbedIndex(c.grabbed);
    EXPECT_TRUE(h.session->handle(c.key));
    EXPECT_EQ(h.session->grabbedIndex(), c.landsOn);
    EXPECT_EQ(h.session->pageStart(), c.pageStart);
    EXPECT_EQ(wordsOf(h.session->visibleCandidates()).front(), "n" + std::to_string(c.pageStart));
  }
}

TEST_F(ChineseQueryPipeline, AResultIsNotTakenOnceTheHostEditorChanged) {
  fake->chineseRows["rq"] = {"人群"};
  h.session->setAsyncExecutor(executor);
  start(CommitMode::direct);
  h.client->setText("rq");
  h.peer.setDirectWord("rq");
  h.session->refreshCandidates();
  // The host text changes while the query is still queued. Its rows were found for "rq", which is
  // no longer what the field holds, so the answer must not be shown.
  h.client->typeAt(0, "x");
  answerQueries();
  EXPECT_TRUE(h.session->candidates().empty());
}

TEST_F(ChineseQueryPipeline, UnlearningAShownWordStopsTheQueryAndNamesItsModel) {
  fake->chineseRows["n"] = numbered("词", 30);
  start();
  type("n");
  const auto id = *h.session->chineseQueryID();
  // Index 1 is the second row, since the words are numbered from zero. The presentation id ties
  // the index to the list as it was shown.
  ASSERT_EQ(h.session->unlearn(1, h.session->candidatePresentationID()), "词1");
  EXPECT_EQ(fake->unlearned, (std::vector<std::vector<std::string>>{{"词1"}}));
  EXPECT_EQ(fake->unlearnedModels, (std::vector<std::optional<ChineseModelIdentity>>{fake->model}));
  // Eight rows stay: the gap is closed, and the page is not filled up from the engine.
  EXPECT_EQ(shown(), (std::vector<std::string>{"词0", "词2", "词3", "词4", "词5", "词6", "词7", "词8"}));
  const auto asked = fake->chineseDemands.size();
  // 18 is more than the eight rows left, so an active run would have to ask the engine.
  h.session->requestChineseCandidates(18, id);
  EXPECT_EQ(fake->chineseDemands.size(), asked) << "the list of the forgotten word is not extended";
}

TEST_F(ChineseQueryPipeline, TheEngineBecomingAvailableRefreshesOnlyTheKeysItWasLoadedFor) {
  fake->chineseRows["ni"] = {"你"};
  start();
  type("ni");
  const auto revision = h.session->keyRevision();
  const auto asked = fake->chineseDemands.size();
  // A revision that is not the current one belongs to earlier keys, so it is refused without a
  // query. The current one asks exactly one more.
  EXPECT_FALSE(h.session->refreshAfterEngineAvailability(revision - 1));
  EXPECT_EQ(fake->chineseDemands.size(), asked);
  EXPECT_TRUE(h.session->refreshAfterEngineAvailability(revision));
  EXPECT_EQ(fake->chineseDemands.size(), asked + 1);
  EXPECT_EQ(shown(), (std::vector<std::string>{"你"}));

  // After escape even the current revision is refused, since there are no keys left to look up.
  h.session->handle(KeyStroke::escape);
  EXPECT_FALSE(h.session->refreshAfterEngineAvailability(h.session->keyRevision())) << "nothing composed";
}

// Adds nothing to the fixture; it gives the segment tests a suite name of their own.
class ChineseSegments : public ChineseQueryPipeline {};

TEST_F(ChineseSegments, ALeadingChoiceKeepsTheRestComposingAndTheLastChoiceCommitsBoth) {
  // The "/2" makes the row cover just the first two keys: choosing 你 uses up "ni" and leaves
  // "hao". A row without a number covers all the keys.
  fake->chineseRows["nihao"] = {"你/2", "你好"};
  fake->chineseRows["hao"] = {"好"};
  start();
  type("nihao");
  h.session->handle(digitKey(1));
  EXPECT_EQ(h.session->composingText(), "hao");
  EXPECT_EQ(h.client->markedText(), "你hao");
  // The host's text includes the marked text, so this alone does not mean that 你 was committed.
  // The commit shows below, when the marked text becomes empty.
  EXPECT_EQ(h.client->text(), "你hao");
  EXPECT_EQ(shown(), (std::vector<std::string>{"好"}));

  h.session->handle(digitKey(1));
  EXPECT_EQ(h.client->text(), "你好");
  EXPECT_EQ(h.client->markedText(), "");
  EXPECT_FALSE(h.session->hasComposing());
}

TEST_F(ChineseSegments, WithNoKeysLeftSpaceOrEnterCommitsJustTheChosenWords) {
  for (const KeyStroke& key : {KeyStroke::space, KeyStroke::enter}) {
    SCOPED_TRACE(key.kind == KeyStroke::Kind::space ? "space" : "enter");
    fake->chineseRows["nihao"] = {"你/2"};
    // The case before committed its word into the same host, and that would spoil the comparison
    // of the whole text.
    h.client->setText("");
    start();
    type("nihao");
    h.session->handle(digitKey(1));
    // The keys left become "haox", and the four backspaces take away exactly those. Without a key
    // typed after the choice, the first backspace would undo the choice instead.
    type("x");
    // Typed after the choice: backspace now deletes keys, not the choice.
    for (int i = 0; i < 4; ++i) h.session->handle(KeyStroke::backspace);
    EXPECT_EQ(h.session->composingText(), "");
    EXPECT_EQ(h.client->markedText(), "你");
    EXPECT_TRUE(h.session->handle(key));
    EXPECT_EQ(h.client->text(), "你");
    EXPECT_EQ(h.client->markedText(), "");
    EXPECT_FALSE(h.session->hasComposing());
    // The chosen word has to reach the context as well, though it was committed with no keys
    // behind it.
    EXPECT_EQ(h.session->contextTokens().back(), "你");
  }
}

TEST(ChineseEditKind, TellsKeysAddedRemovedOrChanged) {
  struct Case {
    const char* before;
    const char* after;
    std::uint32_t kind;
  };
  // Kind 0 means the old keys are kept whole at the front, also when nothing changed; 1 means keys
  // were only cut from the end; 2 is anything else. "nih" to "nik" keeps the length but changes a
  // key, so it is 2.
  const Case cases[] = {
      {"ni", "nih", 0}, {"nih", "ni", 1}, {"nih", "nik", 2}, {"ni", "ni", 0}, {"", "n", 0}, {"n", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    EXPECT_EQ(InputSession::chineseEditKind(c.before, c.after), c.kind);
  }
}

}  // namespace
}  // namespace tolv::core
