#include <algorithm>
#include <unordered_set>

#include "engine/engine/engine.h"
#include "engine/engine/tsv_text.h"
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

std::size_t char_count(std::string_view text) { return utf8::decode(text).size(); }

}  // namespace

Result<LoadCount> Engine::load_suffix_raw(const std::filesystem::path& path) {
  return load_table(path, CommentLines::kNone, [](EngineAssets& a, std::string_view line) {
    const auto parts = split_first_tab(line);
    const auto word = parts ? a.lexicon.word_id(parts->key) : std::nullopt;
    const auto value = parts ? parse_count32(parts->rest) : std::nullopt;
    if (!word || !value) return false;
    a.suffix_raw[*word] = *value;
    return true;
  });
}

Result<LoadCount> Engine::load_suffix_table(const std::filesystem::path& path) {
  std::unordered_set<std::string> excluded;
  auto count = load_table(path, CommentLines::kHash, [&](EngineAssets& a, std::string_view line) {
    const auto fields = tsv_fields(line);
    const auto value = fields.size() >= 5 ? parse_count64(fields[4]) : std::nullopt;
    if (!value) return false;
    a.suffix_entries.push_back({std::string(fields[0]), harmony_of(fields[2]), *value});
    if (fields.size() >= 6 && fields[5] == "0") excluded.emplace(fields[0]);
    return true;
  });
  if (!count.ok() || !count->read) return count;
  EngineAssets& a = *assets_;
  std::uint64_t total = 0;
  for (const SuffixEntry& entry : a.suffix_entries) total += entry.count;
  a.suffix_total = total == 0 ? 1 : total;
  std::stable_sort(a.suffix_entries.begin(), a.suffix_entries.end(), by_count_then_text);

  a.suffix_map.clear();
  std::unordered_map<std::string_view, std::size_t> last_rank;
  for (std::size_t i = 0; i < a.suffix_entries.size(); ++i) {
    const SuffixEntry& entry = a.suffix_entries[i];
    a.suffix_map[entry.text] = {entry.harmony, entry.count};
    last_rank[entry.text] = i;
  }

  struct Completion {
    std::string_view text;
    std::size_t chars;
    std::size_t rank;
  };
  std::vector<Completion> completions;
  for (const SuffixEntry& entry : a.suffix_entries) {
    const std::size_t chars = char_count(entry.text);
    if (chars >= 2 && !excluded.contains(entry.text))
      completions.push_back({entry.text, chars, last_rank[entry.text]});
  }
  std::stable_sort(completions.begin(), completions.end(), [](const Completion& x, const Completion& y) {
    if (x.chars != y.chars) return x.chars > y.chars;
    return x.rank < y.rank;
  });
  a.suffix_completions.clear();
  for (const Completion& c : completions) a.suffix_completions.emplace_back(c.text);
  return count;
}

Result<LoadCount> Engine::load_suffix_translit(const std::filesystem::path& path) {
  IME_TRY(assets_mut());
  if (assets_->suffix_map.empty() || assets_->translit.entry_count == 0) return LoadCount{};
  std::vector<std::pair<std::string, std::string>> codes;
  auto count = load_table(path, CommentLines::kNone, [&](EngineAssets& a, std::string_view line) {
    const auto fields = tsv_fields(line);
    if (fields.size() < 2 || !a.suffix_map.contains(std::string(fields[0]))) return false;
    codes.emplace_back(fields[1], fields[0]);
    return true;
  });
  if (!count.ok() || !count->read) return count;
  std::stable_sort(codes.begin(), codes.end());
  assets_->suffix_codes = std::move(codes);
  return count;
}

Result<LoadCount> Engine::load_suffix_chain(const std::filesystem::path& path) {
  IME_TRY(assets_mut());
  if (assets_->suffix_map.empty()) return LoadCount{};
  auto count = load_table(path, CommentLines::kHash, [](EngineAssets& a, std::string_view line) {
    const auto fields = tsv_fields(line);
    const auto head = fields.size() >= 2 ? a.suffix_map.find(std::string(fields[0])) : a.suffix_map.end();
    const auto next = fields.size() >= 2 ? a.suffix_map.find(std::string(fields[1])) : a.suffix_map.end();
    if (head == a.suffix_map.end() || next == a.suffix_map.end()) return false;
    a.suffix_chains[head->first].push_back({next->first, next->second.harmony, next->second.count});
    return true;
  });
  if (!count.ok() || !count->read) return count;
  for (auto& [suffix, list] : assets_->suffix_chains)
    std::stable_sort(list.begin(), list.end(), by_count_then_text);
  return count;
}

std::vector<std::string> Engine::suffix_code_bucket(std::string_view code) const {
  const auto& codes = assets_->suffix_codes;
  const std::string upper_code = std::string(code) + "\uFFFF";
  const auto lower = std::lower_bound(codes.begin(), codes.end(), code,
                                      [](const auto& pair, std::string_view c) { return pair.first < c; });
  const auto upper = std::lower_bound(codes.begin(), codes.end(), std::string_view(upper_code),
                                      [](const auto& pair, std::string_view c) { return pair.first < c; });
  std::vector<std::string> out;
  for (auto it = lower; it != upper && out.size() < 64; ++it) out.push_back(it->second);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace ime::engine
