// Counts the calls that allocate and copy by taking the place of glibc's
// malloc, calloc, realloc, free, memcpy and memmove in the benchmark: the
// executable's definitions win over the C library's for every caller but
// the C library itself. The allocator is glibc's own (its __libc_ entry
// points); the copies are glibc's routines, found once through the dynamic
// linker. This file includes no header that declares the functions it
// defines.

#include "work_counters.h"

#include <dlfcn.h>

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> allocated_bytes{0};
std::atomic<std::uint64_t> copies{0};
std::atomic<std::uint64_t> copied_bytes{0};

void count_allocation(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  allocated_bytes.fetch_add(size, std::memory_order_relaxed);
}

void count_copy(std::size_t size) {
  copies.fetch_add(1, std::memory_order_relaxed);
  copied_bytes.fetch_add(size, std::memory_order_relaxed);
}

using Copy = void* (*)(void*, const void*, std::size_t);

// The byte copies of the processor's string instructions, for the calls the
// dynamic linker makes while it looks the routines up.
void* forward_copy(void* to, const void* from, std::size_t size) {
  void* d = to;
  const void* s = from;
  asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(size) : : "memory");
  return to;
}

void* overlapping_copy(void* to, const void* from, std::size_t size) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d <= s || d >= s + size) return forward_copy(to, from, size);
  unsigned char* d_last = d + size - 1;
  const unsigned char* s_last = s + size - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d_last), "+S"(s_last), "+c"(size) : : "memory");
  return to;
}

// glibc's routine of that name, or the fallback while it is being found.
Copy routine(const char* name, std::atomic<Copy>& found, Copy fallback) {
  static thread_local bool finding = false;
  Copy known = found.load(std::memory_order_acquire);
  if (known != nullptr) return known;
  if (finding) return fallback;
  finding = true;
  known = reinterpret_cast<Copy>(::dlsym(RTLD_NEXT, name));
  finding = false;
  if (known == nullptr) return fallback;
  found.store(known, std::memory_order_release);
  return known;
}

std::atomic<Copy> glibc_memcpy{nullptr};
std::atomic<Copy> glibc_memmove{nullptr};

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  count_allocation(size);
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  count_allocation(count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  count_allocation(size);
  return __libc_realloc(block, size);
}

void free(void* block) noexcept { __libc_free(block); }

void* memcpy(void* __restrict to, const void* __restrict from, std::size_t size) noexcept {
  count_copy(size);
  return routine("memcpy", glibc_memcpy, forward_copy)(to, from, size);
}

void* memmove(void* to, const void* from, std::size_t size) noexcept {
  count_copy(size);
  return routine("memmove", glibc_memmove, overlapping_copy)(to, from, size);
}

}  // extern "C"

namespace tolv::bench {

WorkCounts work_counts() {
  return {allocations.load(std::memory_order_relaxed), allocated_bytes.load(std::memory_order_relaxed),
          copies.load(std::memory_order_relaxed), copied_bytes.load(std::memory_order_relaxed)};
}

}  // namespace tolv::bench
