// The receipts of the decoder's rows: what choice tracing keeps of a row
// to recognise it later and to replay or score it again.

#include <utility>
#include <variant>
#include <vector>

#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {

using choice_receipt::ChoiceOrigin;
using choice_receipt::NativeChoicePath;

// Freezes the arcs behind an explanation, one for a whole word or one per path step for a
// sentence, and gathers the syllable trace of each. Arcs and traces are pushed in pairs, so entry
// i of one belongs to entry i of the other. An index out of range gives a failed result instead of
// a receipt.
Result<NativeChoicePath> Decoder::choice_path(const Explanation& explanation, bool characters_only) const {
  std::vector<proof_search::Arc> arcs;
  std::vector<NativeChoicePath::PieceTrace> traces;
  ChoiceOrigin origin = ChoiceOrigin::kSentence;
  if (const auto* whole = std::get_if<WholeOrigin>(&explanation.origin)) {
    if (whole->first_index >= firsts_.size()) return fail("published whole has no native first arc");
    const std::size_t arc = firsts_[whole->first_index].arc;
    arcs.push_back(first_arcs_[arc].freeze());
    traces.push_back(first_arc_syllables_[arc]);
    origin = ChoiceOrigin::kWhole;
  } else {
    const auto& graph_arcs = graph().arcs();
    // Each ordinal indexes both the graph's arcs and the syllable traces, so it is checked against
    // the two lengths separately before either is read.
    for (const std::size_t ordinal : std::get<SentenceOrigin>(explanation.origin).path) {
      if (ordinal >= graph_arcs.size()) return fail("published sentence has no native arc");
      if (ordinal >= arc_syllables_.size()) return fail("published sentence has no native input trace");
      arcs.push_back(graph().freeze(ordinal));
      traces.push_back(arc_syllables_[ordinal]);
    }
  }
  // A characters-only row is ranked without the terminal terms of a sentence.
  const double rank = characters_only ? explanation.raw_score : explanation.rank_score;
  return NativeChoicePath::create(explanation.candidate, origin, characters_only, std::move(arcs), traces,
                                  explanation.raw_score, rank, domain_.lm.lm().query().last_token());
}

// Builds the receipt of a single first word without an explanation. The raw score is the word's
// own, while the caller chooses the origin and the rank. Unlike choice_path, a bad arc index
// throws from at() here, as there is no result to carry a failure.
NativeChoicePath Decoder::first_choice_path(const zh_lattice::ZhCand& candidate, const First& first,
                                            ChoiceOrigin origin, bool characters_only,
                                            double rank_score) const {
  const NativeChoicePath::PieceTrace traces[] = {first_arc_syllables_.at(first.arc)};
  return NativeChoicePath::create(candidate, origin, characters_only, {first_arcs_.at(first.arc).freeze()},
                                  traces, first.score, rank_score, domain_.lm.lm().query().last_token());
}

}  // namespace ime::realtime_product
