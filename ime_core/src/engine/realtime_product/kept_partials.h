#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/explanation.h"
#include "engine/realtime_product/page_choice.h"
#include "engine/realtime_product/product_selection.h"

namespace ime::realtime_product {

// The partial words a page keeps, in their order, pulled from the decoder
// only as far as the page asks for them: those whose word has no admitted
// full reading, and for each of the `edited` words (admitted, every admitted
// reading edited, not the lead's) its best clean partial, which is its first
// in order; swapped ones are left out where the selection admits only
// unswapped words. With `pull_all` every partial word is pulled and chosen at
// once.
class KeptPartials {
 public:
  // `membership` gains the words of the partials pulled. Every clean partial
  // of an edited word is pulled at once, so `kept_words` is complete.
  static Result<KeptPartials> create(Decoder& decoder, const ProductSelection& selection,
                                     MembershipMap& membership, const Explanation* lead, WordSet edited,
                                     bool pull_all, const ImeQueryToken* token);

  // Admitted words shown as their best partial.
  const WordSet& kept_words() const { return kept_words_; }
  // The kept partials pulled and not taken yet, in order.
  std::span<const Partial> ready() const { return std::span<const Partial>(ready_).subspan(taken_); }
  Partial take_ready(std::size_t index);
  // Pulls until every one of `wanted` is pulled.
  Status pull_until_pulled(std::span<const FirstMember> wanted, const ImeQueryToken* token);
  // Whether a kept partial is ready, or a partial word the decoder has not
  // pulled yet has kFirst* bits `wanted` accepts.
  bool may_come(const std::function<bool(std::uint8_t kinds)>& wanted) const;
  // The next kept partial in order, or none when every one was taken.
  Result<std::optional<Partial>> next(const ImeQueryToken* token);

 private:
  KeptPartials(Decoder& decoder, const ProductSelection& selection, MembershipMap& membership)
      : decoder_(&decoder), selection_(&selection), membership_(&membership) {}

  // Pulls up to a batch more partial words and keeps those the page shows;
  // false when the decoder has none left.
  Result<bool> pull_batch(const ImeQueryToken* token);
  // Keeps, in order, the pulled partials the page shows.
  Status keep(std::vector<Partial> pulled, const ImeQueryToken* token);

  Decoder* decoder_;
  const ProductSelection* selection_;
  MembershipMap* membership_;
  std::vector<Partial> ready_;
  std::size_t taken_ = 0;  // the start of `ready_` already handed out
  WordSet edited_;
  WordSet kept_words_;
};

}  // namespace ime::realtime_product
