#include "owner/engine_owner/engine_owner.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "owner/engine_owner/engine_stamp.h"
#include "owner/engine_owner/published_read.h"
#include "owner/writer_ownership/installation_id.h"
#include "owner/writer_ownership/writer_transaction.h"

namespace ime::engine_owner {
namespace {

using Kind = OwnerError::Kind;
using choice_event::ChoiceEventError;

constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();

OwnerResult<SharedOwnerToken> new_token() {
  auto nonce = owner_nonce();
  if (!nonce) return OwnerError::storage(model_storage::other_error(nonce.error().message));
  return std::make_shared<OwnerToken>(std::move(nonce).value());
}

bool read_only_command(const Command& command) {
  return command.is<Command::Configure>() || command.is<Command::Refresh>() ||
         command.is<Command::Snapshot>() || command.is<Command::Close>();
}

// The choice model's revision of an engine: its user model's, else its
// runtime's.
std::uint64_t choice_revision(const engine::Engine& engine) {
  return engine.zh_choice_model().model_revision;
}

}  // namespace

bool valid_owner_words(const std::vector<std::string>& words) {
  return std::all_of(words.begin(), words.end(), [](const std::string& word) {
    return !word.empty() && word.find('\0') == std::string::npos && word.find('\x1f') == std::string::npos;
  });
}

void renew_runtime(engine::Engine& engine) {
  // A copy of an owner's engine shares its runtime, so the change makes the
  // copy's runtime a new object, and queries tell the two views apart.
  engine.runtime_mut() = engine::EngineRuntime{};
}

OwnerResult<std::string> volatile_authority() {
  auto nonce = owner_nonce();
  if (!nonce) return OwnerError::storage(model_storage::other_error(nonce.error().message));
  return "volatile:" + *nonce;
}

EngineOwner::EngineOwner(engine::Engine engine, std::string authority, OwnerWriter writer,
                         SharedOwnerToken token, std::optional<writer_ownership::CleanDiskStamp> disk_stamp)
    : engine_(std::move(engine)),
      authority_(std::move(authority)),
      disk_stamp_(std::move(disk_stamp)),
      writer_(std::move(writer)),
      token_(std::move(token)) {
  incognito_ = engine_->user() != nullptr && engine_->user()->model().incognito;
}

OwnerResult<EngineOwner> EngineOwner::create(engine::Engine engine,
                                             const std::optional<std::filesystem::path>& installation) {
  IME_TRY_ASSIGN(token, new_token());
  const user_model::UserModel* model = engine.user();
  if (model == nullptr || !model->model().attachment) {
    std::string authority = "volatile:" + token->nonce;
    return EngineOwner(std::move(engine), std::move(authority), {OwnerWriter::Kind::kVolatile, std::nullopt},
                       std::move(token), std::nullopt);
  }
  if (!installation)
    return OwnerError::storage(
        model_storage::invalid_input("persistent owner requires a local installation identity"));
  auto identity = writer_ownership::LocalInstallationId::load_or_create(*installation);
  if (!identity) return OwnerError::storage(identity.take_error());
  auto transaction =
      writer_ownership::WriterTransaction::begin(*identity, *model, writer_ownership::WriterPurpose::kRead);
  if (!transaction) return OwnerError::storage(transaction.take_error());
  std::string authority = transaction->checkpoint().writer;
  std::optional<writer_ownership::CleanDiskStamp> stamp;
  if (auto clean = transaction->clean_stamp()) stamp = std::move(clean).value();
  // The file may hold more than learning keeps, as the attached model did.
  user_model::UserModel read = transaction->snapshot();
  read.keep_within_learning_bounds();
  engine.set_user(std::move(read));
  return EngineOwner(std::move(engine), std::move(authority),
                     {OwnerWriter::Kind::kPersistent, std::move(identity).value()}, std::move(token),
                     std::move(stamp));
}

OwnerResult<EngineOwner> EngineOwner::create_read_only(engine::Engine engine) {
  IME_TRY_ASSIGN(token, new_token());
  renew_runtime(engine);
  std::optional<writer_ownership::CleanDiskStamp> stamp;
  if (engine.user() != nullptr && engine.user()->model().attachment) {
    IME_TRY_ASSIGN(read, read_published(engine));
    stamp = std::move(read.stamp);
  }
  std::string authority = "reader:" + token->nonce;
  return EngineOwner(std::move(engine), std::move(authority), {OwnerWriter::Kind::kReadOnly, std::nullopt},
                     std::move(token), std::move(stamp));
}

OwnerResult<const engine::Engine*> EngineOwner::engine() const {
  if (!engine_) return OwnerError::of(Kind::kClosed);
  return &*engine_;
}

OwnerResult<choice_event::EngineStamp> EngineOwner::stamp(std::uint64_t generation) const {
  if (!engine_) return OwnerError::of(Kind::kClosed);
  return make_engine_stamp(*engine_, token_->nonce, authority_, generation);
}

OwnerResult<std::uint64_t> EngineOwner::view_revision() const {
  if (!engine_) return OwnerError::of(Kind::kClosed);
  return view_revision_;
}

OwnerResult<std::uint64_t> EngineOwner::enqueue(Command command, bool raises_generation) {
  if (closed_) return OwnerError::of(Kind::kClosed);
  if (read_only() && !read_only_command(command)) return OwnerError::of(Kind::kReadOnly);
  const std::uint64_t sequence = next_sequence_;
  if (sequence == 0 || sequence == kLast) return OwnerError::of(Kind::kOverflow);
  std::uint64_t generation = authority_generation_;
  if (raises_generation) {
    if (generation == kLast) return OwnerError::of(Kind::kOverflow);
    ++generation;
  }
  next_sequence_ = sequence + 1;
  authority_generation_ = generation;
  if (command.is<Command::Close>()) closed_ = true;
  queue_.push_back({sequence, std::make_shared<const Command>(std::move(command)), generation});
  return sequence;
}

OwnerResult<std::uint64_t> EngineOwner::reset() { return enqueue({Command::Reset{}}, true); }

OwnerResult<std::uint64_t> EngineOwner::import(std::string snapshot, bool merge) {
  return enqueue({Command::Import{std::move(snapshot), merge}}, true);
}

OwnerResult<std::uint64_t> EngineOwner::import_single_words(std::vector<std::string> words) {
  if (!valid_owner_words(words)) return OwnerError::event(ChoiceEventError::kInvalidTerminal);
  return enqueue({Command::ImportSingleWords{std::move(words)}}, true);
}

OwnerResult<std::uint64_t> EngineOwner::reject(std::string word) {
  return enqueue({Command::Reject{std::move(word)}}, true);
}

OwnerResult<std::uint64_t> EngineOwner::unlearn(std::vector<std::string> words) {
  return enqueue({Command::Unlearn{std::move(words)}}, true);
}

OwnerResult<std::uint64_t> EngineOwner::configure(OwnerSetting setting) {
  return enqueue({Command::Configure{std::move(setting)}}, true);
}

OwnerResult<std::uint64_t> EngineOwner::refresh() { return enqueue({Command::Refresh{}}, false); }

OwnerResult<std::uint64_t> EngineOwner::snapshot() { return enqueue({Command::Snapshot{}}, false); }

OwnerResult<std::uint64_t> EngineOwner::close() {
  IME_TRY_ASSIGN(sequence, enqueue({Command::Close{}}, true));
  if (read_only()) token_->retired = true;
  return sequence;
}

OwnerResult<std::optional<DetachedOwnerWork>> EngineOwner::begin_next() {
  if (flight_ || queue_.empty()) return std::optional<DetachedOwnerWork>();
  const Queued& head = queue_.front();
  auto ticket = std::make_shared<const FlightTicket>(
      FlightTicket{token_, head.sequence, applied_generation_, head.generation});
  IME_TRY_ASSIGN(made, stamp(applied_generation_));
  DetachedOwnerWork work{disk_stamp_, authority_,   std::move(made), writer_,   *engine_,
                         ticket,      head.command, view_revision_,  incognito_};
  queue_.pop_front();
  flight_ = Flight{std::move(ticket), false};
  return std::optional<DetachedOwnerWork>(std::move(work));
}

std::pair<CommandResult, Retirement> EngineOwner::install(Prepared prepared, bool& installed) {
  engine::Engine& live = *engine_;
  const auto outcome = [](CommandResult result, Retirement retirement) {
    return std::pair<CommandResult, Retirement>(std::move(result), std::move(retirement));
  };
  return std::visit(
      [&](auto&& kind) -> std::pair<CommandResult, Retirement> {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Prepared::AcceptedChoice>) {
          auto published = std::move(kind.choice).publish(live);
          if (auto* committed = std::get_if<choice_commit::CommittedAcceptedChoice>(&published)) {
            installed = true;
            OwnerEffect effect{OwnerEffect::Committed{committed->summary()}};
            return outcome(std::move(effect), {Retirement::CommittedChoice{std::move(*committed)}});
          }
          auto& rejected = std::get<choice_commit::RejectedAcceptedChoice>(published);
          OwnerError error = OwnerError::query("choice publication failed: " + rejected.error().debug_text());
          return outcome(std::move(error), {Retirement::RejectedChoice{std::move(rejected)}});
        } else if constexpr (std::is_same_v<K, Prepared::ModelPublication> ||
                             std::is_same_v<K, Prepared::WordImport>) {
          constexpr bool kWords = std::is_same_v<K, Prepared::WordImport>;
          auto published = std::move(kind.publication).publish(live);
          if (auto* committed = std::get_if<model_publication::CommittedEnginePublication>(&published)) {
            installed = true;
            const std::uint64_t revision = choice_revision(live);
            OwnerEffect effect = [&] {
              if constexpr (kWords)
                return OwnerEffect{OwnerEffect::WordsImported{revision, kind.count}};
              else
                return OwnerEffect{OwnerEffect::ModelPublished{revision}};
            }();
            return outcome(std::move(effect), {Retirement::CommittedPublication{std::move(*committed)}});
          }
          auto& rejected = std::get<model_publication::RejectedEnginePublication>(published);
          const std::string prefix =
              kWords ? "word import publication failed: " : "model publication failed: ";
          OwnerError error = OwnerError::query(prefix + rejected.error.debug_text());
          return outcome(std::move(error), {Retirement::RejectedPublication{std::move(rejected)}});
        } else if constexpr (std::is_same_v<K, Prepared::NewView>) {
          installed = true;
          engine::Engine replaced = std::exchange(live, std::move(kind.engine));
          return outcome(std::move(kind.result),
                         {Retirement::ReplacedView{std::move(replaced), std::move(kind.transaction)}});
        } else if constexpr (std::is_same_v<K, Prepared::Unchanged>) {
          return outcome(OwnerEffect{OwnerEffect::Refreshed{}}, {Retirement::LockFile{std::move(kind.lock)}});
        } else if constexpr (std::is_same_v<K, Prepared::Done>) {
          if (kind.effect.template is<OwnerEffect::OwnerClosed>()) {
            Retirement retired{Retirement::RetiredEngine{std::move(live)}};
            engine_.reset();
            return outcome(std::move(kind.effect), std::move(retired));
          }
          return outcome(std::move(kind.effect), {});
        } else {
          return outcome(std::move(kind.error), {});
        }
      },
      std::move(prepared.value));
}

std::variant<OwnerFinalization, PreparedOwnerWork> EngineOwner::publish(PreparedOwnerWork work) {
  const SharedFlightTicket& ticket = work.work.ticket;
  if (ticket == nullptr || ticket->owner != token_ || !flight_ || flight_->published ||
      flight_->ticket != ticket)
    return work;
  flight_->published = true;
  const std::uint64_t queued_generation = ticket->queued_generation;
  const bool stale = applied_generation_ != ticket->begun_generation ||
                     view_revision_ != work.work.view_revision || !engine_ ||
                     !engine::Engine::same_query_view(*engine_, work.work.engine);
  if (stale || !work.next_view_revision) {
    applied_generation_ = queued_generation;
    return std::move(work).reject(OwnerError::of(stale ? Kind::kStaleAuthority : Kind::kOverflow));
  }
  bool installed = false;
  auto [result, retirement] = install(std::move(work.prepared), installed);
  if (installed) {
    authority_ = std::move(work.authority);
    incognito_ = work.incognito;
    view_revision_ = *work.next_view_revision;
  }
  applied_generation_ = queued_generation;
  std::optional<writer_ownership::CleanDiskStamp> stamp;
  if (std::holds_alternative<OwnerEffect>(result)) stamp = std::move(work.disk_stamp);
  return OwnerFinalization(std::move(stamp), std::move(work.work), std::move(retirement), std::move(result));
}

OwnerStatus EngineOwner::finish_next(const FinishedOwnerWork& finished) {
  if (finished.ticket == nullptr || finished.ticket->owner != token_ || !flight_ || !flight_->published ||
      flight_->ticket != finished.ticket)
    return OwnerError::of(Kind::kWrongOrder);
  disk_stamp_ = finished.disk_stamp;
  flight_.reset();
  return {};
}

OwnerResult<OwnerQuery> EngineOwner::query() const {
  if (closed_ || !engine_) return OwnerError::of(Kind::kClosed);
  IME_TRY_ASSIGN(made, stamp(applied_generation_));
  return OwnerQuery(std::move(made), *engine_, token_, view_revision_, incognito_, zh_session_);
}

OwnerResult<OwnerTrace> EngineOwner::trace(const choice_receipt::ChoiceQuery& query,
                                           std::uint64_t context_limit, std::vector<std::string> tokens,
                                           std::uint64_t editor, std::uint64_t composition) {
  if (closed_) return OwnerError::of(Kind::kClosed);
  IME_TRY_ASSIGN(made, stamp(applied_generation_));
  choice_event::TraceConfig config{std::move(made),
                                   choice_receipt::OwnedChoiceQuery::from(query),
                                   std::move(tokens),
                                   context_limit,
                                   editor,
                                   composition};
  auto trace = choice_event::ChoiceTrace::create(std::move(config));
  if (!trace) return OwnerError::event(trace.error());
  return OwnerTrace{authority_, std::move(trace).value(), token_, applied_generation_};
}

OwnerStatus EngineOwner::check_trace(const OwnerTrace& trace, const OwnerPage* page) const {
  if (closed_ || !engine_) return OwnerError::of(Kind::kClosed);
  if (trace.owner != token_ || (page != nullptr && page->owner() != token_))
    return OwnerError::of(Kind::kWrongOwner);
  if (trace.authority != authority_ || trace.generation != authority_generation_)
    return OwnerError::of(Kind::kStaleAuthority);
  return {};
}

OwnerResult<choice_event::UiPublicationRef> EngineOwner::publish_page(
    OwnerTrace& trace, OwnerPage page, std::vector<choice_event::PublishedRow> rows) {
  IME_TRY(check_trace(trace, &page));
  auto publication = choice_event::UiPublicationRef::publish(page.native(), std::move(rows));
  if (!publication) return OwnerError::event(publication.error());
  if (auto published = trace.trace.publish(*publication); !published)
    return OwnerError::event(published.error());
  return std::move(publication).value();
}

OwnerStatus EngineOwner::publish_syllables(OwnerTrace& trace, const OwnerPage& page,
                                           std::vector<std::size_t> indices) {
  IME_TRY(check_trace(trace, &page));
  if (page.view_revision() != view_revision_) return OwnerError::of(Kind::kStaleQuery);
  IME_TRY_ASSIGN(current, stamp(trace.generation));
  if (!(current == page.native().page().stamp)) return OwnerError::of(Kind::kStaleQuery);
  if (auto published = trace.trace.publish_syllables(page.native(), std::move(indices)); !published)
    return OwnerError::event(published.error());
  return {};
}

OwnerResult<std::uint64_t> EngineOwner::accept(OwnerTrace& trace,
                                               const choice_event::ProspectiveAcceptance& prospective,
                                               bool learn) {
  if (closed_) return OwnerError::of(Kind::kClosed);
  if (read_only()) return OwnerError::of(Kind::kReadOnly);
  if (trace.owner != token_) return OwnerError::of(Kind::kWrongOwner);
  if (trace.authority != authority_) return OwnerError::of(Kind::kStaleAuthority);
  const std::uint64_t sequence = next_sequence_;
  if (sequence == 0 || sequence == kLast) return OwnerError::of(Kind::kOverflow);
  IME_TRY_ASSIGN(current, stamp(authority_generation_));
  auto accepted = trace.trace.accept(prospective, learn, current, sequence);
  if (!accepted) return OwnerError::event(accepted.error());
  if (!*accepted) return std::uint64_t{0};
  next_sequence_ = sequence + 1;
  queue_.push_back(
      {sequence, std::make_shared<const Command>(Command{Command::AcceptChoice{trace.authority, **accepted}}),
       authority_generation_});
  return sequence;
}

OwnerResult<TokenChoice> EngineOwner::token_choice(std::vector<std::string> tokens,
                                                   std::vector<std::string> previous) {
  if (closed_) return OwnerError::of(Kind::kClosed);
  if (!valid_owner_words(tokens) || !valid_owner_words(previous))
    return OwnerError::event(ChoiceEventError::kInvalidTerminal);
  return TokenChoice{authority_, std::move(tokens), std::move(previous), token_, applied_generation_, false};
}

OwnerResult<std::uint64_t> EngineOwner::accept_tokens(TokenChoice& choice, bool learn) {
  if (closed_) return OwnerError::of(Kind::kClosed);
  if (read_only()) return OwnerError::of(Kind::kReadOnly);
  if (choice.owner != token_) return OwnerError::of(Kind::kWrongOwner);
  if (choice.accepted) return OwnerError::event(ChoiceEventError::kAlreadyAccepted);
  if (!learn) return std::uint64_t{0};
  if (choice.authority != authority_ || choice.generation != authority_generation_)
    return OwnerError::of(Kind::kStaleAuthority);
  IME_TRY_ASSIGN(sequence,
                 enqueue({Command::AcceptTokens{choice.tokens, choice.previous, choice.authority}}, false));
  choice.accepted = true;
  return sequence;
}

}  // namespace ime::engine_owner
