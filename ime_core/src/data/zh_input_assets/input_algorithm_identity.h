#pragma once

#include "base/sha256.h"

namespace ime::zh_input_assets {

// The identity of this build's composition algorithm, written into every
// asset file and required of every file read: a file made for another way of
// composing is refused rather than scored wrongly.
Sha256Digest input_algorithm_identity();

}  // namespace ime::zh_input_assets
