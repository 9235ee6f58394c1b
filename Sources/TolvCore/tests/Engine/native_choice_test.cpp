/*
 * Checks shared ownership and equality of the page and action handles that candidates carry. Fake
 * handles stand behind the real wrapper types and count how often each one is released, so a test
 * can drop holders one by one and see when the release happens. Equality is left to the function
 * table given to each wrapper, and the hash has to agree with whatever that table answers.
 */
#include <memory>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/native_choice_action.h"
#include "TolvCore/Engine/native_choice_page.h"
#include "TolvCore/tests/Engine/fake_owner_handles.h"

namespace tolv::core {
namespace {

namespace Fake = testing::FakeOwnerHandles;

NativeChoicePage fakePage(int query, std::vector<std::string> rows) {
  return NativeChoicePage(Fake::newPage(query, std::move(rows)), Fake::pageFunctions);
}

NativeChoiceAction fakeAction(int query, std::string row) {
  return NativeChoiceAction(Fake::newAction(query, std::move(row)), Fake::actionFunctions);
}

Candidate engineCandidate(std::string word) {
  return Candidate(std::move(word), 1, -1, std::nullopt, std::nullopt, CandidateOrigin::engine(),
                   std::nullopt, std::nullopt);
}

// The page is held by the query, by three shown candidates and by three copies. Holders are
// dropped in stages, and the release count must stay 0 until the last one goes.
TEST(NativeChoicePage, TheLastOfManyHoldersReleasesThePageOnce) {
  const std::size_t liveBefore = Fake::liveHandles();
  // Kept in an optional so that the query's own hold can be dropped in the middle of the test.
  std::optional<NativeChoicePage> queryPage = fakePage(1, {"a", "b", "c"});
  // The id is read now because the count is looked up after the page has been released.
  const int id = Fake::id(queryPage->pointer());

  std::vector<Candidate> shown;
  for (std::int64_t index = 0; index < 3; ++index) {
    Candidate candidate = engineCandidate("w");
    candidate.nativeChoiceRow = NativeChoiceRow{*queryPage, index};
    shown.push_back(candidate);
  }
  std::vector<Candidate> copies = shown;
  // Takes over the last candidate's hold before `shown` is cleared, so this hold no longer depends
  // on either vector.
  Candidate moved = std::move(shown.back());
  shown.clear();
  queryPage.reset();
  EXPECT_EQ(Fake::releases(id), 0) << "candidates still point into the page";

  copies.clear();
  EXPECT_EQ(Fake::releases(id), 0) << "the moved candidate still holds it";
  moved.nativeChoiceRow.reset();
  EXPECT_EQ(Fake::releases(id), 1);
  EXPECT_EQ(Fake::liveHandles(), liveBefore);
}

TEST(NativeChoicePage, CopiesDroppedOnManyThreadsReleaseOnce) {
  std::optional<NativeChoicePage> page = fakePage(1, {"a"});
  const int id = Fake::id(page->pointer());
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 8; ++thread) {
    // The copy is captured by value while the thread is being made, so each thread has its own
    // hold before the main thread resets `page`. Eight threads then make and drop 100 rows each,
    // 800 in all, in competition with that reset.
    threads.emplace_back([copy = *page]() mutable {
      std::vector<NativeChoiceRow> rows(100, NativeChoiceRow{copy, 0});
      rows.clear();
    });
  }
  page.reset();
  // The count is only meaningful once all threads have dropped their copies, hence the joins
  // first.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Fake::releases(id), 1);
}

TEST(NativeChoicePage, AnEmptyPageReleasesNothingAndEqualsNoRow) {
  const std::size_t liveBefore = Fake::liveHandles();
  {
    const NativeChoicePage empty(nullptr, Fake::pageFunctions);
    EXPECT_EQ(empty.pointer(), nullptr);
    const NativeChoiceRow row{empty, 0};
    // A row of an empty page does not even equal itself, since there is no engine page that could
    // confirm it.
    EXPECT_FALSE(row == row);
  }
  EXPECT_EQ(Fake::liveHandles(), liveBefore);
}

TEST(NativeChoiceRow, TheEngineDecidesEquality) {
  // Both pages of query 1 contain 你好, at index 0 here and at index 1 in `next`, so comparing
  // indexes alone would give the wrong answer.
  const NativeChoicePage first = fakePage(1, {"你好", "你", "拟好"});
  const NativeChoicePage next = fakePage(1, {"你", "你好"});  // a further page of the same query
  const NativeChoicePage other = fakePage(2, {"你好", "你"});
  // The cases are compared in both directions, because equality has to be symmetric.
  struct Case {
    const char* name;
    NativeChoiceRow a;
    NativeChoiceRow b;
    bool equal;
  };
  const Case cases[] = {
      {"same row on two pages of one query", {first, 0}, {next, 1}, true},
      {"a row with itself", {first, 2}, {first, 2}, true},
      {"another row of the same query", {first, 0}, {next, 0}, false},
      {"same index on another query", {first, 0}, {other, 0}, false},
      {"index past the rows: the engine fails", {first, 3}, {first, 3}, false},
      {"negative index", {first, -1}, {first, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    // Equal hashes are required even for rows that differ. Only the engine can tell that index 0
    // on one page and index 1 on another are the same row, so the hash must not separate them.
    EXPECT_EQ(std::hash<NativeChoiceRow>()(c.a), std::hash<NativeChoiceRow>()(c.b));
  }

  // Four entries go in, all with the same hash, and equality alone sorts them out: {first, 0} and
  // {next, 1} merge, which leaves three.
  const std::unordered_set<NativeChoiceRow> rows{{first, 0}, {next, 1}, {next, 0}, {other, 0}};
  EXPECT_EQ(rows.size(), 3u) << "the two names of 你好 in query 1 are one row";
}

TEST(NativeChoiceAction, TheLastHolderReleasesTheActionOnce) {
  std::optional<NativeChoiceAction> action = fakeAction(1, "你好");
  const int id = Fake::id(action->pointer());
  Candidate published = engineCandidate("你好");
  published.nativeChoiceAction = *action;
  Candidate copy = published;
  action.reset();
  // Assigning a fresh candidate drops the action that `published` held, so `copy` is the last
  // holder.
  published = engineCandidate("其他");
  EXPECT_EQ(Fake::releases(id), 0);
  copy.nativeChoiceAction.reset();
  EXPECT_EQ(Fake::releases(id), 1);

  // An action without a handle must neither create nor release one.
  const std::size_t liveBefore = Fake::liveHandles();
  { const NativeChoiceAction empty(nullptr, Fake::actionFunctions); }
  EXPECT_EQ(Fake::liveHandles(), liveBefore);
}

TEST(NativeChoiceAction, TheEngineDecidesEquality) {
  const NativeChoiceAction a = fakeAction(1, "你好");
  const NativeChoiceAction sameRow = fakeAction(1, "你好");
  const NativeChoiceAction otherRow = fakeAction(1, "你");
  // The same text under another query is a different action.
  const NativeChoiceAction otherQuery = fakeAction(2, "你好");
  const NativeChoiceAction empty(nullptr, Fake::actionFunctions);
  EXPECT_TRUE(a == sameRow);
  EXPECT_FALSE(a == otherRow);
  EXPECT_FALSE(a == otherQuery);
  EXPECT_FALSE(a == empty);
  const std::unordered_set<NativeChoiceAction> actions{a, sameRow, otherRow, otherQuery};
  // `a` and `sameRow` have separate handles but name the same row, so four insertions leave three
  // actions.
  EXPECT_EQ(actions.size(), 3u);
  EXPECT_EQ(std::hash<NativeChoiceAction>()(a), std::hash<NativeChoiceAction>()(otherQuery));
}

}  // namespace
}  // namespace tolv::core
