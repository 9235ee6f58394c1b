/*
 * Turns the decoder's ordered first words into rows, in one pass to find the best score and a
 * second to filter, convert and score each word.
 */
#include "engine/realtime_product/character_rows.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "certified/proof_search/check.h"
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "text/utf8.h"

namespace ime::realtime_product {

Result<std::vector<Publication>> character_rows(Decoder& decoder, const ImeQueryToken* token) {
  IME_TRY_ASSIGN(firsts, decoder.ordered_firsts(token));
  // The best score is taken over all first words, including those filtered out below, so the top
  // row shown may score less than 1. NaN scores are passed over.
  double best = -std::numeric_limits<double>::infinity();
  for (const First& first : firsts) {
    if (!std::isnan(first.score) && first.score > best) best = first.score;
  }
  std::vector<Publication> rows;
  for (const First& first : firsts) {
    IME_TRY(proof_search::check(token));
    const zh_realtime::WordArc& arc = decoder.first_arcs()[first.arc];
    // These tests read the arc's own text, before any conversion for display.
    if (utf8::count(arc.text) != 1 || (arc.flags & zh_realtime::kSwappedFlag) != 0 ||
        decoder.engine().zh_candidate_rejected(arc.text))
      continue;
    IME_TRY_ASSIGN(
        display, zh_lattice::proof_display::DisplayTransducer::whole(decoder.traditional(), arc.text, token));
    // The best word gets exp(0) = 1, and one scoring 2 lower gets exp(-2), about 0.135.
    zh_lattice::ZhCand candidate{std::move(display), *arc.reading, std::nullopt, std::exp(first.score - best),
                                 static_cast<std::uint64_t>(arc.raw_end)};
    const auto origin = arc.end == decoder.terminal() ? choice_receipt::ChoiceOrigin::kWhole
                                                      : choice_receipt::ChoiceOrigin::kPartial;
    // The path is built from the candidate, so this must come before the candidate is moved into
    // the row. The unscaled score serves as the rank.
    choice_receipt::NativeChoicePath path =
        decoder.first_choice_path(candidate, first, origin, true, first.score);
    rows.push_back({NativePath{std::move(path)}, std::move(candidate), ZhCandidateSource::kNative});
  }
  return rows;
}

}  // namespace ime::realtime_product
