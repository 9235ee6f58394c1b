/*
 * Writes the build counters and the recent source's statistics as one JSON object; the latter go
 * in through add_raw because they are already JSON text.
 */
#include "certified/proof_source_bounds/source_bounds.h"

#include "certified/proof_numeric/counter_json.h"

namespace ime::proof_source_bounds {

std::string SourceBounds::json() const {
  return proof_numeric::CounterJson()
      .add_nanoseconds("source_prepare_ns", prepare_ns)
      .add("source_unigrams", recent.prior().size())
      .add("source_bi_rows", bi_rows)
      .add("source_tri_rows", tri_rows)
      .add("source_coefficients", coefficients)
      .add_raw("recent", recent.json())
      .finish();
}

}  // namespace ime::proof_source_bounds
