#include "suffix_tables.h"

#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "data/query_norm/morphology.h"

namespace tolv::langdata {
namespace {

std::string_view harmony_word(char harmony) {
  switch (harmony) {
    case 'a':
      return "back";
    case 'b':
      return "front";
    default:
      return "none";
  }
}

struct SuffixRow {
  std::set<std::string> classes;
  std::size_t rules = 0;
  std::uint64_t count = 0;
};

// What a rule appends to a whole stem: its text when it strips nothing, the
// rest of its text when it strips letters it puts back first; none when it
// rewrites the stem's end, which a stem followed by a suffix cannot say.
std::optional<std::string> appended_text(const SuffixRule& rule) {
  if (!rule.add.starts_with(rule.strip)) return std::nullopt;
  std::string text = rule.add.substr(rule.strip.size());
  if (text.empty()) return std::nullopt;
  return text;
}

// The rule's condition on the stem; "." alone holds for every stem.
std::string stem_condition(const SuffixRule& rule) { return rule.condition == "." ? "" : rule.condition; }

}  // namespace

SuffixTables derive_suffix_tables(std::string_view lang, const AffixFile& affixes,
                                  const std::vector<DictionaryEntry>& entries) {
  // How many entries reach each class: those that carry its flag, and those
  // that reach it through the continuation of a rule of a class they carry.
  std::unordered_map<std::string, std::uint64_t> carried;
  for (const DictionaryEntry& entry : entries)
    for (const std::string& flag : entry.flags)
      if (affixes.suffix_classes.contains(flag)) ++carried[flag];
  std::unordered_map<std::string, std::uint64_t> reach = carried;
  for (const auto& [flag, rules] : affixes.suffix_classes) {
    const auto carriers = carried.find(flag);
    if (carriers == carried.end()) continue;
    std::set<std::string> continued;
    for (const SuffixRule& rule : rules) continued.insert(rule.continuation.begin(), rule.continuation.end());
    for (const std::string& next : continued)
      if (affixes.suffix_classes.contains(next)) reach[next] += carriers->second;
  }

  // Rows by text and stem condition: the engine attaches a suffix only to
  // stems whose end meets it.
  std::map<std::pair<std::string, std::string>, SuffixRow> rows;
  std::set<std::pair<std::string, std::string>> chains;
  for (const auto& [flag, rules] : affixes.suffix_classes) {
    std::set<std::pair<std::string, std::string>> keys;
    for (const SuffixRule& rule : rules) {
      const auto text = appended_text(rule);
      if (!text) continue;
      const std::pair<std::string, std::string> key{*text, stem_condition(rule)};
      SuffixRow& row = rows[key];
      row.classes.insert(flag);
      ++row.rules;
      keys.insert(key);
      for (const std::string& next : rule.continuation) {
        const auto following = affixes.suffix_classes.find(next);
        if (following == affixes.suffix_classes.end()) continue;
        for (const SuffixRule& next_rule : following->second)
          if (const auto next_text = appended_text(next_rule)) chains.emplace(*text, *next_text);
      }
    }
    const auto reached = reach.find(flag);
    if (reached == reach.end()) continue;
    for (const auto& key : keys) rows[key].count += reached->second;
  }

  SuffixTables tables;
  tables.table_tsv = "# suffix\tclasses\tharmony\trules\tentries that take it\tcompletes\tstem condition\n";
  for (const auto& [key, row] : rows) {
    const auto& [text, condition] = key;
    std::string classes;
    for (const std::string& flag : row.classes) classes += (classes.empty() ? "" : ",") + flag;
    tables.table_tsv += text + '\t' + classes + '\t' +
                        std::string(harmony_word(ime::query_norm::stem_harmony_class(lang, text))) + '\t' +
                        std::to_string(row.rules) + '\t' + std::to_string(row.count) + "\t1\t" + condition +
                        '\n';
  }
  tables.chain_tsv = "# suffix\ta suffix that may follow it\n";
  for (const auto& [first, second] : chains) tables.chain_tsv += first + '\t' + second + '\n';
  tables.suffix_count = rows.size();
  tables.chain_count = chains.size();
  return tables;
}

}  // namespace tolv::langdata
