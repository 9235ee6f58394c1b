#pragma once

#include "certified/proof_search/check.h"

namespace ime::zh_prediction {

// The prediction's cancellation point: "cancelled" once the query token is
// set. The same test as the certified search's.
using proof_search::check;
using proof_search::kCancelled;

}  // namespace ime::zh_prediction
