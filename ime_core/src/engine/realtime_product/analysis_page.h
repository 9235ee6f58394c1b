#pragma once

#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_receipt/choice_query.h"

namespace ime::realtime_product {

// A realtime Chinese analysis is asked for with the query that choice
// receipts bind to (keys, context, syllable row size, rows wanted, layout,
// fuzzy pairs, traditional output, characters only), and answers with the
// page that choice tracing captures: the composition, the candidates with
// their sources and native paths in three lists of one length, the syllable
// row, and whether more rows exist than were asked for.
using ZhAnalysisRequest = choice_receipt::ChoiceQuery;
using ZhAnalysisPage = choice_event::PageAnalysis;
using ZhCandidateSource = zh_lattice::ZhRowSource;

}  // namespace ime::realtime_product
