/*
 * Prints one prefixed line to standard error, flushes it and raises SIGABRT.
 */
#include "base/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace ime {

void fatal(std::string_view message) {
  std::fprintf(stderr, "ime_core: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace ime
