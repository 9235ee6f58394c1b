/*
 * Builds changed copies of a user model for reset, rejection and import, and publishes them. The
 * candidate methods work on a copy and leave the handle untouched; publish then passes the result
 * to publish_candidate, which replaces the handle only if the write did not fail. A candidate
 * carries the local model revision plus one, whether its choices were cleared, extended or taken
 * from an import.
 */
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#include "text/json/json_dump.h"
#include "user/user_model/user_model.h"

namespace ime::user_model {
namespace {

constexpr double kImportCap = 1000;
constexpr double kImportFloor = 0.05;

// Called before the revision is raised by one, because it is unsigned and would wrap from its
// maximum to 0.
Status revision_available(const PublishedModel& model) {
  if (model.choice.model_revision == std::numeric_limits<std::uint64_t>::max())
    return fail("model revision exhausted");
  return {};
}

// Takes an imported count capped at 1000 unless it is too small to matter.
void merge_count(std::unordered_map<std::string, double>& counts, const std::string& key, double imported) {
  // An imported 2500 counts as 1000, and 0.04 is ignored. Where both sides have the key the larger
  // count wins: own 3 and imported 7 give 7, not 10, so merging the same snapshot twice does not
  // inflate counts.
  const double capped = std::fmin(imported, kImportCap);
  if (!(capped >= kImportFloor)) return;
  const auto own = counts.find(key);
  if (own == counts.end())
    counts.emplace(key, capped);
  else
    own->second = larger_count(own->second, capped);
}

// A pair worth keeping: nonempty words on each side of the first separator,
// no further separator, neither word blocked, the association not blocked.
bool keeps_pair(const PublishedModel& model, std::string_view key) {
  const std::size_t separator = key.find('\x1f');
  if (separator == std::string_view::npos || separator == 0) return false;
  const std::string_view previous = key.substr(0, separator);
  const std::string_view next = key.substr(separator + 1);
  if (next.empty() || next.find('\x1f') != std::string_view::npos) return false;
  const auto& blocked = model.block_list.blocked;
  return !blocked.contains(previous) && !blocked.contains(next) && !model.pair_blocked(previous, next);
}

ModelSaveOutcome publish(UserModel& handle, Result<UserModel> candidate, WriterPurpose purpose) {
  if (!candidate) return ModelSaveOutcome::failure(candidate.take_error());
  return handle.publish_candidate(std::move(candidate).value(), purpose);
}

}  // namespace

Result<UserModel> UserModel::reset_candidate() const {
  IME_TRY(revision_available(*model_));
  UserModel candidate = *this;
  PublishedModel& model = candidate.model_mut();
  model.uni.clear();
  model.personal_pairs.clear();
  model.display.clear();
  model.zh_words.clear();
  model.choice_words.clear();
  model.n = 0;
  model.mass = 0;
  choice_model::ChoiceModel choice;
  // The new choice model starts empty except for these two fields: the last commit survives, and
  // the revision moves on instead of starting over. Language, attachment and block list stay as
  // copied from this model.
  choice.last_commit = model_->choice.last_commit;
  choice.model_revision = model_->choice.model_revision + 1;
  model.choice = std::move(choice);
  return candidate;
}

Result<UserModel> UserModel::rejection_candidate(const std::string& word) const {
  if (word.empty() || word.find('\0') != std::string::npos)
    return fail("rejected candidate must be nonempty and contain no NUL");
  IME_TRY(revision_available(*model_));
  UserModel candidate = *this;
  choice_model::ChoiceModel& choice = candidate.model_mut().choice;
  // Rejecting the same word again leaves the set as it was but still advances the revision.
  choice.rejected_candidates.insert(word);
  choice.model_revision += 1;
  return candidate;
}

Status UserModel::check_actor_forks(const UserModel& imported) const {
  const auto& local = model_->choice.signed_state.actors();
  for (const auto& [writer, record] : imported.model_->choice.signed_state.actors()) {
    const auto own = local.find(writer);
    // The same writer at the same revision must carry the same record; if the contents differ, two
    // histories share one number and the import is refused. Records at different revisions pass
    // here.
    if (own != local.end() && own->second.revision == record.revision && own->second != record)
      return fail("signed writer fork at " + writer + " revision " + std::to_string(record.revision));
  }
  return {};
}

Result<UserModel> UserModel::import_candidate(std::string_view text, bool merge) const {
  IME_TRY_ASSIGN(decoded, decode_snapshot(text));
  IME_TRY(check_actor_forks(decoded));
  IME_TRY(revision_available(*model_));

  // A replacing import takes over `decoded`, so from here on it may be read only when merging; the
  // fork check has to come before this.
  UserModel candidate = merge ? *this : std::move(decoded);
  PublishedModel& model = candidate.model_mut();
  // Pairs are merged and filtered in their flat form, and their rows built once.
  PersonalPairs::Flat pairs = model.personal_pairs.flat();
  if (merge) {
    const PublishedModel& imported = decoded.model();
    IME_TRY(model.choice.merge_from(imported.choice));
    for (const auto& [key, count] : imported.uni) merge_count(model.uni, key, count);
    for (const auto& [key, count] : imported.personal_pairs.flat()) merge_count(pairs, key, count);
    for (const auto& [key, form] : imported.display) model.display.try_emplace(key, form);
    model.zh_words.merge_from(imported.zh_words);
    model.n = larger_count(model.n, imported.n);
  }
  // Taken from the local model in both modes, so neither the imported text nor merge_from decides
  // the revision or the last commit.
  model.choice.model_revision = model_->choice.model_revision + 1;
  model.choice.last_commit = model_->choice.last_commit;

  // Filtering runs after merging so that blocked entries of both sides are dropped, and before
  // recount_mass so that the total covers just the words kept.
  const auto& blocked = model.block_list.blocked;
  std::erase_if(model.uni, [&](const auto& entry) { return blocked.contains(entry.first); });
  std::erase_if(model.display, [&](const auto& entry) { return blocked.contains(entry.first); });
  model.zh_words.remove_if([&](const std::string& word) { return blocked.contains(word); });
  std::erase_if(pairs, [&](const auto& entry) { return !keeps_pair(model, entry.first); });
  model.personal_pairs = PersonalPairs::from_flat(std::move(pairs));

  model.recount_mass();
  // A replacing import does not pass through merge_count, so its counts are not capped here and
  // their sum is checked instead.
  if (!std::isfinite(model.mass)) return fail("model count total is not finite");
  // The import may have changed the registered readings, so the list derived from them is built
  // anew.
  model.choice_words = ZhUserWords::from_reading_support(model.choice.registered_readings);
  return candidate;
}

std::string UserModel::export_text() const {
  std::unordered_map<std::string, double> words;
  for (const auto& [key, count] : model_->uni) words.insert_or_assign(model_->shown_form(key), count);
  std::string out = "{\"lang\": " + json::dump_str(model_->lang) + ", \"n\": " + json::dump_num(model_->n) +
                    ", \"words\": ";
  json::dump_num_map(out, words);
  out += '}';
  return out;
}

ModelSaveOutcome UserModel::reset() { return publish(*this, reset_candidate(), WriterPurpose::kReset); }

ModelSaveOutcome UserModel::reject_candidate(const std::string& word) {
  return publish(*this, rejection_candidate(word), WriterPurpose::kExplicitFeedback);
}

ModelSaveOutcome UserModel::import_snapshot_commit(std::string_view text, bool merge) {
  return publish(*this, import_candidate(text, merge), WriterPurpose::kImport);
}

// Also true when there was no attachment to write to or durability is unconfirmed; only kFailed
// gives false.
bool UserModel::import_snapshot(std::string_view text, bool merge) {
  return import_snapshot_commit(text, merge).kind != ModelSaveOutcome::Kind::kFailed;
}

}  // namespace ime::user_model
