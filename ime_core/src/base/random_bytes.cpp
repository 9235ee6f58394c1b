/*
 * Fills buffers from getrandom, repeating the call until every byte is there, and builds
 * hexadecimal text on top.
 */
#include "base/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/sha256.h"

namespace ime {

Status fill_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    // A signal interrupted the call before it delivered anything, so the same request is made
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(std::strerror(errno));
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

Result<std::string> random_hex(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  IME_TRY(fill_random(bytes));
  return to_hex(bytes);
}

}  // namespace ime
