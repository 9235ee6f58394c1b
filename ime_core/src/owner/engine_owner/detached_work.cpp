// Preparing a detached work: the slow part of a command, done on a private
// copy of the owner's engine away from the owner and its queue.

#include <cmath>
#include <limits>
#include <utility>

#include "owner/engine_owner/engine_owner.h"
#include "owner/engine_owner/published_read.h"
#include "owner/engine_owner/work_outcome.h"
#include "owner/writer_ownership/writer_transaction.h"

namespace ime::engine_owner {
namespace {

using Kind = OwnerError::Kind;
using model_publication::EngineModelWriter;
using writer_ownership::WriterPurpose;
using writer_ownership::WriterTransaction;

constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();

WorkOutcome new_view(const DetachedOwnerWork& work, engine::Engine engine,
                     std::optional<WriterTransaction> transaction, CommandResult result,
                     std::optional<writer_ownership::CleanDiskStamp> stamp, std::string authority) {
  return {{Prepared::NewView{std::move(engine), std::move(transaction), std::move(result)}},
          std::move(authority),
          work.incognito,
          std::move(stamp)};
}

std::optional<writer_ownership::CleanDiskStamp> clean_stamp_of(const WriterTransaction& transaction) {
  auto stamp = transaction.clean_stamp();
  if (!stamp) return std::nullopt;
  return std::move(stamp).value();
}

WriterPurpose purpose_of(const Command& command) {
  if (command.is<Command::Reset>()) return WriterPurpose::kReset;
  if (command.is<Command::Import>()) return WriterPurpose::kImport;
  if (command.is<Command::Reject>() || command.is<Command::Unlearn>())
    return WriterPurpose::kExplicitFeedback;
  if (command.is<Command::Refresh>() || command.is<Command::Snapshot>() || command.is<Command::Close>())
    return WriterPurpose::kRead;
  return WriterPurpose::kAutomaticLearning;
}

// Switching incognito drops the runtime's caches; switching it off reads the
// stored model again as the owner would when it began.
WorkOutcome configure_incognito(const DetachedOwnerWork& work, engine::Engine engine, bool on) {
  if (user_model::UserModel* model = engine.user_mut()) model->set_incognito(on);
  renew_runtime(engine);
  std::string authority = work.authority;
  std::optional<writer_ownership::CleanDiskStamp> stamp;
  std::optional<WriterTransaction> transaction;
  const user_model::UserModel* model = engine.user();
  if (!on && model != nullptr && work.writer.kind == OwnerWriter::Kind::kReadOnly &&
      model->model().attachment) {
    auto read = read_published(engine);
    if (!read) return WorkOutcome::rejected(work, read.take_error());
    stamp = std::move(read->stamp);
  } else if (!on && model != nullptr && work.writer.kind == OwnerWriter::Kind::kPersistent) {
    auto begun = WriterTransaction::begin(*work.writer.installation, *model, WriterPurpose::kRead);
    if (!begun) return WorkOutcome::rejected(work, OwnerError::storage(begun.take_error()));
    authority = begun->checkpoint().writer;
    stamp = clean_stamp_of(*begun);
    if (!begun->snapshot().same_published_values(*model)) engine.set_user(begun->snapshot());
    transaction.emplace(std::move(begun).value());
  }
  WorkOutcome outcome =
      new_view(work, std::move(engine), std::move(transaction), OwnerEffect{OwnerEffect::Configured{}},
               std::move(stamp), std::move(authority));
  outcome.incognito = on;
  return outcome;
}

WorkOutcome configure(const DetachedOwnerWork& work, const OwnerSetting& setting) {
  engine::Engine engine = work.engine;
  const auto changed = [&](OwnerEffect effect) {
    return new_view(work, std::move(engine), std::nullopt, std::move(effect), work.disk_stamp,
                    work.authority);
  };
  return std::visit(
      [&](const auto& value) -> WorkOutcome {
        using K = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<K, OwnerSetting::Incognito>) {
          return configure_incognito(work, std::move(engine), value.on);
        } else if constexpr (std::is_same_v<K, OwnerSetting::RecallFlags>) {
          engine.set_recall_flags(value.flags);
          return changed({OwnerEffect::Configured{}});
        } else if constexpr (std::is_same_v<K, OwnerSetting::PhraseInComplete>) {
          engine.set_phrase_in_complete(value.on);
          return changed({OwnerEffect::Configured{}});
        } else if constexpr (std::is_same_v<K, OwnerSetting::CacheGamma>) {
          if (!std::isfinite(value.gamma) || value.gamma < 0 || value.gamma > 1)
            return WorkOutcome::rejected(
                work, OwnerError::storage(model_storage::invalid_input("invalid cache interpolation")));
          engine.set_cache_gamma(value.gamma);
          return changed({OwnerEffect::Configured{}});
        } else if constexpr (std::is_same_v<K, OwnerSetting::LoadOverlay>) {
          const overlay::OverlayCounts counts = engine.load_overlay(value.id, value.text);
          return changed({OwnerEffect::OverlayLoaded{counts.loaded, counts.skipped}});
        } else {
          const bool removed = engine.unload_overlay(value.id);
          return changed({OwnerEffect::OverlayUnloaded{removed}});
        }
      },
      setting.value);
}

// A reader's refresh and snapshot: the published file read again unless a
// refresh finds it as stamped.
WorkOutcome read_only_view(const DetachedOwnerWork& work, bool refresh) {
  engine::Engine engine = work.engine;
  const user_model::UserModel* model = engine.user();
  const bool has_file = model != nullptr && model->model().attachment.has_value();
  if (refresh) {
    if (!has_file) return {{Prepared::Unchanged{}}, work.authority, work.incognito, std::nullopt};
    if (work.disk_stamp &&
        writer_ownership::verify_read_only_unchanged(*model->model().attachment, *work.disk_stamp))
      return {{Prepared::Unchanged{}}, work.authority, work.incognito, work.disk_stamp};
  }
  std::optional<std::string> text;
  std::optional<writer_ownership::CleanDiskStamp> stamp;
  if (has_file) {
    auto read = read_published(engine);
    if (!read) return WorkOutcome::rejected(work, read.take_error());
    if (read->replaced) renew_runtime(engine);
    stamp = std::move(read->stamp);
    text = std::move(read->text);
  } else if (model != nullptr) {
    text = model->snapshot_json();
  }
  OwnerEffect effect =
      refresh ? OwnerEffect{OwnerEffect::Refreshed{}} : OwnerEffect{OwnerEffect::SnapshotTaken{text}};
  return new_view(work, std::move(engine), std::nullopt, std::move(effect), std::move(stamp), work.authority);
}

// The authority an acceptance carries, or none for other commands.
const std::string* acceptance_authority(const Command& command) {
  if (const auto* choice = std::get_if<Command::AcceptChoice>(&command.value)) return &choice->authority;
  if (const auto* tokens = std::get_if<Command::AcceptTokens>(&command.value)) return &tokens->authority;
  return nullptr;
}

WorkOutcome writer_command(const DetachedOwnerWork& work, choice_projection::Budget& budget, double decay) {
  const Command& command = *work.command;
  const std::string* accepted_authority = acceptance_authority(command);
  if (accepted_authority != nullptr) {
    if (*accepted_authority != work.authority)
      return WorkOutcome::rejected(work, OwnerError::of(Kind::kStaleAuthority));
    if (work.incognito) return WorkOutcome::done(work, {OwnerEffect::NotLearned{}}, true);
  }
  engine::Engine engine = work.engine;
  const bool persistent = work.writer.kind == OwnerWriter::Kind::kPersistent && engine.user() != nullptr;
  const bool reads = command.is<Command::Refresh>() || command.is<Command::Snapshot>();

  if (command.is<Command::Refresh>() && persistent && work.disk_stamp) {
    auto verified = WriterTransaction::try_verify_unchanged(*engine.user(), *work.disk_stamp, work.authority);
    if (!verified) return WorkOutcome::rejected(work, OwnerError::storage(verified.take_error()));
    if (*verified)
      return {{Prepared::Unchanged{std::move(*verified)}}, work.authority, work.incognito, work.disk_stamp};
  }

  const bool learning = accepted_authority != nullptr || command.is<Command::ImportSingleWords>();
  const bool incognito_model = engine.user() != nullptr && engine.user()->model().incognito;
  if (!persistent || (learning && incognito_model)) {
    if (command.is<Command::Refresh>()) return WorkOutcome::done(work, {OwnerEffect::Refreshed{}});
    if (command.is<Command::Snapshot>()) {
      std::optional<std::string> text;
      if (engine.user() != nullptr) text = engine.user()->snapshot_json();
      return WorkOutcome::done(work, {OwnerEffect::SnapshotTaken{std::move(text)}});
    }
    auto writer = EngineModelWriter::volatile_writer(engine, work.authority);
    if (!writer) return WorkOutcome::rejected(work, OwnerError::storage(writer.take_error()));
    budget.reset_clock();
    return prepare_learning(work, std::move(writer).value(), budget, decay, work.authority);
  }

  auto transaction = WriterTransaction::begin_reusing(*work.writer.installation, *engine.user(),
                                                      purpose_of(command), work.disk_stamp);
  if (!transaction) return WorkOutcome::rejected(work, OwnerError::storage(transaction.take_error()));
  std::string authority = transaction->checkpoint().writer;
  const bool writer_changed = authority != work.authority;
  if (reads || (accepted_authority != nullptr && writer_changed)) {
    // The owner moves to the model on disk; a view of another writer's model
    // gets fresh caches.
    if (!transaction->snapshot().same_published_values(*engine.user()))
      engine.set_user(transaction->snapshot());
    if (writer_changed) renew_runtime(engine);
    if (command.is<Command::Refresh>()) {
      auto stamp = clean_stamp_of(*transaction);
      return new_view(work, std::move(engine), std::move(transaction).value(),
                      OwnerEffect{OwnerEffect::Refreshed{}}, std::move(stamp), std::move(authority));
    }
    if (command.is<Command::Snapshot>()) {
      auto text = transaction->read_snapshot();
      if (!text) return WorkOutcome::rejected(work, OwnerError::storage(text.take_error()));
      auto stamp = clean_stamp_of(*transaction);
      return new_view(work, std::move(engine), std::move(transaction).value(),
                      OwnerEffect{OwnerEffect::SnapshotTaken{std::move(text).value()}}, std::move(stamp),
                      std::move(authority));
    }
    return new_view(work, std::move(engine), std::move(transaction).value(),
                    OwnerError::of(Kind::kWriterChanged), std::nullopt, std::move(authority));
  }
  auto writer = EngineModelWriter::persistent(engine, std::move(transaction).value());
  if (!writer) return WorkOutcome::rejected(work, OwnerError::storage(writer.take_error()));
  budget.reset_clock();
  return prepare_learning(work, std::move(writer).value(), budget, decay, std::move(authority));
}

// Whether publishing the prepared value would change what queries answer.
bool changes_view(const DetachedOwnerWork& work, const Prepared& prepared) {
  return std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, Prepared::AcceptedChoice>) {
          return kind.choice.changes_query_view();
        } else if constexpr (std::is_same_v<K, Prepared::ModelPublication> ||
                             std::is_same_v<K, Prepared::WordImport>) {
          return kind.publication.changes_query_view();
        } else if constexpr (std::is_same_v<K, Prepared::NewView>) {
          return !engine::Engine::same_query_view(kind.engine, work.engine);
        } else {
          return false;
        }
      },
      prepared.value);
}

// None once the revisions are used up.
std::optional<std::uint64_t> next_view_revision(const DetachedOwnerWork& work, const Prepared& prepared) {
  if (!changes_view(work, prepared)) return work.view_revision;
  if (work.view_revision == kLast) return std::nullopt;
  return work.view_revision + 1;
}

PreparedOwnerWork prepared_work(DetachedOwnerWork work, WorkOutcome outcome) {
  const std::optional<std::uint64_t> next = next_view_revision(work, outcome.prepared);
  return PreparedOwnerWork{next,
                           std::move(work),
                           std::move(outcome.disk_stamp),
                           std::move(outcome.authority),
                           std::move(outcome.prepared),
                           outcome.incognito};
}

WorkOutcome prepare_command(const DetachedOwnerWork& work, choice_projection::Budget& budget, double decay) {
  const Command& command = *work.command;
  if (work.ticket->owner->retired && !command.is<Command::Close>())
    return WorkOutcome::rejected(work, OwnerError::of(Kind::kClosed));
  if (command.is<Command::Close>()) return WorkOutcome::done(work, {OwnerEffect::OwnerClosed{}});
  if (const auto* configured = std::get_if<Command::Configure>(&command.value))
    return configure(work, configured->setting);
  if (work.writer.kind == OwnerWriter::Kind::kReadOnly) {
    if (command.is<Command::Refresh>()) return read_only_view(work, true);
    if (command.is<Command::Snapshot>()) return read_only_view(work, false);
    return WorkOutcome::rejected(work, OwnerError::of(Kind::kReadOnly));
  }
  return writer_command(work, budget, decay);
}

}  // namespace

PreparedOwnerWork DetachedOwnerWork::prepare(choice_projection::Budget& budget, double decay) && {
  WorkOutcome outcome = prepare_command(*this, budget, decay);
  return prepared_work(std::move(*this), std::move(outcome));
}

PreparedOwnerWork DetachedOwnerWork::reject_invalidated_store() && {
  WorkOutcome outcome = command->is<Command::Close>()
                            ? WorkOutcome::done(*this, {OwnerEffect::OwnerClosed{}})
                            : WorkOutcome::rejected(*this, OwnerError::of(OwnerError::Kind::kStaleAuthority));
  return prepared_work(std::move(*this), std::move(outcome));
}

}  // namespace ime::engine_owner
