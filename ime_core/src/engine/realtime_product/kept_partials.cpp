/*
 * Filters the decoder's partial words down to those worth showing and hands them out in order.
 * Words are pulled in batches, their membership is merged into the shared map, and those that pass
 * wait in `ready_`, where `taken_` marks how many are gone. With `pull_all`, everything is pulled
 * and chosen once at creation instead.
 */
#include "engine/realtime_product/kept_partials.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "certified/proof_search/check.h"

namespace ime::realtime_product {
namespace {

// Partial words pulled at a time: each batch asks the membership of its
// words once.
constexpr std::size_t kBatch = 32;

bool swapped(const Partial& partial) { return (partial.flags & zh_realtime::kSwappedFlag) != 0; }
bool clean(std::uint8_t flags) { return (flags & (zh_realtime::kSwappedFlag | zh_realtime::kInexactFlag)) == 0; }

}  // namespace

Result<KeptPartials> KeptPartials::create(Decoder& decoder, const ProductSelection& selection,
                                          MembershipMap& membership, const Explanation* lead, WordSet edited,
                                          bool pull_all, const ImeQueryToken* token) {
  KeptPartials kept(decoder, selection, membership);
  if (!pull_all) {
    kept.edited_ = std::move(edited);
    // Those the decoder pulled for its own needs come first.
    IME_TRY(kept.keep(decoder.take_partials(), token));
    if (!kept.edited_.empty()) {
      // Pulls on until every clean arc of an edited word has been reached, so these words are
      // judged before the first call of `next`.
      const std::vector<std::string> words(kept.edited_.begin(), kept.edited_.end());
      IME_TRY(kept.pull_until_pulled(decoder.unpulled_with_text(words, true), token));
    }
    return kept;
  }
  IME_TRY(decoder.pull_all_partials(token));
  std::vector<Partial> partials = decoder.take_partials();
  if (selection.admission == zh_realtime::kAdmitUnswapped) std::erase_if(partials, swapped);
  std::vector<std::string_view> words;
  for (const Partial& partial : partials) words.push_back(partial.candidate.w);
  IME_TRY_ASSIGN(found, collect_membership(decoder, selection, words, token));
  // The merge must come first, since choose_partials reads the membership of these words.
  membership.merge(found);
  IME_TRY_ASSIGN(choice, choose_partials(std::move(partials), membership, lead, token));
  kept.ready_ = std::move(choice.kept);
  kept.kept_words_ = std::move(choice.kept_words);
  return kept;
}

// The index counts from the first word not yet taken: with `taken_` at 2, index 1 removes
// `ready_[3]`. The words behind it move up and keep their order.
Partial KeptPartials::take_ready(std::size_t index) {
  const auto at = ready_.begin() + static_cast<std::ptrdiff_t>(taken_ + index);
  Partial partial = std::move(*at);
  ready_.erase(at);
  return partial;
}

Result<bool> KeptPartials::pull_batch(const ImeQueryToken* token) {
  for (std::size_t i = 0; i < kBatch; ++i) {
    IME_TRY_ASSIGN(pulled, decoder_->pull_partial(token));
    if (!pulled) break;
  }
  std::vector<Partial> pulled = decoder_->take_partials();
  if (pulled.empty()) return false;
  IME_TRY(keep(std::move(pulled), token));
  return true;
}

Status KeptPartials::keep(std::vector<Partial> pulled, const ImeQueryToken* token) {
  // The views point into `pulled`, so its words may be moved out only after the membership is
  // collected.
  std::vector<std::string_view> words;
  for (const Partial& partial : pulled) words.push_back(partial.candidate.w);
  IME_TRY_ASSIGN(found, collect_membership(*decoder_, *selection_, words, token));
  membership_->merge(found);
  for (Partial& partial : pulled) {
    if (selection_->admission == zh_realtime::kAdmitUnswapped && swapped(partial)) continue;
    const std::string& word = partial.candidate.w;
    // An admitted word is normally dropped; a clean partial of an edited word is kept once. The
    // insert stands last so that only a partial passing the other tests uses up that one place.
    const bool shown = !membership_->at(word).admitted ||
                       (clean(partial.flags) && edited_.contains(word) && kept_words_.insert(word).second);
    if (shown) ready_.push_back(std::move(partial));
  }
  return {};
}

Status KeptPartials::pull_until_pulled(std::span<const FirstMember> wanted, const ImeQueryToken* token) {
  const auto all_pulled = [&] {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](FirstMember member) { return decoder_->pulled(member); });
  };
  while (!all_pulled()) {
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(more, pull_batch(token));
    if (!more) break;
  }
  return {};
}

bool KeptPartials::may_come(const std::function<bool(std::uint8_t kinds)>& wanted) const {
  // Words already in `ready_` count without being tested against `wanted`.
  return taken_ < ready_.size() || decoder_->partial_may_come(wanted);
}

Result<std::optional<Partial>> KeptPartials::next(const ImeQueryToken* token) {
  // A batch can be filtered down to nothing, so pulling goes on until a word is kept or the
  // decoder has none left.
  while (taken_ == ready_.size()) {
    IME_TRY_ASSIGN(more, pull_batch(token));
    if (!more) return std::optional<Partial>();
  }
  return std::optional<Partial>(std::move(ready_[taken_++]));
}

}  // namespace ime::realtime_product
