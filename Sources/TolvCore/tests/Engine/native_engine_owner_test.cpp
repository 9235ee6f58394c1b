/*
 * Tests the owner that serialises commands to an engine: each command is queued with a ticket, a
 * writer carries them out in the engine's order, and waiting on a ticket gives its stored result.
 * Commands marked as authority barriers hold back queries until they are applied, while other
 * commands do not. Several tests depend on the exact number of writer passes, so adding or
 * removing a submission or wait there shifts the outcome of the lines after it. The rest covers
 * who holds the engine or a token choice after a refusal, and how the owner behaves during and
 * after its close.
 */
#include "TolvCore/Engine/native_engine_owner.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Engine/native_choice_trace.h"
#include "TolvCore/Engine/native_strings.h"
#include "TolvCore/Engine/owner_page_functions.h"
#include "TolvCore/tests/Engine/built_engine.h"
#include "TolvCore/tests/Engine/langdata_owner.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core {
namespace {

using testing::LangdataOwner;
using Failure = NativeEngineOwner::Failure;
using Ticket = NativeEngineOwner::Ticket;

// These are compared by code and text. The two failures with code -3 differ only in their text, so
// the code alone would not tell them apart.
const Failure kClosed{-2, "引擎已关闭"};
const Failure kNotAccepted{-3, "原生 owner 未接收命令"};
const Failure kOutOfOrder{-3, "原生 owner 队列顺序不一致"};

constexpr std::uint32_t kEffectSnapshot = 4;
constexpr std::uint32_t kEffectClosed = 5;
constexpr std::uint32_t kEffectConfigured = 6;
constexpr std::uint32_t kOutcomeDurable = 1;

NativeEngineOwner::Submit wordsCommand(std::vector<std::string> words) {
  // The words are moved into the command, which keeps them alive until it is run. The array of C
  // strings is built only for the duration of the engine call.
  return [words = std::move(words)](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return withNativeStrings(words, [&](const char* const* array, std::uint64_t count) {
      return ime_owner_import_single_words(owner, array, count, sequence);
    });
  };
}

// Returns the ticket without waiting for it. A caller may drop the ticket; the command stays
// queued.
std::shared_ptr<Ticket> queued(NativeEngineOwner& owner, bool writesModel, bool authorityBarrier,
                               const NativeEngineOwner::Submit& submit) {
  auto ticket = owner.enqueue(writesModel, authorityBarrier, submit);
  if (!ticket) throw std::runtime_error("not queued: " + ticket.error().detail);
  return std::move(ticket).value();
}

std::string exportOf(NativeEngineOwner& owner) {
  auto query = owner.query();
  if (!query) throw std::runtime_error("no query: " + query.error().detail);
  char* exported = ime_owner_query_export(query->pointer());
  // A null result becomes an empty text. The text is copied before the engine's string is given
  // back, so the caller has nothing to free.
  std::string text = exported != nullptr ? exported : "";
  ime_free_string(exported);
  return text;
}

std::string configurationOf(NativeEngineOwner& owner) {
  auto query = owner.query();
  if (!query) throw std::runtime_error("no query: " + query.error().detail);
  char* configuration = ime_owner_query_configuration(query->pointer());
  std::string text = configuration != nullptr ? configuration : "";
  ime_free_string(configuration);
  return text;
}

// Learning needs a user model with a file; removed once the owner has closed.
struct ScratchFolder {
  // Tests declare this before their owner, so that the owner is closed while the folder still
  // exists.
  std::filesystem::path path = testing::scratchFolder("native-owner");
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// One engine pointer goes through a refusal and then an acceptance, which shows at which moment it
// changes hands.
TEST(NativeEngineOwner, TakesTheEngineOverOnlyWhenTheEngineAcceptsIt) {
  ImeEngine* none = nullptr;
  auto refused = NativeEngineOwner::create(&none, "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (Failure{-1, "null engine"}));

  // A user model with a file needs the installation identity beside it.
  const auto folder = testing::scratchFolder("native-owner");
  std::filesystem::create_directories(folder);
  ImeEngine* engine = ime_engine_new(testing::builtLexicon("zh").c_str());
  ASSERT_NE(engine, nullptr);
  const std::string model = (folder / "zh_user.json").string();
  // Attaching a model file is what makes the following `create` without an identity fail.
  ASSERT_EQ(ime_user_attach(engine, "zh", model.c_str(), nullptr, 0), 0);
  auto withoutIdentity = NativeEngineOwner::create(&engine, "");
  ASSERT_FALSE(withoutIdentity);
  EXPECT_NE(withoutIdentity.error().code, 0);
  // The compared text is the general message for a failed call; the error must carry something
  // more specific.
  EXPECT_NE(withoutIdentity.error().detail, "原生 owner 调用失败") << "the engine's own reason is kept";
  ASSERT_NE(engine, nullptr) << "a refused engine stays the caller's";

  // The same engine is used again, which works only because the refusal left it untouched.
  auto owned = NativeEngineOwner::create(&engine, (folder / "installation-id").string());
  ASSERT_TRUE(owned) << owned.error().detail;
  // The pointer is cleared on success, so the caller cannot free an engine that now belongs to the
  // owner.
  EXPECT_EQ(engine, nullptr);
  const std::shared_ptr<NativeEngineOwner> owner = std::move(owned).value();
  // Its writes reach the model file.
  auto learned = owner->wait(queued(*owner, true, true, wordsCommand({"试验"})));
  ASSERT_TRUE(learned) << learned.error().detail;
  EXPECT_EQ(learned->summary.outcome, kOutcomeDurable);
  // A durable outcome is checked against the file itself, while the owner is still open.
  EXPECT_NE(testing::readFile(model).find("试验"), std::string::npos);
  // The owner is closed before the folder goes, since its model file lies in there.
  testing::closeAndWait(*owner);
  std::filesystem::remove_all(folder);
}

TEST(NativeEngineOwner, TicketsFromFourThreadsCompleteInTheEnginesOrder) {
  const ScratchFolder folder;
  const LangdataOwner owner("zh", folder.path);
  constexpr int kThreads = 4;
  constexpr int kPerThread = 50;
  std::array<std::vector<std::shared_ptr<Ticket>>, kThreads> tickets;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    // `thread` is captured by value because the loop variable changes; the rest is shared by
    // reference. Each thread appends only to its own vector, so the vectors need no lock.
    threads.emplace_back([&, thread] {
      for (int index = 0; index < kPerThread; ++index) {
        const std::string word = "词" + std::to_string(thread) + "x" + std::to_string(index);
        tickets[thread].push_back(queued(*owner.get(), true, true, wordsCommand({word})));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::map<std::uint64_t, NativeEngineOwner::Result> bySequence;
  for (const auto& ofThread : tickets) {
    for (std::size_t index = 0; index < ofThread.size(); ++index) {
      // Within one thread, submission order must be sequence order. Between threads no order is
      // fixed, so none is checked.
      if (index > 0) {
        EXPECT_LT(ofThread[index - 1]->sequence(), ofThread[index]->sequence());
      }
      auto result = owner->wait(ofThread[index]);
      ASSERT_TRUE(result) << result.error().detail;
      EXPECT_EQ(result->summary.sequence, ofThread[index]->sequence());
      // The map sorts the results of all threads by sequence number for the check below.
      bySequence.emplace(ofThread[index]->sequence(), std::move(result).value());
    }
  }
  // 4 × 50 = 200 entries are expected. `emplace` drops a repeated key, so the size also shows that
  // no sequence number was given twice.
  ASSERT_EQ(bySequence.size(), std::size_t{kThreads * kPerThread});
  // Each command was applied on top of the one before it.
  std::uint64_t revision = 0;
  // Going through the commands in sequence order, the revision must rise each time. An equal
  // revision would mean that a command had been applied without changing the model.
  for (const auto& [sequence, result] : bySequence) {
    EXPECT_GT(result.summary.model_revision, revision) << "sequence " << sequence;
    revision = result.summary.model_revision;
  }
  // All 200 commands were barriers, and all have been waited for.
  EXPECT_FALSE(owner->hasPendingAuthorityChange());
  const std::string exported = exportOf(*owner.get());
  for (int thread = 0; thread < kThreads; ++thread)
    for (int index = 0; index < kPerThread; ++index)
      EXPECT_NE(exported.find("词" + std::to_string(thread) + "x" + std::to_string(index)),
                std::string::npos);
}

TEST(NativeEngineOwner, AQuerySeesEveryBarrierQueuedBeforeIt) {
  const LangdataOwner owner("zh");
  queued(*owner.get(), false, true, testing::overlayCommand("mine", "我们\twomen\n"));
  // Both tickets are dropped on purpose. The query must find the barriers in the owner's queue and
  // not depend on anyone waiting for them.
  queued(*owner.get(), false, true, testing::cacheGammaCommand(0.25));
  // Not waited for: the query itself waits for the barriers.
  auto query = owner->query();
  ASSERT_TRUE(query) << query.error().detail;
  // Each of the two barriers has a visible effect in the query: the overlay in this count, the
  // gamma value in the configuration text.
  std::uint64_t overlays = 0;
  ASSERT_EQ(ime_owner_query_overlay_count(query->pointer(), &overlays), 0);
  EXPECT_GT(overlays, 0u);
  char* configuration = ime_owner_query_configuration(query->pointer());
  ASSERT_NE(configuration, nullptr);
  EXPECT_NE(std::string(configuration).find("\"cacheGamma\":0.25"), std::string::npos) << configuration;
  ime_free_string(configuration);
  EXPECT_FALSE(owner->hasPendingAuthorityChange());
}

TEST(NativeEngineOwner, AFailedCommandCompletesItsTicketAndTheWriterGoesOn) {
  const LangdataOwner owner("zh");
  const auto broken =
      queued(*owner.get(), true, true, [](ImeEngineOwner* engineOwner, std::uint64_t* sequence) {
        return ime_owner_import(engineOwner, "{not a snapshot", 0, sequence);
      });
  // Queued behind the failing command to show that the writer continues.
  const auto later = queued(*owner.get(), false, false, testing::snapshotCommand());

  // A query is not stopped by a barrier that failed.
  EXPECT_TRUE(owner->query());
  auto failed = owner->wait(broken);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().code, 0);
  EXPECT_FALSE(failed.error().detail.empty());
  auto snapshot = owner->wait(later);
  ASSERT_TRUE(snapshot) << snapshot.error().detail;
  // The effect shows that this ticket received its own result and not that of the command before
  // it.
  EXPECT_EQ(snapshot->summary.effect, kEffectSnapshot);
  // A stored result is given again, also a failure.
  EXPECT_EQ(owner->wait(broken).error(), failed.error());
  EXPECT_EQ(owner->wait(later)->summary.sequence, later->sequence());
}

// Six strays give six passes in which the writer is out of step, and the comments count them. The
// first query uses no pass because no barrier is queued; the second one does, because of the gamma
// command.
TEST(NativeEngineOwner, QueriesWaitOnlyForBarriers) {
  const LangdataOwner owner("zh");
  // Six strays keep the writer paused for the next six passes.
  const auto head = testing::ticketBehindStrays(*owner.get(), 6);                        // pass 1
  const auto snapshot = queued(*owner.get(), false, false, testing::snapshotCommand());  // pass 2
  const std::vector<std::string> typed{"我们"};
  auto choice = owner->tokenChoice(typed, {});
  ASSERT_TRUE(choice) << choice.error().detail;
  ASSERT_TRUE(owner->acceptTokens(*choice));  // pass 3: learning from a commit
  EXPECT_EQ(choice->pointer(), nullptr) << "the engine took the choice over";
  // Three commands are queued by now, but none is a barrier.
  EXPECT_FALSE(owner->hasPendingAuthorityChange());

  // Commit learning and snapshots are still queued behind the paused writer,
  // and a query does not wait for them.
  EXPECT_TRUE(owner->query());
  EXPECT_EQ(owner->wait(snapshot).error(), kOutOfOrder);  // pass 4: still paused

  const auto gamma = queued(*owner.get(), false, true, testing::cacheGammaCommand(0.5));  // pass 5
  // Set as soon as the barrier is queued, although the writer has not reached it.
  EXPECT_TRUE(owner->hasPendingAuthorityChange());
  auto blocked = owner->query();  // pass 6, the last stray
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), kOutOfOrder) << "a writer paused before a barrier fails the query";

  // Past the strays, the writer takes up the head ticket again and drains.
  EXPECT_EQ(testing::waitPastStrays(*owner.get(), gamma).summary.effect, kEffectConfigured);
  // Getting past the strays to the last ticket also completed the earlier ones, so these waits
  // return stored results.
  EXPECT_EQ(owner->wait(head)->summary.effect, kEffectSnapshot);
  EXPECT_TRUE(owner->wait(snapshot));
  EXPECT_NE(configurationOf(*owner.get()).find("\"cacheGamma\":0.5"), std::string::npos);
}

TEST(NativeEngineOwner, ACycleThatReadsAnotherCommandsResultLeavesTheQueueAsItWas) {
  const LangdataOwner owner("zh");
  // The three strays are used up by this submission and the two waits that fail. The fourth pass
  // then reads the head's own result, which would be lost if a failed pass had removed the ticket.
  const auto head = testing::ticketBehindStrays(*owner.get(), 3);  // pass 1
  auto first = owner->wait(head);                                  // pass 2
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), kOutOfOrder);
  EXPECT_EQ(owner->wait(head).error(), kOutOfOrder) << "the head is retried, not dropped";  // pass 3
  EXPECT_EQ(owner->wait(head)->summary.sequence, head->sequence());                         // pass 4
}

// A submission can fail in two ways: the engine returns an error status, or it reports success
// without assigning a sequence number. Without a number the owner could not match a result to the
// ticket, so both must leave the queue unchanged.
TEST(NativeEngineOwner, ASubmissionTheEngineDoesNotTakeQueuesNothing) {
  const LangdataOwner owner("zh");
  struct Case {
    const char* name;
    NativeEngineOwner::Submit submit;
    Failure expected;
  };
  const Case cases[] = {
      {"refused by the engine",
       [](ImeEngineOwner* engineOwner, std::uint64_t* sequence) {
         // Only 0 and 1 are accepted, so 2 is refused at submission and never queued.
         return ime_owner_set_incognito(engineOwner, 2, sequence);
       },
       {-1, "enabled must be 0 or 1"}},
      {"taken without a sequence number", [](ImeEngineOwner*, std::uint64_t*) { return 0; }, kNotAccepted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Submitted as a barrier, so that a ticket left behind by mistake would show up as a pending
    // change and hold back the query at the end.
    auto ticket = owner->enqueue(false, true, c.submit);
    ASSERT_FALSE(ticket);
    EXPECT_EQ(ticket.error(), c.expected);
    EXPECT_FALSE(owner->hasPendingAuthorityChange());
  }
  EXPECT_TRUE(owner->query());
}

TEST(NativeEngineOwner, ATokenChoiceMadeBeforeAModelChangeIsRefusedAndKept) {
  const ScratchFolder folder;
  const LangdataOwner owner("zh", folder.path);
  const std::vector<std::string> typed{"时间"};
  // The choice is made against the model as it is now; the import two lines further on makes it
  // out of date.
  auto choice = owner->tokenChoice(typed, std::vector<std::string>{"我们"});
  ASSERT_TRUE(choice) << choice.error().detail;
  // The wait matters: the model must really have changed before the choice is offered.
  ASSERT_TRUE(owner->wait(queued(*owner.get(), true, true, wordsCommand({"事件"}))));
  auto accepted = owner->acceptTokens(*choice);
  ASSERT_FALSE(accepted);
  EXPECT_NE(accepted.error().code, 0);
  // On success the pointer is cleared, as the engine takes the choice over. Here it must remain
  // set, so that the caller can still release it.
  EXPECT_NE(choice->pointer(), nullptr) << "the refused choice is still the caller's";

  // The literal is split because a hex escape takes in all hex digits that follow; written in one
  // piece, `\x1F` would also swallow the `b`. The token holds a control character and is refused
  // when the choice is made, not when it is accepted.
  const std::vector<std::string> invalid{
      "a\x1F"
      "b"};
  auto refused = owner->tokenChoice(invalid, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (Failure{-1, "invalid token"}));
}

TEST(NativeEngineOwner, AClosedOwnerAnswersEveryLaterCallWithClosed) {
  const LangdataOwner owner("zh");
  int closings = 0;
  owner->setOnClosed([&closings] { ++closings; });
  const auto before = queued(*owner.get(), false, false, testing::snapshotCommand());
  const std::vector<std::string> typed{"我们"};
  // The choice and the trace are made before the close, because neither can be created afterwards,
  // and both are used below to test calls that arrive late.
  auto choice = owner->tokenChoice(typed, {});
  ASSERT_TRUE(choice);
  auto trace = NativeChoiceTrace::create(owner.get(), 1, 1, "women", 0, 0, false, {}, {});
  ASSERT_TRUE(trace) << trace.error().detail;

  // False means that the close is requested but not yet finished; once it has been carried out,
  // the same call returns true.
  EXPECT_FALSE(owner->requestClose());
  const std::shared_ptr<Ticket> close = owner->closeTicket();
  ASSERT_NE(close, nullptr);
  owner->requestClose();
  EXPECT_EQ(owner->closeTicket(), close) << "one close is queued, however often it is asked for";
  // The second request must not have queued another close, so this wait completes the only one,
  // and the callback runs once.
  auto closed = owner->wait(close);
  ASSERT_TRUE(closed) << closed.error().detail;
  EXPECT_EQ(closed->summary.effect, kEffectClosed);
  EXPECT_EQ(closings, 1);

  EXPECT_TRUE(owner->requestClose());
  EXPECT_EQ(owner->enqueue(true, true, testing::snapshotCommand()).error(), kClosed);
  EXPECT_EQ(owner->query().error(), kClosed);
  // A closed owner has no revision to report and gives 0 instead of a failure.
  EXPECT_EQ(owner->modelRevision(), 0u);
  EXPECT_FALSE(owner->hasPendingAuthorityChange());
  EXPECT_EQ(owner->tokenChoice(typed, {}).error(), kClosed);
  EXPECT_EQ(owner->acceptTokens(*choice).error(), kClosed);
  EXPECT_EQ(NativeChoiceTrace::create(owner.get(), 1, 2, "women", 0, 0, false, {}, {}).error(), kClosed);
  const NativeChoicePage empty(nullptr, engineOwnerPageFunctions);
  // `publish` can fail with either of two error types. After a close it must be the owner's
  // failure and not a query failure.
  EXPECT_EQ(std::get<Failure>(trace->publish(empty, {}, {}, "women").error()), kClosed);
  // An empty prospective is enough here, because the closed state is reported before its contents
  // matter.
  NativeChoiceProspective none;
  EXPECT_EQ(trace->accept(none).error(), kClosed);
  // Has no result to check; it must simply do nothing on a closed owner.
  owner->kick();
  EXPECT_EQ(owner->wait(before)->summary.effect, kEffectSnapshot) << "a stored result outlives the close";
  // Checked again after all the late calls, none of which may run the callback a second time.
  EXPECT_EQ(closings, 1);
}

TEST(NativeEngineOwner, CommandsSubmittedAfterTheCloseAreRefused) {
  const LangdataOwner owner("zh");
  const auto before = queued(*owner.get(), false, true, testing::cacheGammaCommand(0.25));
  owner->requestClose();
  // Refused by the engine while the close is queued, by the owner once done.
  EXPECT_EQ(owner->enqueue(false, true, testing::cacheGammaCommand(0.5)).error().code, -2);
  // The close takes its place behind the earlier command and does not cancel it.
  EXPECT_EQ(owner->wait(before)->summary.effect, kEffectConfigured) << "what was queued first still runs";
}

TEST(NativeEngineOwner, TheModelRevisionFollowsPublishedChanges) {
  const ScratchFolder folder;
  const LangdataOwner owner("zh", folder.path);
  const std::uint64_t before = owner->modelRevision();
  // The wait makes sure that the import has been applied before the revision is read again.
  ASSERT_TRUE(owner->wait(queued(*owner.get(), true, true, wordsCommand({"时间"}))));
  EXPECT_GT(owner->modelRevision(), before);
}

}  // namespace
}  // namespace tolv::core
