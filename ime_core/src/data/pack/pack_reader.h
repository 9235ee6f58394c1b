#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/pack/pack_header.h"

namespace ime::pack {

// The pack's metadata, from its header and table only; no member is decoded.
Result<PackMeta> peek(const std::filesystem::path& pack);

// One member read into memory, from a pack read whole (so without the table
// limit of the streaming readers). Absent when no member has that name. With
// `prefix_only`, exactly the first min(size, cap) decoded bytes.
Result<std::optional<std::vector<std::uint8_t>>> read_member(const std::filesystem::path& pack, std::string_view name,
                                                             bool prefix_only, std::uint64_t cap);

}  // namespace ime::pack
