// The swap gate: whether a page is led by the literal reading of the keys or
// by one where two swapped letters were put back in order.

#include <string>
#include <vector>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "chinese/pinyin/keys.h"
#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {
namespace {

using zh_realtime::CompleteFilter;

// A swapped reading must come this close to the literal to be considered
// at all, and beat it by a margin to lead: less when the swap crosses a
// syllable boundary, none when the literal itself is an inexact reading.
// A corrected typo needs the same margin over a reading of the keys as typed
// that abbreviates a syllable.
constexpr double kSwapFloor = 1.0;
constexpr double kSwapMargin = 3.0;
constexpr double kCrossSwapMargin = 1.5;

CompleteFilter admitting(std::uint8_t admission) {
  CompleteFilter filter;
  filter.admission = admission;
  return filter;
}

// The key form of the reading is exactly the one key.
bool typed_as(const Explanation& explanation, std::string_view key, std::uint32_t layout) {
  if (!explanation.candidate.p) return false;
  std::string spelling = *explanation.candidate.p;
  std::erase(spelling, '\'');
  return pinyin::keys_of(spelling, layout) == key;
}

}  // namespace

ProductSelection gate_readings(std::optional<Explanation> literal, std::optional<Explanation> swapped) {
  ProductSelection selection;
  if (!swapped) {
    selection.selected = std::move(literal);
    selection.admission = zh_realtime::kAdmitUnswapped;
  } else if (!literal) {
    selection.selected = std::move(swapped);
    selection.admission = zh_realtime::kAdmitAny;
  } else {
    const double margin = (literal->flags & zh_realtime::kInexactFlag) != 0     ? 0.0
                          : (swapped->flags & zh_realtime::kCrossLeftFlag) != 0 ? kCrossSwapMargin
                                                                                : kSwapMargin;
    if (swapped->rank_score >= literal->rank_score + margin) {
      selection.selected = Explanation::before(*swapped, *literal) ? std::move(swapped) : std::move(literal);
      selection.admission = zh_realtime::kAdmitAny;
    } else {
      selection.selected = std::move(literal);
      selection.alternate = std::move(swapped);
      selection.admission = zh_realtime::kAdmitUnswapped;
    }
  }
  return selection;
}

std::optional<Explanation> literal_reading(std::optional<Explanation> best,
                                           std::optional<Explanation> as_typed) {
  if (!best || !as_typed || (best->flags & zh_realtime::kCorrectedFlag) == 0) return best;
  if ((as_typed->flags & zh_realtime::kInexactFlag) == 0) return as_typed;
  return best->rank_score >= as_typed->rank_score + kSwapMargin ? best : as_typed;
}

Result<ProductSelection> Decoder::product_selection(const pinyin::SylDag& graph, const ImeQueryToken* token) {
  IME_TRY_ASSIGN(unswapped, best(admitting(zh_realtime::kAdmitUnswapped), token));
  std::optional<Explanation> as_typed;
  if (unswapped && (unswapped->flags & zh_realtime::kCorrectedFlag) != 0) {
    CompleteFilter unedited = admitting(zh_realtime::kAdmitUnswapped);
    unedited.exclude_edited = true;
    IME_TRY_ASSIGN(found, best(unedited, token));
    as_typed = std::move(found);
  }
  std::optional<Explanation> literal = literal_reading(std::move(unswapped), std::move(as_typed));
  CompleteFilter swapped_filter = admitting(zh_realtime::kAdmitSwapped);
  if (literal) {
    IME_TRY_ASSIGN(floor, proof_numeric::finite(literal->rank_score - kSwapFloor));
    swapped_filter.floor = CompleteFilter::Floor{floor, CompleteFilter::WordSet{}};
  }
  IME_TRY_ASSIGN(swapped, best(swapped_filter, token));

  ProductSelection selection = gate_readings(std::move(literal), std::move(swapped));

  // One typed key leads with the reading typed as that very key, even when
  // an abbreviation of it scores higher.
  std::optional<Explanation> single_key;
  if (graph.keys.size() == 1) {
    if (selection.selected && typed_as(*selection.selected, graph.keys, layout_)) {
      single_key = selection.selected;
    } else if (selection.alternate && typed_as(*selection.alternate, graph.keys, layout_)) {
      single_key = selection.alternate;
    } else {
      CompleteFilter filter = admitting(selection.admission);
      filter.keys = graph.keys;
      IME_TRY_ASSIGN(found, best(filter, token));
      single_key = std::move(found);
    }
  }

  std::vector<std::string> words;
  for (const std::optional<Explanation>* anchor : {&single_key, &selection.selected, &selection.alternate}) {
    if (*anchor && selection.anchor_words.insert((*anchor)->candidate.w).second)
      words.push_back((*anchor)->candidate.w);
  }
  for (const std::string& word : words) {
    IME_TRY(proof_search::check(token));
    if (selection.selected && word == selection.selected->candidate.w) {
      const bool alternate_first = selection.alternate && selection.alternate->candidate.w == word &&
                                   Explanation::before(*selection.alternate, *selection.selected);
      selection.anchors.push_back(alternate_first ? *selection.alternate : *selection.selected);
      continue;
    }
    CompleteFilter filter = admitting(selection.admission);
    filter.word = word;
    IME_TRY_ASSIGN(found, best(filter, token));
    if (selection.alternate && selection.alternate->candidate.w == word &&
        (!found || Explanation::before(*selection.alternate, *found)))
      found = selection.alternate;
    if (!found) return fail("ordered full anchor has no admitted explanation");
    selection.anchors.push_back(std::move(*found));
  }
  return selection;
}

}  // namespace ime::realtime_product
