#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "owner/choice_folder.h"
#include "learning/choice_event/choice_trace.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_event/ui_publication.h"
#include "owner/choice_commit/commit.h"
#include "owner/engine_owner/engine_stamp.h"
#include "owner/owner_fixture.h"
#include "text/utf16.h"

namespace ime::testing {

// A Chinese engine whose user model lives in an owner folder, and the steps
// the engine owner takes for one accepted composition: a traced page, the
// host's acceptance, the writer's preparation, the publication and its
// durability.
class CommitFixture {
 public:
  CommitFixture() : owner_("zh") { live_.set_user(owner_.model()); }

  engine::Engine& live() { return live_; }
  const OwnerFolder& owner() const { return owner_; }
  ChoiceFolder& folder() { return folder_; }

  // The owner's stamp of the live engine.
  choice_event::EngineStamp stamp(std::uint64_t generation = 0) const {
    return engine_owner::make_engine_stamp(live_, "0123456789abcdef0123456789abcdef", "writer", generation);
  }

  // A trace of `keys` whose page was published as it came.
  struct Traced {
    choice_event::ChoiceTrace trace;
    choice_event::UiPublicationRef publication;
  };
  Traced traced(const std::string& keys, std::vector<std::string> context = {}) {
    const choice_receipt::ChoiceQuery query = choice_query(keys, std::move(context));
    choice_event::TraceConfig config;
    config.authority = stamp();
    config.query = choice_receipt::OwnedChoiceQuery::from(query);
    config.context_limit = 8;
    auto trace = choice_event::ChoiceTrace::create(config);
    EXPECT_TRUE(trace.ok());
    auto publication = publish(query);
    EXPECT_TRUE(trace->publish(publication).ok());
    return {std::move(trace).value(), std::move(publication)};
  }

  // The page of the query, every row published in its order.
  choice_event::UiPublicationRef publish(const choice_receipt::ChoiceQuery& query) {
    auto analysis = live_.zh_analyze_realtime_controlled(query, nullptr);
    EXPECT_TRUE(analysis.ok()) << analysis.error().message;
    auto page = choice_event::NativePageRef::capture(stamp(), query, std::move(analysis).value());
    EXPECT_TRUE(page.ok());
    std::vector<choice_event::PublishedRow> rows;
    for (std::size_t i = 0; i < page->page().rows.size(); ++i) rows.push_back(*page->published_row(i));
    auto publication = choice_event::UiPublicationRef::publish(*page, std::move(rows));
    EXPECT_TRUE(publication.ok());
    return std::move(publication).value();
  }

  static std::size_t row_of(const choice_event::UiPublicationRef& publication, const std::string& text) {
    const auto& rows = publication.publication().rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].text() == text) return i;
    ADD_FAILURE() << "no row " << text;
    return 0;
  }

  // Accepts the trace with a final action, inserting `literal`.
  choice_event::AcceptedChoice accept(choice_event::ChoiceTrace& trace,
                                      const choice_event::TerminalTarget& target, const std::string& literal,
                                      std::uint64_t sequence) {
    const std::u16string units = utf16::from_utf8(literal);
    const choice_event::HostInsertion host{literal, literal, 0, units.size()};
    auto prospective = trace.prospective(0, target, host);
    EXPECT_TRUE(prospective.ok());
    auto accepted = trace.accept(*prospective, true, stamp(), sequence);
    EXPECT_TRUE(accepted.ok() && accepted->has_value());
    return **accepted;
  }

  // The composition of `keys` after `context` accepted with the first
  // page's row `word`.
  choice_event::AcceptedChoice accept_row(const std::string& keys, const std::string& word,
                                          std::uint64_t sequence, std::vector<std::string> context = {}) {
    Traced made = traced(keys, std::move(context));
    auto action = made.publication.action(row_of(made.publication, word));
    return accept(made.trace, {choice_event::TerminalTarget::Action{*action}}, word, sequence);
  }

  model_publication::EngineModelWriter writer() {
    auto made = model_publication::EngineModelWriter::persistent(
        live_, owner_.begin(writer_ownership::WriterPurpose::kAutomaticLearning));
    EXPECT_TRUE(made.ok()) << made.error().message();
    return std::move(made).value();
  }

  choice_commit::OwnerSide side(const model_publication::EngineModelWriter& writer,
                                std::uint64_t sequence) const {
    return {stamp(), writer.writer_identity(), sequence};
  }

  // Prepares the accepted choice with a fresh writer as the owner would.
  Result<choice_commit::PrepareOutcome, choice_commit::CommitError> prepare(
      const choice_event::AcceptedChoice& accepted, double decay = 0.5) {
    model_publication::EngineModelWriter made = writer();
    const choice_commit::OwnerSide owner_side = side(made, accepted.command_sequence);
    choice_projection::Budget budget({60, 0}, 1'000'000);
    return choice_commit::prepare(std::move(made), accepted, owner_side, budget, decay);
  }

  // Publishes a prepared commit into the live engine and makes it durable.
  choice_commit::CommitSummary publish_prepared(choice_commit::PreparedAcceptedChoice prepared) {
    const choice_commit::CommitSummary summary = prepared.summary();
    auto published = std::move(prepared).publish(live_);
    auto* committed = std::get_if<choice_commit::CommittedAcceptedChoice>(&published);
    EXPECT_NE(committed, nullptr);
    if (committed != nullptr) {
      const auto outcome = std::move(*committed).finish_durability();
      EXPECT_EQ(outcome.durability.kind, writer_ownership::Durability::Kind::kDurable);
      EXPECT_TRUE(outcome.ownership && !outcome.ownership->error);
    }
    return summary;
  }

  // The whole commit of one accepted choice; fails the test on any refusal.
  choice_commit::CommitSummary commit(const choice_event::AcceptedChoice& accepted, double decay = 0.5) {
    auto prepared = prepare(accepted, decay);
    if (!prepared.ok()) {
      ADD_FAILURE() << prepared.error().debug_text();
      return {};
    }
    auto* staged = std::get_if<choice_commit::PreparedAcceptedChoice>(&*prepared);
    if (staged == nullptr) {
      ADD_FAILURE() << "nothing prepared";
      return {};
    }
    return publish_prepared(std::move(*staged));
  }

  std::string first_row(const std::string& keys, std::vector<std::string> context = {}) const {
    auto analysis = live_.zh_analyze_realtime_controlled(choice_query(keys, std::move(context)), nullptr);
    return analysis.ok() && !analysis->candidates.empty() ? analysis->candidates.front().w : "";
  }

 private:
  ChoiceFolder folder_;
  OwnerFolder owner_;
  engine::Engine live_ = folder_.open();
};

}  // namespace ime::testing
