/*
 * Fetches one record by index from the owned vector or, when a map is set, by decoding
 * little-endian bytes of the cache section; an index outside the range goes to fatal before either
 * read.
 */
#include "engine/engine/record_view.h"

#include "base/fatal.h"
#include "base/little_endian.h"

namespace ime::engine {

template <class T>
T RecordView<T>::at(std::size_t i) const {
  if (i >= size()) fatal("record index out of range");
  if (!map_) return values_[i];
  return load_le<T>(bytes_.data() + i * sizeof(T));
}

template class RecordView<std::uint64_t>;
template class RecordView<std::uint32_t>;
template class RecordView<aux_cache::Pair>;

}  // namespace ime::engine
