#include "base/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "base/unique_fd.h"

namespace ime {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// A run of pages, from its first byte's offset in the mapping.
struct PageRun {
  std::size_t offset;
  std::size_t length;
};

// Every mapping of the process's files by its start, so that all of them can
// be told about at once; a mapping leaves it only as it is unmapped. Each
// with the pages it gave back last, to bring back.
struct LiveMappings {
  struct Mapping {
    std::size_t size;
    std::vector<PageRun> released;
  };
  std::mutex lock;
  std::map<const std::uint8_t*, Mapping> mappings;
};

LiveMappings& live_mappings() {
  // Never destroyed: a file may still be unmapped as the process exits.
  static auto* live = new LiveMappings;
  return *live;
}

void unmap(const std::uint8_t* data, std::size_t size) {
  LiveMappings& live = live_mappings();
  const std::lock_guard guard(live.lock);
  live.mappings.erase(data);
  ::munmap(const_cast<std::uint8_t*>(data), size);
}

// The runs of pages of [data, data + size) that the process maps now, from
// its page map (bit 63 of each page's entry: present).
std::vector<PageRun> resident_runs(int page_map, const std::uint8_t* data, std::size_t size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t pages = (size + page - 1) / page;
  std::vector<std::uint64_t> entries(pages);
  const auto at = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(data) / page * sizeof(std::uint64_t));
  const auto bytes = static_cast<ssize_t>(pages * sizeof(std::uint64_t));
  std::vector<PageRun> runs;
  if (::pread(page_map, entries.data(), static_cast<std::size_t>(bytes), at) != bytes) return runs;
  for (std::size_t first = 0; first < pages;) {
    if ((entries[first] >> 63) == 0) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last < pages && (entries[last] >> 63) != 0) ++last;
    runs.push_back({first * page, std::min(last * page, size) - first * page});
    first = last;
  }
  return runs;
}

}  // namespace

Result<MappedFile, std::error_code> MappedFile::open(const std::filesystem::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return last_error();
  return map(fd.get());
}

Result<MappedFile, std::error_code> MappedFile::map(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return last_error();
  if (S_ISDIR(info.st_mode)) return std::error_code(EISDIR, std::generic_category());
  if (!S_ISREG(info.st_mode)) return std::error_code(ENODEV, std::generic_category());
  if (info.st_size < 0 ||
      static_cast<std::uintmax_t>(info.st_size) > std::numeric_limits<std::size_t>::max() / 2) {
    return std::error_code(EFBIG, std::generic_category());
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) return MappedFile(nullptr, 0);
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return last_error();
  {
    LiveMappings& live = live_mappings();
    const std::lock_guard guard(live.lock);
    live.mappings.emplace(static_cast<const std::uint8_t*>(data), LiveMappings::Mapping{size, {}});
  }
  return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

void MappedFile::drop_resident_pages() const {
  // Read-only pages of a file mapping: dropping them loses nothing.
  if (data_ != nullptr) ::madvise(const_cast<std::uint8_t*>(data_), size_, MADV_DONTNEED);
}

std::size_t MappedFile::drop_all_resident_pages() {
  const UniqueFd page_map(::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC));
  LiveMappings& live = live_mappings();
  const std::lock_guard guard(live.lock);
  std::size_t bytes = 0;
  for (auto& [data, mapping] : live.mappings) {
    std::vector<PageRun> resident = page_map.get() >= 0 ? resident_runs(page_map.get(), data, mapping.size)
                                                        : std::vector<PageRun>{};
    if (::madvise(const_cast<std::uint8_t*>(data), mapping.size, MADV_DONTNEED) != 0) continue;
    for (const PageRun& run : resident) bytes += run.length;
    // Pages given back before and not read since stay to be brought back.
    mapping.released.insert(mapping.released.end(), resident.begin(), resident.end());
  }
  return bytes;
}

std::size_t MappedFile::restore_all_released_pages() {
  std::vector<std::pair<const std::uint8_t*, std::size_t>> ranges;
  {
    LiveMappings& live = live_mappings();
    const std::lock_guard guard(live.lock);
    for (auto& [data, mapping] : live.mappings) {
      for (const PageRun& run : std::exchange(mapping.released, {})) ranges.emplace_back(data + run.offset, run.length);
    }
  }
  // Without the lock: mapping a range that was unmapped meanwhile only reads
  // whatever took its place, or fails, so no open or close waits for this.
  std::size_t bytes = 0;
  for (const auto& [start, length] : ranges) {
    // A kernel without the call maps them on their first read instead.
    if (::madvise(const_cast<std::uint8_t*>(start), length, MADV_POPULATE_READ) == 0) bytes += length;
  }
  return bytes;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) unmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) unmap(data_, size_);
}

}  // namespace ime
