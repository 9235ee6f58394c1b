/*
 * Draws random bytes from getrandom until the buffer is full, then writes them as hexadecimal
 * text.
 */
#include "base/random_hex.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/sha256.h"

namespace ime {

Result<std::string> random_hex(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // A call may deliver fewer bytes than asked, so each continues at the first unfilled one.
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(std::strerror(errno));
    filled += static_cast<std::size_t>(got);
  }
  return to_hex(bytes);
}

}  // namespace ime
