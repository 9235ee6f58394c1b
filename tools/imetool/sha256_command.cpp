// imetool sha256 FILE...: prints "<hex digest>  <file>" lines like sha256sum.

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "base/sha256.h"
#include "command.h"

namespace imetool {
namespace {

// Hashes each named file in pieces of 65536 bytes and prints one digest line for each file read to
// its end. A file that cannot be opened or read is reported and skipped, and the status fail gave
// for it is returned once the other files are done.
int run_sha256(const std::vector<std::string>& files) {
  if (files.empty()) return fail("sha256: no file given");
  int status = 0;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      status = fail("sha256: " + path + ": " + std::strerror(errno));
      continue;
    }
    ime::Sha256 state;
    std::array<char, 1 << 16> buffer;
    // The last read comes up short and sets the stream's fail state, so gcount keeps its bytes
    // from being lost: 70000 bytes arrive as 65536, then 4464, and the next read gives 0 and ends
    // the loop.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
      state.update({reinterpret_cast<const std::uint8_t*>(buffer.data()),
                    static_cast<std::size_t>(in.gcount())});
    }
    if (in.bad()) {
      status = fail("sha256: " + path + ": read error");
      continue;
    }
    std::cout << ime::to_hex(state.finalize()) << "  " << path << '\n';
  }
  return status;
}

const Registration kRegistration{{"sha256", "sha256 FILE...   SHA-256 of each file, like sha256sum", run_sha256}};

}  // namespace
}  // namespace imetool
