#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "data/aux_cache/aux_map.h"
#include "data/aux_cache/records.h"

namespace ime::engine {

// U64View, U32View, PairView: a number array, owned or one cache section.
template <class T>
class RecordView {
 public:
  RecordView() = default;
  explicit RecordView(std::vector<T> values) : values_(std::move(values)) {}
  RecordView(std::shared_ptr<const aux_cache::AuxMap> map, std::size_t section)
      : map_(std::move(map)), bytes_(map_->bytes(section)) {}

  std::size_t size() const { return map_ ? bytes_.size() / sizeof(T) : values_.size(); }
  T at(std::size_t i) const;
  bool is_mapped() const { return map_ != nullptr; }
  std::span<const T> owned() const { return values_; }

 private:
  std::shared_ptr<const aux_cache::AuxMap> map_;
  // The mapped section, which lives as long as the map.
  std::span<const std::uint8_t> bytes_;
  std::vector<T> values_;
};

using U64View = RecordView<std::uint64_t>;
using U32View = RecordView<std::uint32_t>;
using PairView = RecordView<aux_cache::Pair>;

}  // namespace ime::engine
