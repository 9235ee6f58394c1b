#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/decimal_count.h"

namespace ime::engine {

// Reading the per-language tab-separated tables. Lines end at LF (a CR right
// before it goes too, a lone CR stays); fields are taken as written.

// What a table loader read: whether the file was there, the lines it took
// and the lines it skipped as malformed (comments are neither).
struct LoadCount {
  bool read = false;
  std::size_t taken = 0;
  std::size_t skipped = 0;
};

// Whether lines that open with '#' are comments.
enum class CommentLines { kNone, kHash };

// Runs `take` on every line of a table's text; `take` says whether the line
// was well formed.
LoadCount take_lines(std::string_view text, CommentLines comments,
                     const std::function<bool(std::string_view line)>& take);

// The file's text; none when it is missing, unreadable or not UTF-8, which
// every loader treats as "nothing to load".
std::optional<std::string> read_tsv_text(const std::filesystem::path& path);

// `take_lines` over the text of the file at `path`; a file that
// `read_tsv_text` cannot read is not read and takes nothing.
LoadCount take_file_lines(const std::filesystem::path& path, CommentLines comments,
                          const std::function<bool(std::string_view line)>& take);

// Every field of a line, cut at each TAB.
std::vector<std::string_view> tsv_fields(std::string_view line);

// The text before the first TAB and the rest; none without a TAB.
struct KeyRest {
  std::string_view key;
  std::string_view rest;
};
std::optional<KeyRest> split_first_tab(std::string_view line);

// A decimal floating-point number, "inf" and "nan" in their usual spellings
// included; surrounding spaces make it invalid.
std::optional<double> parse_weight(std::string_view field);

}  // namespace ime::engine
