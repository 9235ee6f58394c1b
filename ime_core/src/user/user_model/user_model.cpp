/*
 * Creates models, guards changes to them and answers score and prefix queries. Handles share one
 * PublishedModel, so a change goes through make_private, which copies a shared model first;
 * model_mut also drops what was cached from the old values. Loading a file builds an empty model
 * with the settings, decodes the text against it and then cuts the result to learning's bounds.
 */
#include "user/user_model/user_model.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "text/utf8.h"

namespace ime::user_model {

Result<UserModel> UserModel::create(std::string lang, const std::optional<std::filesystem::path>& model_path,
                                    const std::optional<std::filesystem::path>& block_list_path,
                                    bool incognito, bool fold_case) {
  auto model = std::make_shared<PublishedModel>();
  model->lang = std::move(lang);
  model->incognito = incognito;
  model->fold_case = fold_case;
  if (block_list_path) model->block_list = read_block_list(*block_list_path);
  if (!model_path) return UserModel(std::move(model));

  if (model_path->empty()) return fail("cannot make an empty path absolute");
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(*model_path, error);
  if (error) return fail(error.message());
  model->attachment = absolute;

  // Only a clear "does not exist" gives the empty model. If the check itself fails, control goes
  // on to the read below, which reports the problem instead of treating the file as absent.
  if (!std::filesystem::exists(absolute, error) && !error) return UserModel(std::move(model));
  // Exactly 16777216 bytes still pass. A failed size query is left to the read checks that follow.
  if (const auto size = std::filesystem::file_size(absolute, error); !error && size > kMaxFileBytes)
    return fail("model file holds more than 16 MiB");
  std::ifstream in(absolute, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // A directory may open as a stream on some platforms, so it is tested for separately.
  if (!in || in.bad() || std::filesystem::is_directory(absolute, error))
    return fail("cannot read " + absolute.string() + ": " + std::strerror(errno ? errno : EIO));
  if (!utf8::is_valid(text.str())) return fail(kNotUtf8);
  IME_TRY_ASSIGN(decoded, UserModel(std::move(model)).decode_snapshot(text.str()));
  decoded.keep_within_learning_bounds();
  return decoded;
}

PublishedModel& UserModel::make_private() {
  // After a copy, references taken earlier through model() still point at the old shared model,
  // not at the one returned here.
  if (model_.use_count() != 1) model_ = std::make_shared<PublishedModel>(*model_);
  return *model_;
}

// The caches are cleared before the caller writes. If the joined word list is read between this
// call and the write, it is rebuilt from the old values and stays so until the next invalidation.
PublishedModel& UserModel::model_mut() {
  PublishedModel& model = make_private();
  for (EvidenceCache& cache : model.evidence_caches) cache.clear();
  model.zh_word_list.invalidate();
  return model;
}

// Unlike model_mut this leaves the caches alone. After a change to the registered readings,
// refresh_choice_words has to run, since choice_words is derived from them.
choice_model::ChoiceModel& UserModel::choice_mut() { return make_private().choice; }

void UserModel::refresh_choice_words() {
  // Both cached rows go: the dictionary row is built over the word list.
  PublishedModel& model = model_mut();
  model.choice_words = ZhUserWords::from_reading_support(model.choice.registered_readings);
}

void UserModel::set_incognito(bool incognito) {
  // Returning early avoids copying a shared model and clearing its caches for nothing.
  if (model_->incognito == incognito) return;
  model_mut().incognito = incognito;
}

// The count total, the choice words and the caches are left out; decoding derives the first two
// from values compared here.
bool UserModel::same_published_values(const UserModel& other) const {
  const PublishedModel& a = *model_;
  const PublishedModel& b = *other.model_;
  return a.lang == b.lang && a.attachment == b.attachment && a.incognito == b.incognito &&
         a.fold_case == b.fold_case && a.uni == b.uni && a.personal_pairs.flat() == b.personal_pairs.flat() &&
         a.display == b.display && a.n == b.n && a.block_list == b.block_list &&
         a.zh_words.entries() == b.zh_words.entries() && a.choice == b.choice;
}

double UserModel::score(std::string_view word, std::optional<std::string_view> previous) const {
  const PublishedModel& model = *model_;
  // The added 10 keeps the divisor above zero for a mass of 0 and damps scores of small models.
  // With mass 90, a word counted 5 times scores 5/100 = 0.05; a pair counted 4 times gives 2*4/100
  // = 0.08, and the larger value wins. A blocked pair falls back to the word's own score.
  const double total = model.mass + 10;
  const std::string w = model.key(word);
  if (model.block_list.block_word.contains(w)) return 0;
  const auto count = model.uni.find(w);
  const double s = count == model.uni.end() ? 0 : count->second / total;
  if (!previous) return s;
  const std::string p = model.key(*previous);
  if (model.pair_blocked(p, w)) return s;
  const auto pair = model.personal_pairs.flat().find(pair_key(p, w));
  const double c = pair == model.personal_pairs.flat().end() ? 0 : pair->second;
  return std::max(2 * c / total, s);
}

std::vector<std::string> UserModel::words_with_prefix(std::string_view prefix) const {
  const PublishedModel& model = *model_;
  std::vector<std::string> words;
  for (const auto& [key, count] : model.uni) {
    if (model.block_list.block_word.contains(key)) continue;
    const std::string& form = model.shown_form(key);
    // The prefix is compared as given, without passing through model.key, against both the shown
    // form and the stored key. The shown form is returned even when only the key matched.
    if (form.starts_with(prefix) || key.starts_with(prefix)) words.push_back(form);
  }
  std::sort(words.begin(), words.end());
  return words;
}

void UserModel::fixture_set_pair(const std::string& key, double count) {
  model_mut().personal_pairs.set_flat(key, count);
}

}  // namespace ime::user_model
