#include "Platform/Files/mapped_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::platform {
namespace {

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
};

// The read-only private file mappings of the process below one of `folders`
// that hold none but the file's pages, from its detailed map list; the
// folders are compared as the kernel spells the path. A mapping made read-only after a
// write (a library's relocated data) holds pages of its own, which dropping
// would lose: its anonymous pages keep it out.
std::vector<Mapping> readOnlyMappingsBelow(const std::vector<std::filesystem::path>& folders) {
  std::vector<std::string> prefixes;
  for (const auto& folder : folders) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, error);
    prefixes.push_back((error ? folder : canonical).string() + "/");
  }
  if (prefixes.empty()) return {};
  std::vector<Mapping> found;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::optional<Mapping> candidate;
  while (std::getline(smaps, line)) {
    unsigned long start = 0;
    unsigned long end = 0;
    char permissions[5] = {};
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %n", &start, &end, permissions, &pathAt) == 3) {
      candidate.reset();
      const std::string_view path =
          pathAt > 0 ? std::string_view(line).substr(static_cast<std::size_t>(pathAt)) : std::string_view();
      if (std::string_view(permissions) == "r--p" &&
          std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return path.starts_with(p); }))
        candidate = Mapping{start, end};
    } else if (candidate && line.starts_with("Anonymous:")) {
      if (std::strtoul(line.c_str() + 10, nullptr, 10) == 0) found.push_back(*candidate);
      candidate.reset();
    }
  }
  return found;
}

}  // namespace

std::size_t releaseMappedPages(const std::vector<std::filesystem::path>& folders) {
  std::size_t bytes = 0;
  for (const Mapping& mapping : readOnlyMappingsBelow(folders)) {
    // Nothing was ever written to these pages: dropping them loses nothing.
    if (::madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, MADV_DONTNEED) == 0)
      bytes += mapping.end - mapping.start;
  }
  return bytes;
}

}  // namespace tolv::platform
