/*
 * Builds engine owners for tests and drives their queue synchronously on the calling thread. A
 * scenario supplies the folders and owners; a command is then queued, begun, prepared, published,
 * finished and acknowledged, in that order. Setup failures throw, since these helpers return
 * values and cannot use fatal assertions. The outcome of a command travels inside the finished
 * work, where the helpers at the end turn it into an effect or a text.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "owner/choice_folder.h"
#include "owner/engine_owner/engine_owner.h"
#include "owner/owner_fixture.h"
#include "text/utf16.h"

namespace ime::testing {

// Owners over a small Chinese folder: persistent ones on a model file in an
// owner folder, volatile ones without a file.
class OwnerScenario {
 public:
  OwnerScenario() : files_("zh") {}

  engine::Engine engine_with_file() {
    engine::Engine engine = folder_.open();
    engine.set_user(files_.model());
    return engine;
  }
  std::filesystem::path installation_path() const { return files_.dir() / "identity"; }

  // Each call opens a fresh engine on the scenario's same files. A second call therefore acts as a
  // restarted owner, or as another owner beside the first if that one is still alive.
  engine_owner::EngineOwner persistent() {
    return made(engine_owner::EngineOwner::create(engine_with_file(), installation_path()));
  }
  engine_owner::EngineOwner volatile_owner() {
    return made(engine_owner::EngineOwner::create(folder_.open(), std::nullopt));
  }
  // A volatile owner whose user model has no file.
  engine_owner::EngineOwner volatile_with_model() {
    engine::Engine engine = folder_.open();
    engine.set_user(*user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false));
    return made(engine_owner::EngineOwner::create(std::move(engine), std::nullopt));
  }
  engine_owner::EngineOwner read_only() {
    return made(engine_owner::EngineOwner::create_read_only(engine_with_file()));
  }

  const OwnerFolder& files() const { return files_; }
  ChoiceFolder& folder() { return folder_; }

  static engine_owner::EngineOwner made(engine_owner::OwnerResult<engine_owner::EngineOwner> owner) {
    if (!owner) throw std::runtime_error(owner.error().debug_text());
    return std::move(owner).value();
  }

 private:
  ChoiceFolder folder_;
  OwnerFolder files_;
};

// The work at the head of the queue, prepared.
inline engine_owner::PreparedOwnerWork prepare_next(engine_owner::EngineOwner& owner, double decay = 0.5) {
  // There are two layers to check: the call itself may fail, or it may succeed with an empty
  // optional because nothing is queued.
  auto begun = owner.begin_next();
  if (!begun || !*begun) throw std::runtime_error("nothing to begin");
  choice_projection::Budget budget({60, 0}, 1'000'000);
  // Preparing consumes the begun work, so it can be done once per begin_next.
  return std::move(**begun).prepare(budget, decay);
}

// A prepared work through publication, finish and acknowledgement.
inline engine_owner::FinishedOwnerWork complete(engine_owner::EngineOwner& owner,
                                                engine_owner::PreparedOwnerWork prepared) {
  auto published = owner.publish(std::move(prepared));
  // Publication gives either a finalization or something else; without a finalization there is
  // nothing to finish, so the helper stops here.
  auto* finalization = std::get_if<engine_owner::OwnerFinalization>(&published);
  if (finalization == nullptr) throw std::runtime_error("publication refused the work");
  engine_owner::FinishedOwnerWork finished = std::move(*finalization).finish();
  // This checks the acknowledgement, not the command. A command that failed can still be
  // acknowledged, and its error is then found in finished.result.
  EXPECT_TRUE(owner.finish_next(finished).ok());
  return finished;
}

// One command through the whole writer cycle.
inline engine_owner::FinishedOwnerWork cycle(engine_owner::EngineOwner& owner, double decay = 0.5) {
  return complete(owner, prepare_next(owner, decay));
}

// The reference points into `finished`, so a temporary such as the result of cycle(owner) may be
// used within the same full expression but not kept beyond it.
inline const engine_owner::OwnerEffect& effect_of(const engine_owner::FinishedOwnerWork& finished) {
  if (const auto* error = std::get_if<engine_owner::OwnerError>(&finished.result))
    throw std::runtime_error("command failed: " + error->debug_text());
  return std::get<engine_owner::OwnerEffect>(finished.result);
}

// The debug text of a command's error, or "ok".
inline std::string error_text(const engine_owner::FinishedOwnerWork& finished) {
  const auto* error = std::get_if<engine_owner::OwnerError>(&finished.result);
  return error != nullptr ? error->debug_text() : "ok";
}

// The same text for calls that return a result directly, so a refusal at the call and a failure of
// a finished command compare alike.
template <class T>
std::string error_text(const engine_owner::OwnerResult<T>& result) {
  return result ? "ok" : result.error().debug_text();
}

// The first row of a fresh page of the owner's view.
inline std::string first_row(const engine_owner::EngineOwner& owner, const std::string& keys) {
  // A refused query gives "closed" whatever the error was; a failed analysis or an empty page
  // gives an empty string.
  auto query = owner.query();
  if (!query) return "closed";
  auto analysis = query->engine().zh_analyze_realtime_controlled(choice_query(keys), nullptr);
  return analysis.ok() && !analysis->candidates.empty() ? analysis->candidates.front().w : "";
}

// A composition of `keys` traced by the owner, accepted with the page row
// showing `word`: gives the queued sequence.
inline engine_owner::OwnerResult<std::uint64_t> accept_row(engine_owner::EngineOwner& owner,
                                                           const std::string& keys, const std::string& word) {
  const choice_receipt::ChoiceQuery request = choice_query(keys);
  // The trace comes first because both the page publication and the final accept refer to it.
  auto trace = owner.trace(request, 8, {}, 0, 0);
  if (!trace) return trace.take_error();
  auto query = owner.query();
  if (!query) return query.take_error();
  auto page = std::move(*query).analyze_spelling(request, nullptr, false);
  if (!page) return page.take_error();
  std::vector<choice_event::PublishedRow> rows;
  // `word` has to be on the page: without a match the index stays at 0, and with several matches
  // the last one wins.
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < page->analysis().candidates.size(); ++i) {
    if (page->analysis().candidates[i].w == word) chosen = i;
    rows.push_back(*page->row(i));
  }
  auto publication = owner.publish_page(*trace, std::move(page).value(), std::move(rows));
  if (!publication) return publication.take_error();
  auto action = publication->action(chosen);
  // The inserted length is counted in UTF-16 units, not bytes: "事件" is 6 bytes of UTF-8 but gives
  // 2 here.
  const choice_event::HostInsertion host{word, word, 0, utf16::from_utf8(word).size()};
  auto prospective = trace->trace.prospective(0, {choice_event::TerminalTarget::Action{*action}}, host);
  if (!prospective) return engine_owner::OwnerError::event(prospective.error());
  // Accepting queues the command; the model learns nothing until a writer cycle such as
  // cycle(owner) has run.
  return owner.accept(*trace, *prospective, true);
}

}  // namespace ime::testing
