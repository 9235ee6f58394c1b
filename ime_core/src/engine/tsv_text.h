#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ime::engine {

// Reading the per-language tab-separated tables. Lines end at LF (a CR right
// before it goes too, a lone CR stays); fields are taken as written.

// The file's text; none when it is missing, unreadable or not UTF-8, which
// every loader treats as "nothing to load".
std::optional<std::string> read_tsv_text(const std::filesystem::path& path);

// Every field of a line, cut at each TAB.
std::vector<std::string_view> tsv_fields(std::string_view line);

// The text before the first TAB and the rest; none without a TAB.
struct KeyRest {
  std::string_view key;
  std::string_view rest;
};
std::optional<KeyRest> split_first_tab(std::string_view line);

// An optional "+" and one or more ASCII digits, within 32 or 64 bits.
std::optional<std::uint32_t> parse_count32(std::string_view field);
std::optional<std::uint64_t> parse_count64(std::string_view field);
// A decimal floating-point number, "inf" and "nan" in their usual spellings
// included; surrounding spaces make it invalid.
std::optional<double> parse_weight(std::string_view field);

}  // namespace ime::engine
