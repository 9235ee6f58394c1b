#include "suffix_tables.h"

#include <map>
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

  std::map<std::string, SuffixRow> rows;
  std::set<std::pair<std::string, std::string>> chains;
  for (const auto& [flag, rules] : affixes.suffix_classes) {
    std::set<std::string> texts;
    for (const SuffixRule& rule : rules) {
      if (rule.add.empty()) continue;
      SuffixRow& row = rows[rule.add];
      row.classes.insert(flag);
      ++row.rules;
      texts.insert(rule.add);
      for (const std::string& next : rule.continuation) {
        const auto following = affixes.suffix_classes.find(next);
        if (following == affixes.suffix_classes.end()) continue;
        for (const SuffixRule& next_rule : following->second)
          if (!next_rule.add.empty()) chains.emplace(rule.add, next_rule.add);
      }
    }
    const auto reached = reach.find(flag);
    if (reached == reach.end()) continue;
    for (const std::string& text : texts) rows[text].count += reached->second;
  }

  SuffixTables tables;
  tables.table_tsv = "# suffix\tclasses\tharmony\trules\tentries that take it\n";
  for (const auto& [text, row] : rows) {
    std::string classes;
    for (const std::string& flag : row.classes) classes += (classes.empty() ? "" : ",") + flag;
    tables.table_tsv += text + '\t' + classes + '\t' +
                        std::string(harmony_word(ime::query_norm::stem_harmony_class(lang, text))) + '\t' +
                        std::to_string(row.rules) + '\t' + std::to_string(row.count) + '\n';
  }
  tables.chain_tsv = "# suffix\ta suffix that may follow it\n";
  for (const auto& [first, second] : chains) tables.chain_tsv += first + '\t' + second + '\n';
  tables.suffix_count = rows.size();
  tables.chain_count = chains.size();
  return tables;
}

}  // namespace tolv::langdata
