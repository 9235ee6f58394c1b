#pragma once

#include <string_view>

namespace ime {

// Stops the process after writing the message to standard error. Reserved for
// broken invariants and workers of a fixed fan-out that failed fatally.
[[noreturn]] void fatal(std::string_view message);

}  // namespace ime
