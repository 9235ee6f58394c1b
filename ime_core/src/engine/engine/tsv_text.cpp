/*
 * Turns table files into text, lines, fields and numbers for table loaders. A path goes through
 * read_tsv_text, take_lines hands the lines to a callback and counts its verdicts, and the split
 * functions and parse_weight take single lines and fields apart. The split functions return views
 * into the line they are given, so the text behind it must outlive them.
 */
#include "engine/engine/tsv_text.h"

#include <charconv>
#include <limits>

#include "chinese/zh_lattice/text_table_load.h"

namespace ime::engine {

std::optional<std::string> read_tsv_text(const std::filesystem::path& path) {
  auto text = zh_lattice::read_table_text(path);
  if (!text.ok()) return std::nullopt;
  return std::move(text).value();
}

LoadCount take_lines(std::string_view text, CommentLines comments,
                     const std::function<bool(std::string_view line)>& take) {
  LoadCount count{true};
  for (const std::string_view line : zh_lattice::table_lines(text)) {
    if (comments == CommentLines::kHash && line.starts_with('#')) continue;
    if (take(line))
      ++count.taken;
    else
      ++count.skipped;
  }
  return count;
}

LoadCount take_file_lines(const std::filesystem::path& path, CommentLines comments,
                          const std::function<bool(std::string_view line)>& take) {
  // The text lives only for this call, so a callback that keeps a line must copy it.
  const auto text = read_tsv_text(path);
  if (!text) return LoadCount{};
  return take_lines(*text, comments, take);
}

std::vector<std::string_view> tsv_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    // After the last TAB the length is too large and substr clips it to the line's end. Thus
    // "a\t\tb" gives "a", "" and "b", and an empty line gives one empty field.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<KeyRest> split_first_tab(std::string_view line) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  return KeyRest{line.substr(0, tab), line.substr(tab + 1)};
}

std::optional<double> parse_weight(std::string_view field) {
  std::string_view body = field;
  bool negative = false;
  if (body.starts_with('+') || body.starts_with('-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // from_chars takes no "+" and would accept a second sign.
  if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  // The whole field must be consumed, so "1.5x" and "2 " are refused.
  if (end != body.data() + body.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, as a float parse does.
    std::string copy(body);
    value = std::strtod(copy.c_str(), nullptr);
  } else if (error != std::errc{}) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace ime::engine
