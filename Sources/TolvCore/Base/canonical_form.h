#pragma once

#include <string>
#include <string_view>

namespace tolv::core {

// `text` in normalisation form C: two texts are canonically equivalent
// exactly when their canonical forms have the same bytes.
std::string canonicalForm(std::string_view text);

}  // namespace tolv::core
