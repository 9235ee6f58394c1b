/*
 * Joins the texts the C interface makes of a page into one JSON object; the overload for a request
 * analyses it first and passes the page to the other.
 */
#include "zh_page_json.h"

#include "capi/result_json.h"
#include "chinese/zh_composition/composition_json.h"

namespace tolv::tools {

ime::Result<std::string> zh_page_json(const ime::realtime_product::ZhAnalysisPage& page) {
  auto candidates = ime::capi::zh_analysis_candidates_json_controlled(page.candidates, page.sources,
                                                                      page.paths.size(), nullptr);
  // A failure to write the candidates is returned as the error, before anything is joined.
  if (!candidates) return candidates.take_error();
  // The parts are JSON already, so they go in without quoting or escaping.
  return "{\"candidates\":" + *candidates +
         ",\"syllables\":" + *ime::capi::zh_syllables_json_controlled(page.syllables, nullptr) +
         ",\"composition\":" + *ime::zh_composition::zh_composition_json_controlled(page.composition, nullptr) +
         ",\"has_more\":" + (page.has_more ? "true" : "false") + "}";
}

ime::Result<std::string> zh_page_json(const ime::engine::Engine& engine,
                                      const ime::realtime_product::ZhAnalysisRequest& request) {
  auto page = engine.zh_analyze_realtime_controlled(request, nullptr);
  // An analysis error is passed on unchanged, so the caller gets either a whole object or an
  // error.
  if (!page) return page.take_error();
  return zh_page_json(*page);
}

}  // namespace tolv::tools
