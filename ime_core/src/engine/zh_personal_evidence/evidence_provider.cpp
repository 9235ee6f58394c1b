/*
 * Builds the rows of personal counts that raise word probabilities and applies them in two steps,
 * first the user's dictionary words and then the words counted after the current context. Creation
 * takes the usage and dictionary rows from slots in the user model, or validates and builds them,
 * and derives the query's root and unigram rows. Rows for other previous words are built on first
 * request and kept by the provider. A step never lowers a word, so the results need not sum to
 * one.
 */
#include "engine/zh_personal_evidence/evidence_provider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "engine/engine/engine.h"

namespace ime::zh_personal_evidence {
namespace {

using SharedRow = ZhEvidenceProvider::SharedRow;

// Every personal count finite and non-negative, and every positive pair
// whose key has a context names a word after it.
Status validate_personal_data(const Engine& engine, const ImeQueryToken* token) {
  const auto& flat = engine.zh_pair_store().flat();
  for (const auto& [word, count] : engine.zh_unigram_counts()) {
    IME_TRY(proof_search::check(token));
    if (!std::isfinite(count) || count < 0) return fail(kPersonalCount);
  }
  for (const auto& [key, count] : flat) {
    IME_TRY(proof_search::check(token));
    if (!std::isfinite(count) || count < 0) return fail(kPersonalCount);
  }
  // A second pass over the pairs, so that a bad count anywhere is reported before a malformed key.
  for (const auto& [key, count] : flat) {
    IME_TRY(proof_search::check(token));
    if (!(count > 0)) continue;
    const std::size_t separator = key.find('\x1f');
    // A key with no separator, or with it in front, has no context and is not checked further. Of
    // the rest, a target that is empty or holds another separator fails.
    if (separator == std::string::npos || separator == 0) continue;
    const std::string_view target = std::string_view(key).substr(separator + 1);
    if (target.empty() || target.find('\x1f') != std::string_view::npos) return fail(kPersonalTarget);
  }
  return {};
}

SharedRow slot_row(const user_model::UserModel* model, std::size_t slot) {
  // The cast is valid only while these slots receive nothing but evidence rows.
  if (!model) return nullptr;
  return std::static_pointer_cast<const ZhEvidenceRow>(model->model().evidence_caches[slot].get());
}

// The row the slot holds after offering this one: the first finished wins.
SharedRow offer(const user_model::UserModel* model, std::size_t slot, SharedRow row) {
  if (!model) return row;
  return std::static_pointer_cast<const ZhEvidenceRow>(
      model->model().evidence_caches[slot].offer(std::move(row)));
}

Result<SharedRow> usage_row(const Engine& engine, const ImeQueryToken* token) {
  const user_model::UserModel* model = engine.user();
  if (model) {
    IME_TRY(proof_search::check(token));
    // A filled slot returns before validation, so the walk over all counts is spared once a row is
    // kept. Without a model it runs for each query.
    if (SharedRow cached = slot_row(model, ZhEvidenceProvider::kUsageSlot)) return cached;
  }
  IME_TRY(validate_personal_data(engine, token));
  // Without a model nothing is kept: the root rows read the runtime's
  // counts themselves.
  if (!model) return SharedRow();
  IME_TRY_ASSIGN(row, ZhEvidenceRow::create(Unconditioned{}, model->model().uni, {}, token));
  auto shared = std::make_shared<const ZhEvidenceRow>(std::move(row));
  IME_TRY(proof_search::check(token));
  // Another query may have filled the slot meanwhile, so the row to use is the one offer returns,
  // not the one built here.
  return offer(model, ZhEvidenceProvider::kUsageSlot, std::move(shared));
}

Result<SharedRow> dictionary_row(const Engine& engine, const ZhEvidenceRow& unigram,
                                 const ImeQueryToken* token) {
  const user_model::UserModel* model = engine.user();
  if (SharedRow cached = slot_row(model, ZhEvidenceProvider::kDictionarySlot)) return cached;

  const auto& words = engine.zh_user_words().entries();
  std::vector<std::string_view> texts;
  texts.reserve(words.size());
  for (const auto& word : words) texts.emplace_back(word.text);
  // Entries may repeat a text, and each is looked up once. Where two texts share an evidence key,
  // the emplace keeps one count, so no use is added twice.
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());

  const auto& counts = engine.zh_unigram_counts();
  ZhCountMap dictionary_counts;
  for (const std::string_view text : texts) {
    IME_TRY(proof_search::check(token));
    std::string key = engine.zh_evidence_key(text);
    if (const auto found = counts.find(key); found != counts.end())
      dictionary_counts.emplace(std::move(key), found->second);
  }
  IME_TRY_ASSIGN(row, ZhEvidenceRow::create(Unconditioned{}, dictionary_counts, {}, token));
  // The dictionary's share cannot exceed the whole usage; if it did, the subtraction below would
  // give a negative prior part.
  if (row.mass() > unigram.mass()) return fail(kDictionaryExceedsUsage);
  // The usage outside the dictionary words widens the prior instead of
  // being dropped, so the denominator stays that of the usage row.
  IME_TRY_ASSIGN(outside, rounded_mass(mpz_class(unigram.mass() - row.mass())));
  // If the usage totals 100 and dictionary words make up 30 of it, outside is 70, the prior 70 +
  // kPersonalPriorWeight and the evidence 30. The subtraction is done on exact integers and only
  // its result is rounded.
  IME_TRY_ASSIGN(prior, proof_numeric::finite(outside + kPersonalPriorWeight));
  IME_TRY_ASSIGN(posterior, proof_numeric::Posterior::create(prior, row.posterior().evidence()));
  IME_TRY(proof_search::check(token));
  auto shared = std::make_shared<const ZhEvidenceRow>(row.with_posterior(posterior));
  return offer(model, ZhEvidenceProvider::kDictionarySlot, std::move(shared));
}

// A posterior step that raises a word the user's counts hold and leaves
// every other word as it was: mixing the counts in would scale down all the
// words the user never chose, so that one pick after a word would demote
// every other continuation of it below a homophone's.
Result<double> raised(const proof_numeric::Posterior& posterior, double p, double count) {
  // With p = 0.2 and a positive count, a mix of 0.15 leaves 0.2 and a mix of 0.3 gives 0.3; with
  // count 0 the result is 0.2 either way. The mix is computed first, so its failure is reported
  // even for an uncounted word.
  IME_TRY_ASSIGN(mixed, posterior.probability(p, count));
  return count > 0 ? std::max(p, mixed) : p;
}

}  // namespace

Result<ZhEvidenceProvider> ZhEvidenceProvider::create(const Engine& engine,
                                                      std::span<const std::string> context,
                                                      const ImeQueryToken* token) {
  IME_TRY_ASSIGN(usage, usage_row(engine, token));
  const auto tail = Engine::zh_personal_context_tail_controlled(context, token);
  if (!tail) return fail(proof_search::kCancelled);
  const auto personal_root = engine.zh_personal_root_controlled(context, token);
  if (!personal_root) return fail(proof_search::kCancelled);

  // The usage pointer is null here when the engine has no user model.
  IME_TRY_ASSIGN(root_row, engine.zh_conditional_root(*tail, *personal_root, usage.get(), token));
  auto root = std::make_shared<const ZhEvidenceRow>(std::move(root_row));
  SharedRow unigram = root;
  // An unconditioned root doubles as the unigram row. Otherwise that row is built from an empty
  // tail and an empty root, because the dictionary mass must be compared with the usage as a
  // whole, not with what follows one context.
  if (!root->unconditioned()) {
    IME_TRY_ASSIGN(unigram_row, engine.zh_conditional_root("", engine::ZhPersonalRoot{}, usage.get(), token));
    unigram = std::make_shared<const ZhEvidenceRow>(std::move(unigram_row));
  }
  IME_TRY(proof_search::check(token));

  IME_TRY_ASSIGN(dictionary, dictionary_row(engine, *unigram, token));
  // The dictionary row may be shared through the model's slot and was built without masks, so the
  // global masks go on a row of the provider's own.
  auto own_dictionary = std::make_shared<const ZhEvidenceRow>(
      dictionary->derived(Unconditioned{}, engine.zh_personal_global_masks()));
  IME_TRY(proof_search::check(token));
  return ZhEvidenceProvider(engine, std::move(root), std::move(unigram), std::move(own_dictionary));
}

Result<SharedRow> ZhEvidenceProvider::row(bool has_previous, std::uint32_t previous, bool at_root,
                                          const ImeQueryToken* token) const {
  IME_TRY(proof_search::check(token));
  if (at_root) return root_;
  // An empty key stands for no previous word, which keeps that case apart from word 0.
  const std::optional<std::uint32_t> key = has_previous ? std::optional(previous) : std::nullopt;
  if (const auto found = previous_rows_.find(key); found != previous_rows_.end()) return found->second;
  IME_TRY_ASSIGN(built, engine_->zh_conditional_previous(has_previous, previous, token));
  auto shared = std::make_shared<const ZhEvidenceRow>(std::move(built));
  IME_TRY(proof_search::check(token));
  // This const method changes the map, so rows must be fetched before scoring is spread over
  // threads, as the prepared contexts do.
  previous_rows_.emplace(key, shared);
  return shared;
}

const ZhEvidenceRow* ZhEvidenceProvider::observed_row(bool has_previous, std::uint32_t previous,
                                                      bool at_root) const {
  if (at_root) return root_.get();
  // Looks without building: null means that row() has kept nothing for this word. The pointer is
  // borrowed from the provider.
  const auto found = previous_rows_.find(has_previous ? std::optional(previous) : std::nullopt);
  return found == previous_rows_.end() ? nullptr : found->second.get();
}

bool ZhEvidenceProvider::has_counts(const ZhEvidenceRow& row) const {
  // Either step is enough, under the same conditions that let it act in
  // probability_with_dictionary_count.
  if (dictionary_->posterior().evidence() > 0) return true;
  return !row.unconditioned() && row.posterior().evidence() > 0;
}

double ZhEvidenceProvider::dictionary_count(std::string_view word) const {
  // With no evidence the count is 0, which makes raised return its input.
  return dictionary_->posterior().evidence() > 0 ? dictionary_->count(word) : 0.0;
}

Result<double> ZhEvidenceProvider::probability(const ZhEvidenceRow& row, std::string_view word,
                                               double p) const {
  return probability_with_dictionary_count(row, word, p, dictionary_count(word));
}

Result<double> ZhEvidenceProvider::probability_with_dictionary_count(const ZhEvidenceRow& row,
                                                                     std::string_view word, double p,
                                                                     double dictionary_count) const {
  // The result of the dictionary step is the prior of the context step. If the dictionary raises
  // 0.1 to 0.2 and the context's mix is 0.18, the result stays 0.2.
  IME_TRY_ASSIGN(p1, raised(dictionary_->posterior(), p, dictionary_count));
  // An unconditioned row says nothing about the context, so the dictionary step stands alone.
  if (row.unconditioned() || !(row.posterior().evidence() > 0)) return p1;
  return raised(row.posterior(), p1, row.count(word));
}

}  // namespace ime::zh_personal_evidence
