#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/scoped_worker.h"

namespace ime::ordered_chunks {

// Worker count for a machine reporting `available` processors (0 = unknown).
unsigned workers_for(unsigned available);

// The machine's available parallelism, capped at 4; 1 when unknown.
unsigned workers();

// Raised in the calling thread when a worker failed fatally after an earlier
// chunk's error had already ended the collection.
class WorkerFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits `items` into at most `parts` consecutive chunks of ceil(n / parts)
// items, runs `chunk_fn` on every chunk in parallel (the first on the calling
// thread) and returns the chunk results in chunk order, or the first error in
// chunk order. `chunk_fn` takes a std::span<const T> and returns a
// Result<R, E>; it runs on several threads at once and may only read.
template <class T, class ChunkFn>
auto map(std::span<const T> items, std::size_t parts, ChunkFn&& chunk_fn) {
  using ChunkResult = std::invoke_result_t<ChunkFn&, std::span<const T>>;
  using Value = std::remove_cvref_t<decltype(std::declval<ChunkResult&>().value())>;
  using Err = std::remove_cvref_t<decltype(std::declval<ChunkResult&>().error())>;
  using Out = Result<std::vector<Value>, Err>;

  if (items.empty()) return Out(std::vector<Value>{});
  if (parts == 0) parts = 1;
  const std::size_t chunk_size = (items.size() + parts - 1) / parts;
  std::vector<std::span<const T>> chunks;
  for (std::size_t start = 0; start < items.size(); start += chunk_size) {
    chunks.push_back(items.subspan(start, std::min(chunk_size, items.size() - start)));
  }

  // Chunks whose worker could not be started stay null and run here later.
  std::vector<std::unique_ptr<ScopedWorker<ChunkResult>>> pool(chunks.size());
  for (std::size_t i = 1; i < chunks.size(); ++i) {
    try {
      pool[i] = std::make_unique<ScopedWorker<ChunkResult>>(
          [&chunk_fn, chunk = chunks[i]] { return chunk_fn(chunk); });
    } catch (const std::system_error&) {
      pool[i].reset();
    }
  }

  std::vector<Value> results;
  results.reserve(chunks.size());
  std::optional<Err> first_error;
  std::size_t next = 1;
  auto take = [&](ChunkResult r) {
    if (r.ok()) {
      results.push_back(std::move(r.value()));
    } else {
      first_error.emplace(r.take_error());
    }
  };
  // If the first chunk throws, the workers are joined by their destructors
  // before the failure leaves this scope.
  take(chunk_fn(chunks[0]));
  for (; next < chunks.size() && !first_error; ++next) {
    take(pool[next] ? pool[next]->join() : chunk_fn(chunks[next]));
  }
  if (first_error) {
    bool worker_failed = false;
    for (std::size_t i = next; i < chunks.size(); ++i) {
      if (pool[i] && pool[i]->join_failed()) worker_failed = true;
    }
    if (worker_failed) throw WorkerFailure("a scoped worker failed after an earlier chunk's error");
    return Out(std::move(*first_error));
  }
  return Out(std::move(results));
}

// Convenience overload for containers.
template <class Container, class ChunkFn>
auto map(const Container& items, std::size_t parts, ChunkFn&& chunk_fn) {
  using T = std::remove_cvref_t<decltype(*std::data(items))>;
  return map(std::span<const T>(std::data(items), std::size(items)), parts,
             std::forward<ChunkFn>(chunk_fn));
}

}  // namespace ime::ordered_chunks
