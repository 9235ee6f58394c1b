/*
 * Turns a full reading into a page row with its native path already built, passing on any path
 * error.
 */
#include <utility>

#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {

Result<Publication> Decoder::publication(const Explanation& explanation) const {
  IME_TRY_ASSIGN(path, choice_path(explanation, false));
  return Publication{NativePath{std::move(path)}, explanation.candidate, ZhCandidateSource::kNative};
}

}  // namespace ime::realtime_product
