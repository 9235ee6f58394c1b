// The program's own operator new and delete, which count the bytes
// allocated. Apart from its callers: inlined into a new-expression's
// clean-up, GCC would take the free below for one of the pointer operator new
// returned.

#include "engine/inline_mix/counted_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> counted_bytes{0};

}  // namespace

void* operator new(std::size_t size) {
  counted_bytes += size;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace ime::testing {

std::size_t allocated_bytes() { return counted_bytes; }

}  // namespace ime::testing
