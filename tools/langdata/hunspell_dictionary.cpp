/*
 * Reads a hunspell word list and relates its entries to their suffixed forms in both directions.
 * expand_suffixes goes forward from an entry and builds its forms, while SuffixAnalyser goes
 * backward from a word, takes off one or two suffixes and looks for an entry that carries the
 * right flag. Both use condition_matches on the text before a suffix is added, and both leave out
 * forms whose last rule still needs an affix. The affix file has to be parsed before the word
 * list, since its flag style decides how the flags of the entries are cut.
 */
#include "hunspell_dictionary.h"

#include <algorithm>
#include <optional>

#include "chinese/zh_lattice/text_table_load.h"
#include "text/utf8.h"

namespace tolv::langdata {
namespace {

// An empty flag is never contained. The special flags of an AffixFile stay empty when the file
// does not set them, and then no entry has them.
bool contains(const std::vector<std::string>& flags, std::string_view flag) {
  return !flag.empty() && std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// The word with `rule` applied, when the word's end fits the rule.
std::optional<std::string> suffixed(const SuffixRule& rule, std::string_view word) {
  if (!word.ends_with(rule.strip) || !condition_matches(rule.condition, word)) return std::nullopt;
  // With strip "y", add "ies" and condition "[^aeiou]y", "city" becomes "cit" and then "cities".
  // The ends_with test above keeps the subtraction from going below zero.
  std::string form(word.substr(0, word.size() - rule.strip.size()));
  form += rule.add;
  return form;
}

}  // namespace

bool DictionaryEntry::has_flag(std::string_view flag) const { return contains(flags, flag); }

ime::Result<std::vector<DictionaryEntry>> parse_dictionary(std::string_view text, const AffixFile& affixes) {
  const auto lines = ime::zh_lattice::table_lines(text);
  std::size_t index = 0;
  while (index < lines.size() && (lines[index].empty() || lines[index].starts_with('#'))) ++index;
  if (index == lines.size()) return ime::fail("dictionary has no count line");
  std::vector<DictionaryEntry> entries;
  // Steps over the count line without reading it; the number of entries comes from the lines
  // themselves.
  for (++index; index < lines.size(); ++index) {
    std::string_view line = lines[index];
    // Dictionaries carry their licence as comment lines after the count too.
    if (line.starts_with('#')) continue;
    line = line.substr(0, std::min(line.find_first_of(" \t"), line.size()));
    if (line.empty()) continue;
    if (!ime::utf8::is_valid(line))
      return ime::fail("dictionary line " + std::to_string(index + 1) + " is not UTF-8");
    DictionaryEntry entry;
    std::size_t at = 0;
    for (; at < line.size(); ++at) {
      // Only "\/" is an escape; a backslash before anything else stays in the word. "km\/h/S"
      // gives the word "km/h" and the flag text "S".
      if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '/') {
        entry.word += '/';
        ++at;
      } else if (line[at] == '/') {
        break;
      } else {
        entry.word += line[at];
      }
    }
    // The loop stops short of the end only at an unescaped slash, so this tells whether the entry
    // has flags.
    if (at < line.size()) entry.flags = affixes.split_flags(line.substr(at + 1));
    if (!entry.word.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

ime::Result<HunspellDictionary> read_hunspell_dictionary(const std::filesystem::path& affix_file,
                                                         const std::filesystem::path& dictionary_file) {
  IME_TRY_ASSIGN(affix_text, ime::zh_lattice::read_table_text(affix_file));
  auto affixes = parse_affix_file(affix_text);
  if (!affixes) return ime::fail(affix_file.string() + ": " + affixes.error().message);
  IME_TRY_ASSIGN(dictionary_text, ime::zh_lattice::read_table_text(dictionary_file));
  auto entries = parse_dictionary(dictionary_text, *affixes);
  if (!entries) return ime::fail(dictionary_file.string() + ": " + entries.error().message);
  return HunspellDictionary{std::move(affixes).value(), std::move(entries).value()};
}

std::vector<std::string> expand_suffixes(const DictionaryEntry& entry, const AffixFile& affixes) {
  std::vector<std::string> forms;
  if (entry.has_flag(affixes.forbidden_word) || entry.has_flag(affixes.only_in_compound)) return forms;
  if (!entry.has_flag(affixes.need_affix)) forms.push_back(entry.word);
  for (const std::string& flag : entry.flags) {
    const auto suffixes = affixes.suffix_classes.find(flag);
    if (suffixes == affixes.suffix_classes.end()) continue;
    for (const SuffixRule& rule : suffixes->second) {
      const auto form = suffixed(rule, entry.word);
      if (!form) continue;
      // A form that needs a further affix is not listed, but the loop below still builds on it.
      if (!contains(rule.continuation, affixes.need_affix)) forms.push_back(*form);
      for (const std::string& next_flag : rule.continuation) {
        const auto next = affixes.suffix_classes.find(next_flag);
        if (next == affixes.suffix_classes.end()) continue;
        for (const SuffixRule& next_rule : next->second) {
          auto longer = suffixed(next_rule, *form);
          if (longer && !contains(next_rule.continuation, affixes.need_affix))
            forms.push_back(std::move(*longer));
        }
      }
    }
  }
  // Different rules can give the same form, so the forms are sorted to let unique drop the
  // duplicates. The result is in byte order, not in rule order.
  std::sort(forms.begin(), forms.end());
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  return forms;
}

// Keeps a reference to affixes, and rules_by_text_ holds views of its class flags and pointers to
// its rules. The AffixFile must outlive the analyser and its suffix classes must not change; the
// entries are copied and may go.
SuffixAnalyser::SuffixAnalyser(const AffixFile& affixes, const std::vector<DictionaryEntry>& entries)
    : affixes_(affixes) {
  for (const DictionaryEntry& entry : entries) {
    if (entry.has_flag(affixes.forbidden_word)) {
      forbidden_.insert(entry.word);
      continue;
    }
    if (entry.has_flag(affixes.only_in_compound)) continue;
    if (!entry.has_flag(affixes.need_affix)) words_.insert(entry.word);
    // Entries with the same spelling share one flag list. Words that need an affix are stored here
    // too, as they can be stems without being words.
    auto& flags = flags_[entry.word];
    flags.insert(flags.end(), entry.flags.begin(), entry.flags.end());
  }
  for (const auto& [flag, rules] : affixes.suffix_classes) {
    for (const SuffixRule& rule : rules) rules_by_text_[rule.add].push_back({flag, &rule});
  }
}

bool SuffixAnalyser::has_flag(std::string_view stem, std::string_view flag) const {
  const auto found = flags_.find(std::string(stem));
  return found != flags_.end() && contains(found->second, flag);
}

template <class Found>
bool SuffixAnalyser::each_stem(std::string_view form, Found found) const {
  std::string stem;
  // The test comes before the decrement, so cut runs from form.size() down to 0 without wrapping.
  // The first round looks up the empty text, for rules that only strip. For "cities", cut 3 finds
  // "ies" and puts back "y", giving "city".
  for (std::size_t cut = form.size() + 1; cut-- > 0;) {
    const auto rules = rules_by_text_.find(std::string(form.substr(cut)));
    if (rules == rules_by_text_.end()) continue;
    for (const Applied& applied : rules->second) {
      stem.assign(form.substr(0, cut));
      stem += applied.rule->strip;
      if (condition_matches(applied.rule->condition, stem) && found(stem, applied)) return true;
    }
  }
  return false;
}

// The suffix taken off here is the inner one: its rule must let `flag` follow, and the stem must
// be an entry with the inner rule's own flag.
bool SuffixAnalyser::follows_one_suffix(std::string_view form, std::string_view flag) const {
  return each_stem(form, [&](const std::string& stem, const Applied& inner) {
    return contains(inner.rule->continuation, flag) && has_flag(stem, inner.flag);
  });
}

bool SuffixAnalyser::accepts(std::string_view word) const {
  if (forbidden_.contains(std::string(word))) return false;
  if (words_.contains(std::string(word))) return true;
  return each_stem(word, [&](const std::string& stem, const Applied& outer) {
    // Only the outermost rule is tested for this; an inner rule that needs an affix has it in the
    // outer one.
    if (contains(outer.rule->continuation, affixes_.need_affix)) return false;
    // Tries one suffix, then two. If "hope" has flag F, class F adds "ful" with continuation L and
    // class L adds "ly", then "hopefully" gives the stem "hopeful". No entry carries L there, but
    // taking off "ful" leads to "hope" with F, so the word is accepted.
    return has_flag(stem, outer.flag) || follows_one_suffix(stem, outer.flag);
  });
}

}  // namespace tolv::langdata
