// The last pass over a page's rows: overlay hits and the raw key row join
// the decoded rows in one collector, which stops at the first row it
// refuses.

#include <array>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "certified/proof_search/check.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/analysis_page.h"
#include "engine/realtime_product/extra_rows.h"
#include "engine/realtime_product/output.h"
#include "engine/realtime_product/publication.h"

namespace ime::engine {

using realtime_product::Output;
using realtime_product::Publication;

Result<std::vector<Publication>> Engine::realtime_finite_output(
    const pinyin::SylDag& full_graph, const realtime_product::ZhAnalysisRequest& request,
    std::vector<Publication> publications, std::size_t demand,
    const zh_lattice::proof_display::DisplayTransducer* traditional, const ImeQueryToken* token) const {
  std::set<std::string, std::less<>> decoded;
  for (const Publication& row : publications) decoded.insert(row.candidate.w);
  IME_TRY_ASSIGN(hits, realtime_product::overlay_hits(*this, full_graph, request, traditional, token));
  // By class: strong exact or initials hits, weaker ones, prefix hits.
  std::array<std::vector<Publication>, 3> overlays;
  for (realtime_product::OverlayRow& hit : hits) {
    IME_TRY(proof_search::check(token));
    if (decoded.contains(hit.candidate.w)) continue;
    overlays[static_cast<std::size_t>(hit.overlay_class)].push_back(
        {realtime_product::UnboundPath{}, std::move(hit.candidate),
         realtime_product::ZhCandidateSource::kOverlay});
  }

  Output output(demand, std::move(overlays[1]), realtime_product::raw_action(full_graph.keys, request));
  // Offering stops at the first refusal, with the rows placed so far.
  Status offered = [&]() -> Status {
    for (Publication& row : overlays[0]) {
      IME_TRY(proof_search::check(token));
      if (!output.add(std::move(row))) return {};
    }
    for (Publication& row : publications) {
      IME_TRY(proof_search::check(token));
      if (!output.base(std::move(row))) return {};
    }
    IME_TRY(proof_search::check(token));
    if (!output.finish_base()) return {};
    for (Publication& row : overlays[2]) {
      IME_TRY(proof_search::check(token));
      if (!output.add(std::move(row))) return {};
    }
    IME_TRY(proof_search::check(token));
    output.finish_raw();
    return {};
  }();
  if (!offered) return offered.take_error();
  return std::move(output).rows();
}

}  // namespace ime::engine
