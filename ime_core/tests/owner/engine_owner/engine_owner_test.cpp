/*
 * Drives an EngineOwner through its command queue and checks what it learns, publishes, writes and
 * refuses. Submitting a command returns its sequence number; begin_next then hands out one work,
 * prepare computes it under a budget and a decay, publish brings it into the owner, and
 * finish_next ends its turn. The tests mostly use cycle for a queued command and read the effect
 * or the error text of the finished work. Traces and choices are bound to the owner and authority
 * they were made under, while a query keeps answering from the view it was taken from. That is why
 * many tests take one of these first, change the owner and then try to use it.
 */
#include "owner/engine_owner/engine_owner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/sha256.h"
#include "data/model_storage/write_fault.h"
#include "owner/engine_owner/owner_fixture.h"

namespace ime::engine_owner {
namespace {

using testing::complete;
using testing::cycle;
using testing::effect_of;
using testing::error_text;
using testing::OwnerScenario;
using testing::prepare_next;

// GoogleTest needs the public base; the scenario is protected, which still lets the test bodies,
// being derived classes, call its helpers.
class EngineOwnerTest : public ::testing::Test, protected OwnerScenario {};

TEST_F(EngineOwnerTest, QueuesCommandsInOrderAndRaisesTheGenerationOfAuthorityChanges) {
  EngineOwner owner = volatile_owner();
  EXPECT_EQ(*owner.view_revision(), 1u);
  EXPECT_EQ(owner.pending_count(), 0u);
  EXPECT_TRUE(owner.authority().starts_with("volatile:"));
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    OwnerResult<std::uint64_t> (*submit)(EngineOwner& owner);
    bool raises;
  };
  const Case cases[] = {
      {"accept tokens",
       [](EngineOwner& o) {
         auto choice = o.token_choice({"a"}, {});
         return o.accept_tokens(*choice, true);
       },
       false},
      {"refresh", [](EngineOwner& o) { return o.refresh(); }, false},
      {"snapshot", [](EngineOwner& o) { return o.snapshot(); }, false},
      {"reset", [](EngineOwner& o) { return o.reset(); }, true},
      {"import", [](EngineOwner& o) { return o.import("{}", true); }, true},
      {"import words", [](EngineOwner& o) { return o.import_single_words({"a"}); }, true},
      {"reject", [](EngineOwner& o) { return o.reject("a"); }, true},
      {"unlearn", [](EngineOwner& o) { return o.unlearn({"a"}); }, true},
      {"configure", [](EngineOwner& o) { return o.configure({OwnerSetting::PhraseInComplete{true}}); }, true},
  };
  // Sequence numbers start at 1 and have no gaps: the nine cases get 1 to 9, leaving expected at
  // 10, the number that close receives below.
  std::uint64_t expected = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The generation is read around the submission alone, since it rises when the command is
    // queued, not when it is applied.
    const std::uint64_t generation = owner.authority_generation();
    EXPECT_EQ(*c.submit(owner), expected++);
    EXPECT_EQ(owner.authority_generation(), generation + (c.raises ? 1 : 0));
  }
  EXPECT_EQ(owner.pending_count(), expected - 1);
  EXPECT_EQ(owner.applied_generation(), 1u) << "nothing published yet";

  // Words of a word import are checked before anything is queued.
  for (const std::string& bad : {std::string(),
                                 std::string("a\x1f"
                                             "b"),
                                 std::string("a\0b", 3)})
    EXPECT_EQ(error_text(owner.import_single_words({"ok", bad})), "Event(InvalidTerminal)");
  // Each import above is refused whole although its first word is valid, and uses up no sequence
  // number. The literal with 0x1f is split because a hex escape would also swallow the b, and the
  // one with NUL needs its length because it would otherwise end at the NUL.
  EXPECT_EQ(owner.pending_count(), expected - 1);

  EXPECT_EQ(*owner.close(), expected);
  // The close is only queued here, yet new calls are already refused.
  EXPECT_EQ(error_text(owner.close()), "Closed");
  EXPECT_EQ(error_text(owner.refresh()), "Closed");
  EXPECT_EQ(error_text(owner.query()), "Closed");
  EXPECT_EQ(error_text(owner.token_choice({"a"}, {})), "Closed");
}

TEST_F(EngineOwnerTest, AReaderAcceptsOnlyWhatReadsOrConfigures) {
  EngineOwner owner = read_only();
  EXPECT_TRUE(owner.authority().starts_with("reader:"));
  EXPECT_EQ(error_text(owner.reset()), "ReadOnly");
  EXPECT_EQ(error_text(owner.unlearn({"a"})), "ReadOnly");
  // A reader may still make a token choice; the refusal comes when it is accepted for learning.
  auto choice = owner.token_choice({"a"}, {});
  ASSERT_TRUE(choice.ok());
  EXPECT_EQ(error_text(owner.accept_tokens(*choice, true)), "ReadOnly");
  EXPECT_TRUE(owner.configure({OwnerSetting::PhraseInComplete{true}}).ok());
  EXPECT_TRUE(owner.refresh().ok());
  EXPECT_TRUE(owner.snapshot().ok());
  EXPECT_TRUE(owner.close().ok());
  // Closing a reader retires it at once: what it queued before is refused
  // when prepared; the close itself completes.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(error_text(cycle(owner)), "Closed");
  // The three refusals before this were the configure, the refresh and the snapshot, in queue
  // order; the close is the fourth work.
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::OwnerClosed>());
  EXPECT_TRUE(owner.releasable());
}

TEST_F(EngineOwnerTest, TheWriterCycleTakesOneWorkAtATime) {
  EngineOwner owner = volatile_owner();
  // The call succeeds with an empty optional, so having nothing to hand out is not an error. The
  // same answer comes while another work is in flight.
  EXPECT_FALSE(*owner.begin_next()) << "empty queue";
  ASSERT_TRUE(owner.refresh().ok());
  ASSERT_TRUE(owner.snapshot().ok());
  auto first = owner.begin_next();
  ASSERT_TRUE(first.ok() && *first);
  EXPECT_FALSE(*owner.begin_next()) << "a work is in flight";
  // A work that has begun stays counted until it is finished, so both commands are still pending.
  EXPECT_EQ(owner.pending_count(), 2u);

  // Work of another owner, or prepared twice, is given back untouched.
  EngineOwner other = volatile_owner();
  ASSERT_TRUE(other.refresh().ok());
  PreparedOwnerWork foreign = prepare_next(other);
  // publish returns a variant: an OwnerFinalization when the work was taken, or the
  // PreparedOwnerWork itself when it was not.
  EXPECT_TRUE(std::holds_alternative<PreparedOwnerWork>(owner.publish(std::move(foreign))));

  choice_projection::Budget budget({60, 0}, 1000);
  // Copied before prepare consumes the original, to have a second work of the same flight to
  // offer.
  DetachedOwnerWork copy = **first;
  auto published = owner.publish(std::move(**first).prepare(budget, 0.5));
  ASSERT_TRUE(std::holds_alternative<OwnerFinalization>(published));
  EXPECT_TRUE(std::holds_alternative<PreparedOwnerWork>(owner.publish(std::move(copy).prepare(budget, 0.5))));
  FinishedOwnerWork finished = std::get<OwnerFinalization>(std::move(published)).finish();
  EXPECT_TRUE(effect_of(finished).is<OwnerEffect::Refreshed>());
  ASSERT_TRUE(owner.finish_next(finished).ok());
  // The first finish_next ended this flight, so the same finished work no longer matches what the
  // owner waits for.
  EXPECT_EQ(error_text(owner.finish_next(finished)), "WrongOrder") << "an earlier flight";

  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::SnapshotTaken>());
  ASSERT_TRUE(owner.close().ok());
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::OwnerClosed>());
  EXPECT_FALSE(*owner.begin_next());
  EXPECT_EQ(owner.pending_count(), 0u);
  EXPECT_TRUE(owner.releasable());
  EXPECT_EQ(error_text(owner.query()), "Closed");
  EXPECT_EQ(error_text(owner.view_revision()), "Closed");
}

TEST_F(EngineOwnerTest, AnAcceptedChoiceIsLearnedAndComesFirstNextTime) {
  EngineOwner owner = persistent();
  ASSERT_EQ(testing::first_row(owner, "shijian"), "时间");
  // Held across the commit to show that publishing a new view does not alter queries already
  // handed out.
  auto query_before = owner.query();
  ASSERT_TRUE(query_before.ok());
  auto sequence = testing::accept_row(owner, "shijian", "事件");
  ASSERT_TRUE(sequence.ok()) << sequence.error().debug_text();
  EXPECT_EQ(*sequence, 1u);
  const FinishedOwnerWork finished = cycle(owner);
  const auto& committed = std::get<OwnerEffect::Committed>(effect_of(finished).value);
  EXPECT_EQ(committed.summary.effect, choice_commit::ChoiceEffect::kCorrected);
  ASSERT_TRUE(finished.durability);
  EXPECT_EQ(finished.durability->durability.kind, writer_ownership::Durability::Kind::kDurable);
  EXPECT_TRUE(finished.disk_stamp);
  // One commit moves the view from revision 1 to 2; the query taken earlier still reports 1 below.
  EXPECT_EQ(*owner.view_revision(), 2u);
  EXPECT_EQ(testing::first_row(owner, "shijian"), "事件");
  // A query taken before still answers from the old view.
  EXPECT_EQ(query_before->view_revision(), 1u);
  auto old_page =
      query_before->engine().zh_analyze_realtime_controlled(testing::choice_query("shijian"), nullptr);
  EXPECT_EQ(old_page->candidates.front().w, "时间");

  // A new owner on the same file reads the commit.
  EngineOwner next = persistent();
  EXPECT_EQ(testing::first_row(next, "shijian"), "事件");
}

// The owner's queries type into one composition: each page is the page of
// a fresh analysis, and a learned word shows at once in the keys typed
// before it was learned.
TEST_F(EngineOwnerTest, QueriesTypeIntoOneCompositionThatLearningRenews) {
  EngineOwner owner = persistent();
  // analyze_spelling is called on an rvalue query, so each page takes a new query from the owner.
  // What carries over from one key to the next is therefore held by the owner, not by the query.
  const auto typed_first_row = [&](const std::string& keys) {
    auto page = std::move(owner.query().value()).analyze_spelling(testing::choice_query(keys), nullptr, false);
    EXPECT_TRUE(page.ok());
    return page.ok() && !page->analysis().candidates.empty() ? page->analysis().candidates.front().w : "";
  };
  const std::string keys = "shijian";
  // Goes through the prefixes "s", "sh" and so on up to the full seven keys, as typing would.
  for (std::size_t length = 1; length <= keys.size(); ++length) {
    const std::string typed = keys.substr(0, length);
    EXPECT_EQ(typed_first_row(typed), testing::first_row(owner, typed)) << typed;
  }
  ASSERT_EQ(typed_first_row(keys), "时间");
  ASSERT_TRUE(testing::accept_row(owner, keys, "事件").ok());
  cycle(owner);
  // The keys are the same as before the learning, so results kept from the earlier typing would
  // still show 时间 here.
  EXPECT_EQ(typed_first_row(keys), "事件");
}

// Typing only shows pages: no receipt of them is hashed. Read afterwards,
// the digests are those of the same analysis hashed at once, and a shown
// row is still accepted and learned.
TEST_F(EngineOwnerTest, TypedPagesHashNoReceiptUntilOneIsRead) {
  EngineOwner owner = persistent();
  const std::string keys = "shijian";
  // Keeps the page of the full spelling beyond the loop, with its digests still unread, for the
  // comparison below.
  std::optional<OwnerPage> last;
  for (std::size_t length = 1; length <= keys.size(); ++length) {
    const std::string typed = keys.substr(0, length);
    auto page = std::move(owner.query().value()).analyze_spelling(testing::choice_query(typed), nullptr, false);
    ASSERT_TRUE(page.ok()) << typed;
    std::size_t receipts = 0;
    for (const choice_event::NativeRow& row : page->native().page().rows) {
      if (!row.path) continue;
      ++receipts;
      EXPECT_FALSE(row.path->identity_taken()) << typed << " " << row.candidate.w;
    }
    // Rows without a receipt are skipped, so this makes sure that the check above looked at one at
    // least.
    EXPECT_GE(receipts, 1u) << typed;
    last = std::move(page).value();
  }

  auto fresh = owner.query()->engine().zh_analyze_realtime_controlled(testing::choice_query(keys), nullptr);
  ASSERT_TRUE(fresh.ok());
  const auto& rows = last->native().page().rows;
  // Rows are compared by position, so both analyses must give the same number before any index is
  // used.
  ASSERT_EQ(rows.size(), fresh->paths.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].candidate.w);
    ASSERT_EQ(rows[i].path.has_value(), fresh->paths[i].has_value());
    if (!rows[i].path) continue;
    // Reading identity() here is what takes the digest; it must equal the SHA-256 of the identity
    // text from the separate analysis.
    EXPECT_EQ(rows[i].path->identity(), sha256(fresh->paths[i]->identity_json()));
    EXPECT_TRUE(rows[i].path->identity_is_valid());
  }

  ASSERT_TRUE(testing::accept_row(owner, keys, "事件").ok());
  cycle(owner);
  EXPECT_EQ(testing::first_row(owner, keys), "事件");
}

TEST_F(EngineOwnerTest, RefusesTracesAndChoicesMadeBeforeTheAuthorityChanged) {
  EngineOwner owner = persistent();
  const choice_receipt::ChoiceQuery request = testing::choice_query("shijian");
  auto trace = owner.trace(request, 8, {}, 0, 0);
  ASSERT_TRUE(trace.ok());
  auto choice = owner.token_choice({"时间"}, {});
  ASSERT_TRUE(choice.ok());
  ASSERT_TRUE(owner.configure({OwnerSetting::RecallFlags{0x3fe}}).ok());  // queued, not yet published

  auto page = std::move(owner.query().value()).analyze_spelling(request, nullptr, false);
  ASSERT_TRUE(page.ok());
  // The page itself is fine; the trace is refused because configure raised the generation when it
  // was queued, before any cycle ran.
  EXPECT_EQ(error_text(owner.publish_page(*trace, std::move(page).value(), {})), "StaleAuthority");
  EXPECT_EQ(error_text(owner.accept_tokens(*choice, true)), "StaleAuthority");
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::Configured>());
  EXPECT_EQ(error_text(owner.accept_tokens(*choice, true)), "StaleAuthority") << "even after publication";
  EXPECT_EQ(*owner.view_revision(), 2u) << "other recall switches answer differently";

  // A page of the older view cannot publish syllables into a newer trace.
  auto fresh_trace = owner.trace(request, 8, {}, 0, 0);
  ASSERT_TRUE(fresh_trace.ok());
  // Taken while the view still has the first switches, and analysed only after the second
  // configure is published.
  OwnerQuery old_query = *owner.query();
  ASSERT_TRUE(owner.configure({OwnerSetting::RecallFlags{0x3ff}}).ok());
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::Configured>());
  auto newer_trace = owner.trace(request, 8, {}, 0, 0);
  auto old_page = std::move(old_query).analyze_spelling(request, nullptr, false);
  ASSERT_TRUE(old_page.ok() && newer_trace.ok());
  // Here the trace is current and the page is old, so the page is at fault. In the next line trace
  // and page come from the same view, but the trace predates the second configure and is refused
  // for its authority.
  EXPECT_EQ(error_text(owner.publish_syllables(*newer_trace, *old_page, {})), "StaleQuery");
  EXPECT_EQ(error_text(owner.publish_syllables(*fresh_trace, *old_page, {})), "StaleAuthority");

  // Values of another owner are refused as such.
  EngineOwner other = volatile_owner();
  auto foreign_choice = other.token_choice({"a"}, {});
  EXPECT_EQ(error_text(owner.accept_tokens(*foreign_choice, true)), "WrongOwner");
}

TEST_F(EngineOwnerTest, TokenChoicesAreLearnedOnceAndOnlyWhenAsked) {
  EngineOwner owner = volatile_owner();
  auto choice = owner.token_choice({"时间"}, {"我"});
  ASSERT_TRUE(choice.ok());
  // Without learning nothing is queued, and the 0 cannot be mistaken for a sequence number, since
  // those start at 1. The choice is not used up either: the next call accepts it.
  EXPECT_EQ(*owner.accept_tokens(*choice, false), 0u);
  EXPECT_EQ(owner.pending_count(), 0u);
  EXPECT_EQ(*owner.accept_tokens(*choice, true), 1u);
  EXPECT_EQ(error_text(owner.accept_tokens(*choice, true)), "Event(AlreadyAccepted)");
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::ModelPublished>());
  EXPECT_EQ(owner.engine().value()->zh_choice_model().model_revision, 1u);

  auto empty = owner.token_choice({}, {});
  ASSERT_TRUE(owner.accept_tokens(*empty, true).ok());
  // An empty list of words is a valid choice that teaches nothing, whereas a list holding an empty
  // word is refused when the choice is made.
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::NotLearned>());
  EXPECT_EQ(error_text(owner.token_choice({""}, {})), "Event(InvalidTerminal)");
}

TEST_F(EngineOwnerTest, ALearnedCommandPreparedAgainIsAlreadyCommitted) {
  EngineOwner owner = persistent();
  auto choice = owner.token_choice({"事件"}, {});
  ASSERT_TRUE(owner.accept_tokens(*choice, true).ok());
  auto begun = owner.begin_next();
  ASSERT_TRUE(begun.ok() && *begun);
  // prepare consumes the work, so a copy is kept to replay the same command after it has been
  // committed.
  const DetachedOwnerWork again = **begun;
  choice_projection::Budget budget({60, 0}, 1000);
  // There may be no model file before the first commit; value_or turns that into an empty text
  // that can be compared.
  const std::string before = files().model_bytes().value_or("");
  complete(owner, std::move(**begun).prepare(budget, 0.5));
  const std::string after = files().model_bytes().value_or("");
  EXPECT_NE(after, before);
  PreparedOwnerWork repeated = DetachedOwnerWork(again).prepare(budget, 0.5);
  const auto* done = std::get_if<Prepared::Done>(&repeated.prepared.value);
  // The replay is settled in prepare: it yields Done with the revision of the first commit, 1, and
  // needs no publication.
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(std::get<OwnerEffect::AlreadyCommitted>(done->effect.value).revision, 1u);
  EXPECT_EQ(files().model_bytes().value_or(""), after) << "nothing written again";
}

TEST_F(EngineOwnerTest, AVolatileResetStartsANewAuthority) {
  EngineOwner owner = volatile_with_model();
  const std::string authority = owner.authority();
  const choice_receipt::ChoiceQuery request = testing::choice_query("shijian");
  auto trace = owner.trace(request, 8, {}, 0, 0);
  ASSERT_TRUE(trace.ok());
  ASSERT_TRUE(owner.reject("实践").ok());
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::ModelPublished>());
  // The rejection raised the generation but left the authority's name alone; only the reset below
  // replaces the name.
  EXPECT_EQ(owner.authority(), authority) << "a rejection keeps the authority";

  ASSERT_TRUE(owner.reset().ok());
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::ModelPublished>());
  EXPECT_NE(owner.authority(), authority);
  EXPECT_TRUE(owner.authority().starts_with("volatile:"));
  choice_event::ProspectiveAcceptance prospective;
  // A default acceptance is enough, because the outdated trace is reported whatever the acceptance
  // holds.
  EXPECT_EQ(error_text(owner.accept(*trace, prospective, true)), "StaleAuthority");
}

TEST_F(EngineOwnerTest, APersistentResetOrImportMakesItsNewWriterTheAuthority) {
  EngineOwner owner = persistent();
  ASSERT_TRUE(testing::accept_row(owner, "shijian", "事件").ok());
  EXPECT_EQ(error_text(cycle(owner)), "ok");
  // Exported after one learned choice. Later commits move the file past this text, so the import
  // below brings back an earlier state.
  const std::string exported = *files().model_bytes();
  // Reads the writer from the record on disk. A missing record, or one in another phase than
  // Clean, gives a text that makes the failed comparison readable.
  const auto writer_on_disk = [&] {
    const auto record = files().record();
    const auto* clean = record ? std::get_if<writer_ownership::Binding::Clean>(&record->phase) : nullptr;
    return clean != nullptr ? clean->checkpoint.writer : std::string("no clean record");
  };
  ASSERT_EQ(owner.authority(), writer_on_disk());

  // Each case starts a new writer on the file; what the owner learns next,
  // traced or typed after the change, is learned.
  struct Case {
    const char* name;
    OwnerResult<std::uint64_t> (*change)(EngineOwner& owner, const std::string& exported);
  };
  const Case cases[] = {
      {"reset", [](EngineOwner& o, const std::string&) { return o.reset(); }},
      // The exported state of this writer's signed row, brought back after
      // the row moved on, would fork its history.
      {"import", [](EngineOwner& o, const std::string& text) { return o.import(text, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Learning again before each change moves the model on from the exported state, which gives
    // the import something to go back over.
    ASSERT_TRUE(testing::accept_row(owner, "shijian", "时间").ok());
    EXPECT_EQ(error_text(cycle(owner)), "ok");
    const std::string before = owner.authority();
    ASSERT_TRUE(c.change(owner, exported).ok());
    EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::ModelPublished>());
    EXPECT_NE(owner.authority(), before);
    EXPECT_EQ(owner.authority(), writer_on_disk());

    // Both ways of learning are tried after the change, a typed choice and a traced row. The last
    // check shows that neither of them moved the authority away from the writer on disk.
    auto typed = owner.token_choice({"实践"}, {});
    ASSERT_TRUE(owner.accept_tokens(*typed, true).ok());
    EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::ModelPublished>());
    ASSERT_TRUE(testing::accept_row(owner, "shijian", "实践").ok());
    EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::Committed>());
    EXPECT_EQ(owner.authority(), writer_on_disk());
  }
}

TEST_F(EngineOwnerTest, IncognitoLearnsNothingAndWritesNothing) {
  EngineOwner owner = persistent();
  ASSERT_TRUE(owner.configure({OwnerSetting::Incognito{true}}).ok());
  const std::uint64_t revision = *owner.view_revision();
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::Configured>());
  EXPECT_EQ(*owner.view_revision(), revision + 1) << "switching incognito renews the runtime";
  // Taken after the configure was applied, so that only writes made by the learning attempts below
  // could show as a difference.
  const auto names = files().names();
  const auto bytes = files().model_bytes();

  auto choice = owner.token_choice({"时间"}, {});
  ASSERT_TRUE(owner.accept_tokens(*choice, true).ok());
  // An acceptance is queued as usual and ends as NotLearned, not as an error. A word import,
  // below, does end in an error.
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::NotLearned>());
  auto accepted = testing::accept_row(owner, "shijian", "事件");
  ASSERT_TRUE(accepted.ok()) << accepted.error().debug_text();
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::NotLearned>());
  ASSERT_TRUE(owner.import_single_words({"时间"}).ok());
  EXPECT_EQ(error_text(cycle(owner, std::nan(""))),
            "Storage(PermissionDenied: word import is disabled in privacy mode)")
      << "refused before the decay is looked at";
  EXPECT_EQ(files().names(), names);
  EXPECT_EQ(files().model_bytes(), bytes);
  EXPECT_EQ(testing::first_row(owner, "shijian"), "时间");
}

TEST_F(EngineOwnerTest, RefusesInvalidLearningInputs) {
  EngineOwner owner = volatile_owner();
  for (const double decay : {1.5, -0.5, std::nan(""), std::numeric_limits<double>::infinity()}) {
    // A new choice each time, because one choice can be accepted only once. The decay is passed to
    // the cycle, so the acceptance itself succeeds and the refusal comes afterwards.
    auto choice = owner.token_choice({"时间"}, {});
    ASSERT_TRUE(owner.accept_tokens(*choice, true).ok());
    EXPECT_EQ(error_text(cycle(owner, decay)), "Choice(InvalidDecay)");
  }
  // The volatile owner has no user model attached. Imports are still queued, and fail only when
  // their turn comes.
  ASSERT_TRUE(owner.import({"{}"}, false).ok());
  EXPECT_EQ(error_text(cycle(owner)),
            "Storage(InvalidInput: model mutation requires an attached user model)");
  ASSERT_TRUE(owner.import_single_words({"时间"}).ok());
  EXPECT_EQ(error_text(cycle(owner)), "Storage(InvalidInput: word import requires an attached user model)");
  ASSERT_TRUE(owner.configure({OwnerSetting::CacheGamma{1.5}}).ok());
  EXPECT_EQ(error_text(cycle(owner)), "Storage(InvalidInput: invalid cache interpolation)");
}

TEST_F(EngineOwnerTest, ImportsSingleWordsAsANewModelRevision) {
  EngineOwner owner = persistent();
  ASSERT_TRUE(owner.import_single_words({}).ok());
  const auto nothing = std::get<OwnerEffect::WordsImported>(effect_of(cycle(owner)).value);
  EXPECT_EQ(nothing.count, 0u);
  // Even an empty list makes a revision: it ends at 1, and the next import at 2.
  EXPECT_EQ(nothing.revision, 1u);
  ASSERT_TRUE(owner.import_single_words({"时间", "事件", "时间"}).ok());
  const auto imported = std::get<OwnerEffect::WordsImported>(effect_of(cycle(owner)).value);
  // The count is that of the entries given, so the repeated 时间 counts twice.
  EXPECT_EQ(imported.count, 3u);
  EXPECT_EQ(imported.revision, 2u);
}

TEST_F(EngineOwnerTest, ConfigurationRaisesTheViewRevisionOnlyWhenQueriesChange) {
  EngineOwner owner = persistent();
  // 0x3ff equals the current switches, so the command completes as Configured without a new view.
  // CacheGamma 0.5 further down does change the answers and raises the revision to 2.
  ASSERT_TRUE(owner.configure({OwnerSetting::RecallFlags{0x3ff}}).ok());
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::Configured>());
  EXPECT_EQ(*owner.view_revision(), 1u) << "the switches it already had";
  ASSERT_TRUE(owner.refresh().ok());
  const FinishedOwnerWork refreshed = cycle(owner);
  EXPECT_TRUE(effect_of(refreshed).is<OwnerEffect::Refreshed>());
  EXPECT_EQ(*owner.view_revision(), 1u) << "an unchanged file is not read again";
  ASSERT_TRUE(owner.configure({OwnerSetting::CacheGamma{0.5}}).ok());
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::Configured>());
  EXPECT_EQ(*owner.view_revision(), 2u);
  // A line of the overlay holds a word, a tab and its syllables, joined by an apostrophe.
  ASSERT_TRUE(owner.configure({OwnerSetting::LoadOverlay{"extra", "时事\tshi'shi\n"}}).ok());
  EXPECT_TRUE(effect_of(cycle(owner)).is<OwnerEffect::OverlayLoaded>());
  ASSERT_TRUE(owner.configure({OwnerSetting::UnloadOverlay{"extra"}}).ok());
  // removed is true because the overlay "extra" was loaded by the command before.
  EXPECT_TRUE(std::get<OwnerEffect::OverlayUnloaded>(effect_of(cycle(owner)).value).removed);
}

TEST_F(EngineOwnerTest, AnAcceptanceAfterAnotherWriterTookTheFileLearnsNothing) {
  EngineOwner owner = persistent();
  auto choice = owner.token_choice({"时间"}, {});
  // Another installation writes the file meanwhile and becomes its writer.
  {
    testing::TempDir elsewhere;
    // An identity directory of its own makes this owner a different writer on the same model file.
    // The inner scope ends it before the first owner goes on.
    EngineOwner other = made(EngineOwner::create(engine_with_file(), elsewhere / "identity"));
    auto words = other.token_choice({"事件"}, {});
    ASSERT_TRUE(other.accept_tokens(*words, true).ok());
    EXPECT_TRUE(effect_of(cycle(other)).is<OwnerEffect::ModelPublished>());
  }
  const std::string authority = owner.authority();
  ASSERT_TRUE(owner.accept_tokens(*choice, true).ok());
  // The acceptance was queued without complaint, since the owner had not looked at the file again;
  // the change of writer comes to light during the cycle.
  EXPECT_EQ(error_text(cycle(owner)), "WriterChanged");
  EXPECT_NE(owner.authority(), authority) << "the owner moved to the model on disk";
}

// Returns an errno value to make a step fail, or 0 to let it go on. Failing the rename stops the
// write just where the new file would take the place of the old.
int fail_renames(model_storage::WriteStep step) {
  return step == model_storage::WriteStep::kRenamed ? EIO : 0;
}

TEST_F(EngineOwnerTest, AFailedPublicationChangesNothingButTheGeneration) {
  EngineOwner owner = persistent();
  auto choice = owner.token_choice({"事件"}, {});
  // One learned choice first, so that there is a model at revision 1 which the failed reset could
  // damage.
  ASSERT_TRUE(owner.accept_tokens(*choice, true).ok());
  cycle(owner);
  ASSERT_TRUE(owner.reset().ok());
  const std::string authority = owner.authority();
  const std::uint64_t view = *owner.view_revision();
  const std::string bytes = files().model_bytes().value_or("");
  // Prepared before the hook is set, so only the publication meets the failing rename.
  PreparedOwnerWork prepared = prepare_next(owner);
  model_storage::write_fault_hook = fail_renames;  // the model file cannot be replaced
  auto published = owner.publish(std::move(prepared));
  // Cleared before the first assertion: ASSERT returns from the test body, and a hook left in
  // place would make the writes of later tests fail.
  model_storage::write_fault_hook = nullptr;
  // A failed write still counts as a publication taken by the owner; the error comes out of
  // finish, and finish_next is still needed to free the queue.
  ASSERT_TRUE(std::holds_alternative<OwnerFinalization>(published));
  FinishedOwnerWork finished = std::get<OwnerFinalization>(std::move(published)).finish();
  EXPECT_EQ(error_text(finished), "Query(\"model publication failed: Storage(Os: Input/output error)\")");
  ASSERT_TRUE(owner.finish_next(finished).ok());
  EXPECT_EQ(owner.authority(), authority);
  EXPECT_EQ(*owner.view_revision(), view);
  EXPECT_FALSE(owner.incognito());
  // The generation raised by queuing the reset counts as applied even though the reset failed, so
  // the owner is not left waiting for it.
  EXPECT_EQ(owner.applied_generation(), owner.authority_generation());
  EXPECT_EQ(files().model_bytes().value_or(""), bytes);
  EXPECT_EQ(owner.engine().value()->zh_choice_model().model_revision, 1u);
}

TEST_F(EngineOwnerTest, AnInvalidatedStoreRefusesEverythingButTheClose) {
  EngineOwner owner = volatile_owner();
  ASSERT_TRUE(owner.refresh().ok());
  ASSERT_TRUE(owner.close().ok());
  // One answer for each queued work in order: the refresh is refused, and the close goes through,
  // so the owner can still be released.
  for (const char* expected : {"StaleAuthority", "ok"}) {
    auto begun = owner.begin_next();
    ASSERT_TRUE(begun.ok() && *begun);
    EXPECT_EQ(error_text(complete(owner, std::move(**begun).reject_invalidated_store())), expected);
  }
  EXPECT_TRUE(owner.releasable());
}

// A model file from elsewhere may hold far more than learning keeps. What
// the attached model and the owner's reading of the file take of it is what
// learning's pruning would keep: the most used words and pairs.
TEST_F(EngineOwnerTest, AModelFileHoldingMoreThanLearningKeepsIsCutWhereverItIsRead) {
  // Word i gets the count i + 1, so the 10000 most used of 13000 are w3000 to w12999. w2999, with
  // count 3000, is the first one cut.
  std::string uni;
  std::string pairs;
  for (int word = 0; word < 13000; ++word) {
    uni += (word == 0 ? "\"w" : ", \"w") + std::to_string(word) + "\": " + std::to_string(word + 1);
  }
  for (int pair = 0; pair < 31000; ++pair) {
    pairs += (pair == 0 ? "\"a" : ", \"a") + std::to_string(pair) + "\\u001fb\": " + std::to_string(pair + 1);
  }
  // The stream is a temporary that closes at the end of this statement, so the whole text is in
  // the file before it is read back.
  std::ofstream(files().model_path(), std::ios::binary)
      << R"({"v": 1, "lang": "zh", "n": 1, "uni": {)" << uni << R"(}, "bi": {)" << pairs << "}}";
  const auto bytes = files().model_bytes();

  const auto attached = files().model();
  EngineOwner owner = persistent();
  // The same limits are checked on both ways of reading the file: the model attached by the
  // fixture and the one that the owner's engine holds.
  for (const auto* model : {&attached.model(), &(*owner.engine())->user()->model()}) {
    EXPECT_EQ(model->uni.size(), 10000u);
    EXPECT_TRUE(model->uni.contains("w12999"));
    EXPECT_FALSE(model->uni.contains("w2999"));
    EXPECT_EQ(model->personal_pairs.flat().size(), 24000u);
  }
  EXPECT_EQ(files().model_bytes(), bytes) << "reading changed the file";
}

TEST(OwnerError, PrintsItsKindAndPayload) {
  EXPECT_EQ(OwnerError::of(OwnerError::Kind::kStaleQuery).debug_text(), "StaleQuery");
  EXPECT_EQ(OwnerError::event(choice_event::ChoiceEventError::kAlreadyAccepted).debug_text(),
            "Event(AlreadyAccepted)");
  // A query message is printed in quotes, while a storage error prints its kind and text without
  // them.
  EXPECT_EQ(OwnerError::query("cancelled").debug_text(), "Query(\"cancelled\")");
  EXPECT_EQ(
      OwnerError::choice(choice_commit::CommitError::of(choice_commit::CommitError::Kind::kInvalidDecay))
          .debug_text(),
      "Choice(InvalidDecay)");
  EXPECT_EQ(OwnerError::storage(model_storage::invalid_input("x")).debug_text(), "Storage(InvalidInput: x)");
}

}  // namespace
}  // namespace ime::engine_owner
