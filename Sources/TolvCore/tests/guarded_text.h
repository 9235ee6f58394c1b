#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tolv::core::testing {

// A text of `size` bytes of which only the first `readable` (`fill` repeated)
// can be read: the rest lies on pages that cannot be, so code that reads past
// the head ends the test process. For checking that work on a huge text is
// bounded by what it needs.
class GuardedText {
 public:
  GuardedText(std::string_view fill, std::size_t readable, std::size_t size) : size_(size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t head = (readable + page - 1) / page * page;
    mapped_ = head + (size - readable + page - 1) / page * page + page;
    void* memory = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = static_cast<char*>(memory);
    // The head ends where the guard begins.
    data_ = base_ + head - readable;
    for (std::size_t at = 0; at < readable; at += fill.size())
      std::memcpy(data_ + at, fill.data(), std::min(fill.size(), readable - at));
    ::mprotect(base_ + head, mapped_ - head, PROT_NONE);
  }
  ~GuardedText() { ::munmap(base_, mapped_); }
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;

  std::string_view text() const { return {data_, size_}; }

 private:
  std::size_t size_;
  std::size_t mapped_ = 0;
  char* base_ = nullptr;
  char* data_ = nullptr;
};

}  // namespace tolv::core::testing
