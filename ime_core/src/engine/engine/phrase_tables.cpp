#include "engine/engine/phrase_tables.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "data/query_norm/morphology.h"
#include "engine/engine/abbrev_merge.h"
#include "text/ascii.h"

namespace ime::engine {
namespace {

constexpr std::uint32_t kMaxScoredPhrases = 400000;
constexpr std::size_t kMaxMergedValues = 20;

using Values = AbbrevValues;

Values best_distinct(Values old_values, Values added) {
  old_values.insert(old_values.end(), added.begin(), added.end());
  std::stable_sort(old_values.begin(), old_values.end(),
                   [](const FlatAbbrev::Value& a, const FlatAbbrev::Value& b) {
                     if (a.second != b.second) return a.second > b.second;
                     return *a.first < *b.first;
                   });
  Values out;
  std::set<std::string_view> taken;
  for (const auto& value : old_values) {
    if (out.size() == kMaxMergedValues) break;
    if (taken.insert(*value.first).second) out.push_back(value);
  }
  return out;
}

Values append_new_texts(Values old_values, Values added) {
  for (auto& value : added) {
    const bool present = std::any_of(old_values.begin(), old_values.end(),
                                     [&](const FlatAbbrev::Value& v) { return *v.first == *value.first; });
    if (!present) old_values.push_back(std::move(value));
  }
  return old_values;
}

}  // namespace

std::string phrase_display(std::string_view tokens, std::string_view word_separator) {
  if (word_separator == " ") return std::string(tokens);
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = tokens.find(' ', start);
    out += tokens.substr(start, space - start);
    if (space == std::string_view::npos) return out;
    out += word_separator;
    start = space + 1;
  }
}

LoadCount PhraseTables::load_phrase_code(const std::filesystem::path& path, const format::Lexicon& lexicon,
                                         std::string_view word_separator, FlatAbbrev& abbrev_map) {
  const std::uint32_t phrases = lexicon.phrase_count();
  if (phrases == 0) return LoadCount{read_tsv_text(path).has_value()};

  std::unordered_map<std::string, std::uint32_t> scores;
  for (std::uint32_t i = 0; i < std::min(phrases, kMaxScoredPhrases); ++i) {
    const std::string_view tokens = lexicon.phrase_tokens(i);
    if (tokens.find(' ') == std::string_view::npos) continue;
    std::uint32_t& score = scores[phrase_display(tokens, word_separator)];
    score = std::max(score, lexicon.phrase_value(i));
  }

  AbbrevTextPool pool;
  std::map<std::string, Values> codes;  // ordered by code bytes
  const LoadCount count = take_file_lines(path, CommentLines::kNone, [&](std::string_view line) {
    const auto fields = tsv_fields(line);
    const auto score = fields.size() >= 2 && is_ascii_letters(fields[0]) ? scores.find(std::string(fields[1]))
                                                                         : scores.end();
    if (score == scores.end()) return false;
    codes[std::string(fields[0])].emplace_back(pool.get(fields[1]), score->second);
    return true;
  });
  if (!count.read) return count;
  std::vector<FlatAbbrev::Entry> fresh(std::make_move_iterator(codes.begin()),
                                       std::make_move_iterator(codes.end()));
  abbrev_map = merge_abbrev(abbrev_map, std::move(fresh), best_distinct);
  return count;
}

LoadCount PhraseTables::load_phrase_wl(const std::filesystem::path& path, const format::Lexicon& lexicon,
                                       std::string_view word_separator, FlatAbbrev& abbrev_map) {
  std::set<std::string> heads(phrase_wl_heads.begin(), phrase_wl_heads.end());
  const LoadCount count = take_file_lines(path, CommentLines::kNone, [&](std::string_view line) {
    const std::string_view phrase = line.substr(0, line.find('\t'));
    if (phrase.empty()) return false;
    std::string key(phrase);
    std::replace(key.begin(), key.end(), ' ', '\x1f');
    phrase_wl_keys.insert(std::move(key));
    const std::string_view head = phrase.substr(0, phrase.find(' '));
    if (!head.empty()) heads.emplace(head);
    phrase_wl_forms.insert(phrase_display(phrase, word_separator));
    return true;
  });
  if (!count.read) return count;
  phrase_wl_heads.assign(heads.begin(), heads.end());

  if (lexicon.lang() == "bo") {
    const std::set<std::string_view> forms(phrase_wl_forms.begin(), phrase_wl_forms.end());
    AbbrevTextPool pool;
    std::map<std::string, Values> by_key;  // texts arrive in byte order
    for (const std::string_view form : forms) {
      const auto key = query_norm::bo_abbrev_key(form);
      if (!key) continue;
      const KeySearch found = abbrev_map.find(*key);
      if (found.found) {
        const auto [begin, end] = abbrev_map.val_range(found.position);
        bool listed = false;
        for (std::uint32_t j = begin; j < end && !listed; ++j) listed = abbrev_map.val_at(j).first == form;
        if (listed) continue;
      }
      by_key[*key].emplace_back(pool.get(form), 1);
    }
    if (!by_key.empty()) {
      std::vector<FlatAbbrev::Entry> fresh(std::make_move_iterator(by_key.begin()),
                                           std::make_move_iterator(by_key.end()));
      abbrev_map = merge_abbrev(abbrev_map, std::move(fresh), append_new_texts);
    }
  }
  return count;
}

}  // namespace ime::engine
