/*
 * Holds positions and their values as two parallel little-endian arrays inside one keyed block.
 * of() lays out such a block and reads it back through from_block, so built and loaded tables pass
 * the same checks. The table stores views into the bytes, and the shared owner keeps those bytes
 * alive.
 */
#include "chinese/zh_lattice/rank_order.h"

#include <cmath>
#include <vector>

#include "base/keyed_block.h"

namespace ime::zh_lattice {
namespace {

constexpr std::string_view kOrderPart = "order";
constexpr std::string_view kValuePart = "value";

}  // namespace

RankOrder::RankOrder() : RankOrder(of({}, {})) {}

RankOrder RankOrder::of(std::span<const std::uint32_t> order, std::span<const double> value) {
  if (order.size() != value.size()) fatal("rank order with other counts of positions and values");
  std::vector<std::uint8_t> order_bytes;
  order_bytes.reserve(4 * order.size());
  for (const std::uint32_t position : order) append_le(order_bytes, position);
  std::vector<std::uint8_t> value_bytes;
  value_bytes.reserve(8 * value.size());
  for (const double v : value) append_le(value_bytes, v);
  KeyedBlock::Builder builder;
  builder.add(kOrderPart, order_bytes);
  builder.add(kValuePart, value_bytes);
  const auto block = std::make_shared<const std::vector<std::uint8_t>>(builder.finish());
  // The block is passed both as the bytes to view and as their owner, so the views stay valid
  // after this function returns.
  auto table = from_block(*block, block);
  // A NaN or infinite input value also ends here, because from_block refuses it.
  if (!table) fatal("rank order laid out an unreadable block");
  return std::move(*table);
}

std::optional<RankOrder> RankOrder::from_block(std::span<const std::uint8_t> block,
                                               std::shared_ptr<const void> owner) {
  const auto parts = KeyedBlock::view(block);
  if (!parts || parts->size() != 2) return std::nullopt;
  const auto order = parts->get(kOrderPart);
  const auto values = parts->get(kValuePart);
  // Four bytes per position and eight per value: 3 entries take 12 and 24 bytes.
  if (order.size() % 4 != 0 || values.size() != 2 * order.size()) return std::nullopt;
  for (std::size_t at = 0; at < values.size(); at += 8) {
    if (!std::isfinite(load_le<double>(values.data() + at))) return std::nullopt;
  }
  RankOrder table(Unchecked{});
  table.owner_ = std::move(owner);
  table.block_ = block;
  table.order_ = order;
  table.values_ = values;
  table.size_ = order.size() / 4;
  return table;
}

RankedRange RankOrder::range(std::uint64_t start, std::uint64_t end) const {
  if (start > end || end > size_) fatal("rank order range out of range");
  // range(2, 5) starts at byte 8 of the positions and byte 16 of the values and spans 3 entries.
  return {order_.data() + 4 * start, values_.data() + 8 * start, static_cast<std::size_t>(end - start)};
}

}  // namespace ime::zh_lattice
