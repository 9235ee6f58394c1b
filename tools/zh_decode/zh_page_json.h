#pragma once

#include <string>

#include "base/result.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/analysis_page.h"

namespace tolv::tools {

// A candidate page as one JSON object of the texts the C interface returns:
// {"candidates":..,"syllables":..,"composition":..,"has_more":true|false}.
ime::Result<std::string> zh_page_json(const ime::realtime_product::ZhAnalysisPage& page);
// The same of a request's page, analysed statelessly.
ime::Result<std::string> zh_page_json(const ime::engine::Engine& engine,
                                      const ime::realtime_product::ZhAnalysisRequest& request);

}  // namespace tolv::tools
