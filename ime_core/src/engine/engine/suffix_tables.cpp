#include "engine/engine/suffix_tables.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "base/saturating_add.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

Harmony harmony_of(std::string_view word) {
  if (word == "back" || word == "hard" || word == "masc") return Harmony::kBack;
  if (word == "front" || word == "soft" || word == "fem") return Harmony::kFront;
  return Harmony::kNone;
}

bool by_count_then_text(const SuffixEntry& a, const SuffixEntry& b) {
  if (a.count != b.count) return a.count > b.count;
  return a.text < b.text;
}

}  // namespace

bool stem_meets(std::string_view condition, std::string_view stem) {
  if (condition.empty()) return true;
  // The condition's elements, each a set of characters (or its complement).
  struct Element {
    std::u32string chars;
    bool negated = false;
    bool any = false;
  };
  std::vector<Element> elements;
  const std::u32string text = utf8::decode(condition);
  for (std::size_t i = 0; i < text.size(); ++i) {
    Element element;
    if (text[i] == U'.') {
      element.any = true;
    } else if (text[i] == U'[') {
      const std::size_t close = text.find(U']', i + 1);
      if (close == std::u32string::npos) return false;
      std::size_t from = i + 1;
      if (from < close && text[from] == U'^') {
        element.negated = true;
        ++from;
      }
      element.chars = text.substr(from, close - from);
      i = close;
    } else {
      element.chars = text.substr(i, 1);
    }
    elements.push_back(std::move(element));
  }
  const std::u32string chars = utf8::decode(stem);
  if (chars.size() < elements.size()) return false;
  const std::size_t start = chars.size() - elements.size();
  for (std::size_t k = 0; k < elements.size(); ++k) {
    const Element& element = elements[k];
    if (element.any) continue;
    const bool listed = element.chars.find(chars[start + k]) != std::u32string::npos;
    if (listed == element.negated) return false;
  }
  return true;
}

LoadCount SuffixTables::load_suffix_raw(const std::filesystem::path& path, const format::Lexicon& lexicon) {
  return take_file_lines(path, CommentLines::kNone, [&](std::string_view line) {
    const auto parts = split_first_tab(line);
    const auto word = parts ? lexicon.word_id(parts->key) : std::nullopt;
    const auto value = parts ? parse_count32(parts->rest) : std::nullopt;
    if (!word || !value) return false;
    suffix_raw[*word] = *value;
    return true;
  });
}

LoadCount SuffixTables::load_suffix_table(const std::filesystem::path& path) {
  std::unordered_set<std::string> excluded;
  const LoadCount count = take_file_lines(path, CommentLines::kHash, [&](std::string_view line) {
    const auto fields = tsv_fields(line);
    const auto value = fields.size() >= 5 ? parse_count64(fields[4]) : std::nullopt;
    if (!value) return false;
    suffix_entries.push_back({std::string(fields[0]), harmony_of(fields[2]), *value,
                              fields.size() >= 7 ? std::string(fields[6]) : std::string()});
    if (fields.size() >= 6 && fields[5] == "0") excluded.emplace(fields[0]);
    return true;
  });
  if (!count.read) return count;
  std::uint64_t total = 0;
  for (const SuffixEntry& entry : suffix_entries) saturating_add(total, entry.count);
  suffix_total = total == 0 ? 1 : total;
  std::stable_sort(suffix_entries.begin(), suffix_entries.end(), by_count_then_text);

  entries_by_text.resize(suffix_entries.size());
  std::iota(entries_by_text.begin(), entries_by_text.end(), std::uint32_t{0});
  std::stable_sort(entries_by_text.begin(), entries_by_text.end(), [&](std::uint32_t a, std::uint32_t b) {
    return suffix_entries[a].text < suffix_entries[b].text;
  });
  longest_suffix = 0;
  for (const SuffixEntry& entry : suffix_entries)
    longest_suffix = std::max(longest_suffix, utf8::count(entry.text));

  suffix_map.clear();
  std::unordered_map<std::string_view, std::size_t> last_rank;
  for (std::size_t i = 0; i < suffix_entries.size(); ++i) {
    const SuffixEntry& entry = suffix_entries[i];
    suffix_map[entry.text] = {entry.harmony, entry.count};
    last_rank[entry.text] = i;
  }

  struct Completion {
    std::string_view text;
    std::size_t chars;
    std::size_t rank;
  };
  std::vector<Completion> completions;
  for (const SuffixEntry& entry : suffix_entries) {
    const std::size_t chars = utf8::count(entry.text);
    if (chars >= 2 && !excluded.contains(entry.text))
      completions.push_back({entry.text, chars, last_rank[entry.text]});
  }
  std::stable_sort(completions.begin(), completions.end(), [](const Completion& x, const Completion& y) {
    if (x.chars != y.chars) return x.chars > y.chars;
    return x.rank < y.rank;
  });
  suffix_completions.clear();
  for (const Completion& c : completions) suffix_completions.emplace_back(c.text);
  return count;
}

LoadCount SuffixTables::load_suffix_translit(const std::filesystem::path& path) {
  if (suffix_map.empty()) return LoadCount{};
  std::vector<std::pair<std::string, std::string>> codes;
  const LoadCount count = take_file_lines(path, CommentLines::kNone, [&](std::string_view line) {
    const auto fields = tsv_fields(line);
    if (fields.size() < 2 || !suffix_map.contains(std::string(fields[0]))) return false;
    codes.emplace_back(fields[1], fields[0]);
    return true;
  });
  if (!count.read) return count;
  std::stable_sort(codes.begin(), codes.end());
  suffix_codes = std::move(codes);
  return count;
}

LoadCount SuffixTables::load_suffix_chain(const std::filesystem::path& path) {
  if (suffix_map.empty()) return LoadCount{};
  const LoadCount count = take_file_lines(path, CommentLines::kHash, [&](std::string_view line) {
    const auto fields = tsv_fields(line);
    const auto head = fields.size() >= 2 ? suffix_map.find(std::string(fields[0])) : suffix_map.end();
    const auto next = fields.size() >= 2 ? suffix_map.find(std::string(fields[1])) : suffix_map.end();
    if (head == suffix_map.end() || next == suffix_map.end()) return false;
    suffix_chains[head->first].push_back({next->first, next->second.harmony, next->second.count});
    return true;
  });
  if (!count.read) return count;
  for (auto& [suffix, list] : suffix_chains) std::stable_sort(list.begin(), list.end(), by_count_then_text);
  return count;
}

std::vector<std::string> SuffixTables::suffix_code_bucket(std::string_view code) const {
  const std::string upper_code = std::string(code) + "\uFFFF";
  const auto lower = std::lower_bound(suffix_codes.begin(), suffix_codes.end(), code,
                                      [](const auto& pair, std::string_view c) { return pair.first < c; });
  const auto upper = std::lower_bound(suffix_codes.begin(), suffix_codes.end(), std::string_view(upper_code),
                                      [](const auto& pair, std::string_view c) { return pair.first < c; });
  std::vector<std::string> out;
  for (auto it = lower; it != upper && out.size() < 64; ++it) out.push_back(it->second);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace ime::engine
