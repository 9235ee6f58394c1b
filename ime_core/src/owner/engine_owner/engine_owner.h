#pragma once

// The owner of one loaded engine and its user model: every change is a
// command in one first-in, first-out queue, carried out one at a time by the
// writer cycle on work detached from the owner; readers take frozen queries
// that never wait for the queue.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "engine/engine/engine.h"
#include "learning/choice_event/choice_evidence.h"
#include "learning/choice_event/engine_stamp.h"
#include "learning/choice_event/ui_publication.h"
#include "learning/choice_receipt/choice_query.h"
#include "owner/engine_owner/command.h"
#include "owner/engine_owner/owner_error.h"
#include "owner/engine_owner/owner_query.h"
#include "owner/engine_owner/owner_token.h"
#include "owner/engine_owner/owner_work.h"
#include "owner/engine_owner/owner_zh_session.h"
#include "owner/writer_ownership/file_stamp.h"

namespace ime::engine_owner {

template <class T>
using OwnerResult = Result<T, OwnerError>;
using OwnerStatus = Result<void, OwnerError>;

// Not internally locked: the host serialises every call on one owner on its
// writer queue. Values handed out are shared and immutable, so queries,
// pages and detached work may live on other threads.
class EngineOwner {
 public:
  // A writer owner: persistent when the engine's user model has a file (the
  // model is then read under this installation's identity, which must be
  // given), else volatile. Consumes the engine in every case.
  static OwnerResult<EngineOwner> create(engine::Engine engine,
                                         const std::optional<std::filesystem::path>& installation);
  // An owner that only reads its model file: it accepts configuration,
  // refresh, snapshot and close, and shares no runtime with `engine`.
  static OwnerResult<EngineOwner> create_read_only(engine::Engine engine);

  // The current engine; Closed once the published close took it.
  OwnerResult<const engine::Engine*> engine() const;
  OwnerResult<choice_event::EngineStamp> stamp(std::uint64_t generation) const;
  OwnerResult<std::uint64_t> view_revision() const;
  // Queued commands, plus one while a work is in flight.
  std::uint64_t pending_count() const { return queue_.size() + (flight_ ? 1 : 0); }
  const std::string& authority() const { return authority_; }
  bool read_only() const { return writer_.kind == OwnerWriter::Kind::kReadOnly; }
  bool closed() const { return closed_; }
  // Closed, drained and idle: nothing of the owner is in use any more.
  bool releasable() const { return closed_ && queue_.empty() && !flight_; }
  std::uint64_t applied_generation() const { return applied_generation_; }
  bool incognito() const { return incognito_; }
  // A successor owner takes the incognito switch of the query it was made
  // from.
  void set_incognito_view(bool incognito) { incognito_ = incognito; }
  std::uint64_t authority_generation() const { return authority_generation_; }

  // Commands; each gives its sequence number.
  OwnerResult<std::uint64_t> reset();
  OwnerResult<std::uint64_t> import(std::string snapshot, bool merge);
  // Every word non-empty and free of U+0000 and U+001F, else Event
  // InvalidTerminal.
  OwnerResult<std::uint64_t> import_single_words(std::vector<std::string> words);
  OwnerResult<std::uint64_t> reject(std::string word);
  OwnerResult<std::uint64_t> unlearn(std::vector<std::string> words);
  OwnerResult<std::uint64_t> configure(OwnerSetting setting);
  OwnerResult<std::uint64_t> refresh();
  OwnerResult<std::uint64_t> snapshot();
  // After it, no command is accepted; a read-only owner retires its token at
  // once, so work of its own still queued is refused when prepared.
  OwnerResult<std::uint64_t> close();
  // The one queueing step behind the commands above.
  OwnerResult<std::uint64_t> enqueue(Command command, bool raises_generation);

  // The writer cycle. `begin_next` detaches the head of the queue, unless a
  // work is in flight or the queue is empty (nothing to do).
  OwnerResult<std::optional<DetachedOwnerWork>> begin_next();
  // Takes a prepared work in; gives it back unchanged when it is not this
  // owner's published work in flight.
  std::variant<OwnerFinalization, PreparedOwnerWork> publish(PreparedOwnerWork work);
  // Acknowledges the finished work in flight: WrongOrder for any other.
  OwnerStatus finish_next(const FinishedOwnerWork& finished);

  // Readers, traces and typed words.
  OwnerResult<OwnerQuery> query() const;
  OwnerResult<OwnerTrace> trace(const choice_receipt::ChoiceQuery& query, std::uint64_t context_limit,
                                std::vector<std::string> tokens, std::uint64_t editor,
                                std::uint64_t composition);
  // The publication of the rows the host showed for the page, recorded in
  // the trace.
  OwnerResult<choice_event::UiPublicationRef> publish_page(OwnerTrace& trace, OwnerPage page,
                                                           std::vector<choice_event::PublishedRow> rows);
  OwnerStatus publish_syllables(OwnerTrace& trace, const OwnerPage& page, std::vector<std::size_t> indices);
  // The sequence of the queued acceptance, or 0 when nothing was queued.
  OwnerResult<std::uint64_t> accept(OwnerTrace& trace, const choice_event::ProspectiveAcceptance& prospective,
                                    bool learn);
  OwnerResult<TokenChoice> token_choice(std::vector<std::string> tokens, std::vector<std::string> previous);
  // The sequence of the queued words, or 0 when learning was not asked for.
  OwnerResult<std::uint64_t> accept_tokens(TokenChoice& choice, bool learn);

 private:
  struct Queued {
    std::uint64_t sequence = 0;
    std::shared_ptr<const Command> command;
    std::uint64_t generation = 0;
  };
  struct Flight {
    SharedFlightTicket ticket;
    bool published = false;
  };

  EngineOwner(engine::Engine engine, std::string authority, OwnerWriter writer, SharedOwnerToken token,
              std::optional<writer_ownership::CleanDiskStamp> disk_stamp);

  // Closed while closing or once the engine was taken; WrongOwner and
  // StaleAuthority for a trace that is not this owner's current one.
  OwnerStatus check_trace(const OwnerTrace& trace, const OwnerPage* page) const;
  // The owner's side of a publication: the prepared value installed into the
  // engine, with what to report and what to retire.
  std::pair<CommandResult, Retirement> install(Prepared prepared, bool& installed);

  std::optional<engine::Engine> engine_;
  std::string authority_;
  std::optional<writer_ownership::CleanDiskStamp> disk_stamp_;
  OwnerWriter writer_;
  std::deque<Queued> queue_;
  std::optional<Flight> flight_;
  SharedOwnerToken token_;
  std::uint64_t next_sequence_ = 1;
  std::uint64_t view_revision_ = 1;
  std::uint64_t applied_generation_ = 1;
  std::uint64_t authority_generation_ = 1;
  bool incognito_ = false;
  bool closed_ = false;
  std::shared_ptr<OwnerZhSession> zh_session_ = std::make_shared<OwnerZhSession>();
};

// Words an owner may queue: non-empty, without U+0000 or U+001F.
bool valid_owner_words(const std::vector<std::string>& words);

// An engine with a fresh runtime: the caches and the runtime's own stores
// start empty.
void renew_runtime(engine::Engine& engine);

// "volatile:" and a fresh nonce; the random source's failure as Storage.
OwnerResult<std::string> volatile_authority();

}  // namespace ime::engine_owner
