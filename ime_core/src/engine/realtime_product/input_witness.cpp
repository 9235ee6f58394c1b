/*
 * Collects the input pieces behind an explanation, so that a caller can see which syllables its
 * arcs used. A whole-input word gives one entry, found through `firsts_` and then its arc; a
 * sentence gives one for each arc of its path, in path order.
 */
#include <variant>

#include "certified/proof_search/check.h"
#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {

Result<std::vector<zh_lattice::SharedPieces>> Decoder::input_witness(const Explanation& anchor,
                                                                     const ImeQueryToken* token) const {
  std::vector<zh_lattice::SharedPieces> pieces;
  if (const auto* whole = std::get_if<WholeOrigin>(&anchor.origin)) {
    // Each index is tested before it is used, so an explanation that does not match the decoder's
    // present state fails with a message.
    if (whole->first_index >= firsts_.size()) return fail("whole lead has no prepared first word");
    const std::size_t arc = firsts_[whole->first_index].arc;
    if (arc >= first_arcs_.size()) return fail("whole lead has no native first arc");
    if (arc >= first_arc_syllables_.size()) return fail("whole lead has no native input witness");
    pieces.push_back(first_arc_syllables_[arc]);
    return pieces;
  }
  const std::size_t arc_count = graph().arcs().size();
  for (const std::size_t arc : std::get<SentenceOrigin>(anchor.origin).path) {
    IME_TRY(proof_search::check(token));
    if (arc >= arc_count || arc >= arc_syllables_.size())
      return fail("sentence lead has no native input witness");
    pieces.push_back(arc_syllables_[arc]);
  }
  return pieces;
}

}  // namespace ime::realtime_product
