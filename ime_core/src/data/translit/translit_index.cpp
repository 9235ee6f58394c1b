/*
 * Gives read access to sorted codes and their word ids through one flat layout, whether the arrays
 * were built in memory or lie in a cache mapping. Both factories fill the same view fields and put
 * the owner of the viewed memory into a shared keeper, so the accessors work the same for either
 * source. Copies of an index share that memory.
 */
#include "data/translit/translit_index.h"

#include <algorithm>
#include <thread>

#include "base/fatal.h"
#include "base/index_search.h"
#include "base/little_endian.h"
#include "data/aux_cache/translit_aux.h"

namespace ime::translit {
namespace {

struct OwnedArrays {
  std::string codes;
  std::vector<aux_cache::Pair> entries;
};

}  // namespace

unsigned available_parallelism() { return std::thread::hardware_concurrency(); }

unsigned load_threads(std::uint64_t n, std::uint64_t per_thread, unsigned parallelism) {
  // Halving n rather than doubling per_thread keeps this test free of overflow. With n 900000,
  // per_thread 400000 and parallelism 8, half is 450000, so the work is split; wanted rounds up to
  // 3, which is also the result.
  if (per_thread == 0 || n / 2 < per_thread) return 1;
  const std::uint64_t wanted = (n + per_thread - 1) / per_thread;
  const std::uint64_t threads = std::min<std::uint64_t>({parallelism == 0 ? 1 : parallelism, wanted, 4});
  return static_cast<unsigned>(std::max<std::uint64_t>(threads, 1));
}

TranslitIndex TranslitIndex::owned(std::string codes, std::vector<aux_cache::Pair> entries,
                                   std::optional<Index> prefix_index) {
  // The arrays reach their final heap place before any view is taken, since a short string keeps
  // its bytes inside the string object and moving it later would leave codes_ dangling.
  auto arrays = std::make_shared<OwnedArrays>(OwnedArrays{std::move(codes), std::move(entries)});
  TranslitIndex out;
  out.codes_ = arrays->codes;
  out.entries_ = reinterpret_cast<const std::uint8_t*>(arrays->entries.data());
  out.size_ = arrays->entries.size();
  out.owned_entries_ = arrays->entries;
  out.keeper_ = std::move(arrays);
  out.prefix_index_ = std::move(prefix_index);
  return out;
}

Result<TranslitIndex, aux_cache::Refusal> TranslitIndex::mapped(std::shared_ptr<const aux_cache::AuxMap> map,
                                                                const pinyin::SyllableTable* table) {
  auto prefix_index = Index::from_mapped(map, table);
  if (!prefix_index) return aux_cache::Refusal::kPrefixIndex;
  TranslitIndex out;
  out.codes_ = map->str_section(aux_cache::kCodes);
  out.entries_ = map->bytes(aux_cache::kCodeEntries).data();
  out.size_ = map->pair_len(aux_cache::kCodeEntries);
  // Copied, not moved, because the next line still needs the pointer.
  out.keeper_ = map;
  out.map_ = std::move(map);
  out.prefix_index_ = std::move(*prefix_index);
  out.mapped_ = true;
  return out;
}

void TranslitIndex::drop_resident_pages() const {
  if (map_) map_->drop_resident_pages();
}

// Does no range check; callers check i first.
std::uint32_t TranslitIndex::start_at(std::size_t i) const {
  return load_le<std::uint32_t>(entries_ + 8 * i);
}

std::string_view TranslitIndex::code_at(std::size_t i) const {
  if (i >= size_) fatal("transliteration entry out of range");
  const std::size_t start = start_at(i);
  const std::size_t end = i + 1 < size_ ? start_at(i + 1) : codes_.size();
  return codes_.substr(start, end - start);
}

std::uint32_t TranslitIndex::word_at(std::size_t i) const {
  if (i >= size_) fatal("transliteration entry out of range");
  return load_le<std::uint32_t>(entries_ + 8 * i + 4);
}

// Relies on the entries being sorted by code. If every code in range is below the text, the result
// is n cut to the size.
std::size_t TranslitIndex::lower_bound(std::string_view text, std::size_t n) const {
  return first_where_not(std::size_t{0}, std::min(n, size_),
                         [&](std::size_t i) { return code_at(i) < text; });
}

}  // namespace ime::translit
