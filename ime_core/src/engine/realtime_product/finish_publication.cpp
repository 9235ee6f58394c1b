/*
 * Settles the choice path of a published row and binds it to the request. A native path is moved
 * out, a partial one is rebuilt from its first arc, and another kind leaves the row without a
 * path.
 */
#include <utility>
#include <variant>

#include "certified/proof_search/check.h"
#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {

Result<FinishedRow> Decoder::finish_publication(Publication row, const ZhAnalysisRequest& request,
                                                const ImeQueryToken* token) const {
  IME_TRY(proof_search::check(token));
  std::optional<choice_receipt::NativeChoicePath> path;
  if (auto* native = std::get_if<NativePath>(&row.path)) {
    path = std::move(native->path);
  } else if (const auto* partial = std::get_if<PartialPath>(&row.path)) {
    if (partial->first_index >= firsts_.size()) return fail("published partial has no native first arc");
    // The partial's own score is both its path score and its terminal score.
    const First entry{firsts_[partial->first_index].arc, partial->score};
    // Reads the candidate, so it has to run before the return moves that out of the row.
    path = first_choice_path(row.candidate, entry, choice_receipt::ChoiceOrigin::kPartial, false,
                             partial->score);
  }
  if (path) IME_TRY(path->bind_query(request));
  return FinishedRow{std::move(row.candidate), row.source, std::move(path)};
}

}  // namespace ime::realtime_product
