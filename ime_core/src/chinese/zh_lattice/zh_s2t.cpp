#include "chinese/zh_lattice/zh_s2t.h"

#include <algorithm>
#include <vector>

#include "chinese/zh_lattice/text_table_load.h"
#include "text/utf8.h"

namespace ime::zh_lattice {
namespace {

// Byte offsets of every character start, and the text size at the end.
std::vector<std::size_t> char_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  while (at < text.size()) {
    starts.push_back(at);
    utf8::next(text, at);
  }
  starts.push_back(text.size());
  return starts;
}

}  // namespace

ZhS2T::Parsed ZhS2T::parse(std::string_view text) {
  Parsed parsed;
  ZhS2T& table = parsed.table;
  for (std::string_view line : table_lines(text)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      ++parsed.skipped;
      continue;
    }
    const std::string_view simplified = line.substr(0, tab);
    std::string_view traditional = line.substr(tab + 1);
    traditional = traditional.substr(0, traditional.find('\t'));
    if (simplified.empty() || traditional.empty()) {
      ++parsed.skipped;
      continue;
    }
    const std::u32string simplified_chars = utf8::decode(simplified);
    const std::u32string traditional_chars = utf8::decode(traditional);
    table.longest_ = std::max(table.longest_, simplified_chars.size());
    if (simplified_chars.size() == 1 && traditional_chars.size() == 1) {
      table.backward_.try_emplace(traditional_chars[0], simplified_chars[0]);
    }
    table.forward_.insert_or_assign(std::string(simplified), std::string(traditional));
    ++parsed.accepted;
  }
  return parsed;
}

std::string ZhS2T::convert(std::string_view text) const {
  if (forward_.empty()) return std::string(text);
  const std::vector<std::size_t> starts = char_starts(text);
  const std::size_t chars = starts.size() - 1;
  std::string out;
  out.reserve(text.size());
  std::size_t p = 0;
  while (p < chars) {
    bool hit = false;
    for (std::size_t n = std::min(chars - p, longest_); n >= 1; --n) {
      const auto it = forward_.find(std::string(text.substr(starts[p], starts[p + n] - starts[p])));
      if (it == forward_.end()) continue;
      out += it->second;
      p += n;
      hit = true;
      break;
    }
    if (!hit) {
      out += text.substr(starts[p], starts[p + 1] - starts[p]);
      ++p;
    }
  }
  return out;
}

std::string ZhS2T::to_simplified(std::string_view text) const {
  if (backward_.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const char32_t c = utf8::next(text, at);
    const auto it = backward_.find(c);
    if (it != backward_.end() && c != utf8::kReplacement) {
      utf8::append(out, it->second);
    } else {
      out += text.substr(start, at - start);
    }
  }
  return out;
}

}  // namespace ime::zh_lattice
