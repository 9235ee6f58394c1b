/*
 * Reads the text of a hunspell affix file into an AffixFile and tests words against the conditions
 * of its suffix rules. parse_affix_file goes through the lines once, taking options as they come
 * and reading the rule lines of a suffix class together with its header. The flag style found so
 * far decides how split_flags cuts a rule's continuation flags, so a FLAG line takes effect only
 * for the rules after it. condition_matches uses none of that state: it parses its condition on
 * each call and compares code points, not bytes, with the end of the word.
 */
#include "hunspell_affixes.h"

#include <charconv>
#include <optional>

#include "chinese/zh_lattice/text_table_load.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace tolv::langdata {
namespace {

// A lone "0" stands for no text in the strip and add fields; left as it is, it would be taken as
// the digit.
std::string zero_is_empty(std::string_view field) {
  return field == "0" ? std::string() : std::string(field);
}

ime::Error line_error(std::size_t number, std::string_view what) {
  return ime::fail("affix file line " + std::to_string(number) + ": " + std::string(what));
}

// One position of a condition: the characters it lets through, or all.
struct ConditionPosition {
  std::u32string characters;
  bool negated = false;
  bool any = false;

  bool matches(char32_t c) const {
    if (any) return true;
    const bool listed = characters.find(c) != std::u32string::npos;
    return negated ? !listed : listed;
  }
};

// Gives one position per plain character or bracket class, so the size of the result is the number
// of characters a word must have at its end. A "[" without a later "]" gives nullopt.
std::optional<std::vector<ConditionPosition>> parse_condition(std::u32string_view condition) {
  std::vector<ConditionPosition> positions;
  for (std::size_t i = 0; i < condition.size(); ++i) {
    ConditionPosition position;
    if (condition[i] == U'.') {
      position.any = true;
    } else if (condition[i] == U'[') {
      const std::size_t close = condition.find(U']', i);
      if (close == std::u32string_view::npos) return std::nullopt;
      std::u32string_view inside = condition.substr(i + 1, close - i - 1);
      if (inside.starts_with(U'^')) {
        position.negated = true;
        inside.remove_prefix(1);
      }
      position.characters = inside;
      // Moves to the closing bracket, so the loop goes on behind the class.
      i = close;
    } else {
      position.characters = condition[i];
    }
    positions.push_back(std::move(position));
  }
  return positions;
}

}  // namespace

std::vector<std::string> AffixFile::split_flags(std::string_view flags) const {
  std::vector<std::string> out;
  switch (flag_style) {
    case FlagStyle::kSingleByte:
      for (char c : flags) out.emplace_back(1, c);
      break;
    case FlagStyle::kTwoCharacters:
      // A last byte without a partner is dropped: "AaBbC" gives "Aa" and "Bb".
      for (std::size_t i = 0; i + 1 < flags.size(); i += 2) out.emplace_back(flags.substr(i, 2));
      break;
    case FlagStyle::kCodePoint:
      for (char32_t c : ime::utf8::decode(flags)) out.push_back(ime::utf8::encode(std::u32string(1, c)));
      break;
    case FlagStyle::kNumbers: {
      std::size_t start = 0;
      while (start <= flags.size()) {
        const std::size_t comma = std::min(flags.find(',', start), flags.size());
        // Empty pieces give no flag: "12,,7" gives "12" and "7".
        if (comma > start) out.emplace_back(flags.substr(start, comma - start));
        start = comma + 1;
      }
      break;
    }
  }
  return out;
}

bool condition_matches(std::string_view condition, std::string_view word) {
  if (condition.empty() || condition == ".") return true;
  const auto positions = parse_condition(ime::utf8::decode(condition));
  // A condition that cannot be parsed matches no word, so its rule never applies.
  if (!positions) return false;
  const std::u32string letters = ime::utf8::decode(word);
  if (letters.size() < positions->size()) return false;
  // Lines the positions up with the word's end. For "[^aeiou]y" and "city" start is 4 - 2 = 2,
  // where "t" is not listed and "y" is equal, so the word matches; "day" fails on its "a".
  const std::size_t start = letters.size() - positions->size();
  for (std::size_t i = 0; i < positions->size(); ++i)
    if (!(*positions)[i].matches(letters[start + i])) return false;
  return true;
}

ime::Result<AffixFile> parse_affix_file(std::string_view text) {
  AffixFile affixes;
  const auto lines = ime::zh_lattice::table_lines(text);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const auto fields = ime::white_space_tokens(lines[index]);
    const std::size_t number = index + 1;
    if (fields.empty() || fields[0].starts_with('#')) continue;
    const std::string_view keyword = fields[0];
    if (fields.size() >= 2) {
      if (keyword == "FLAG") {
        if (fields[1] == "long")
          affixes.flag_style = FlagStyle::kTwoCharacters;
        else if (fields[1] == "UTF-8")
          affixes.flag_style = FlagStyle::kCodePoint;
        else if (fields[1] == "num")
          affixes.flag_style = FlagStyle::kNumbers;
        else
          return line_error(number, "unknown flag style " + std::string(fields[1]));
      } else if (keyword == "NEEDAFFIX") {
        affixes.need_affix = fields[1];
      } else if (keyword == "FORBIDDENWORD") {
        affixes.forbidden_word = fields[1];
      } else if (keyword == "NOSUGGEST") {
        affixes.no_suggest = fields[1];
      } else if (keyword == "ONLYINCOMPOUND") {
        affixes.only_in_compound = fields[1];
      }
    }
    if (keyword != "SFX") continue;
    // A class header "SFX flag cross count" announces its rules.
    std::size_t count = 0;
    if (fields.size() != 4 ||
        std::from_chars(fields[3].data(), fields[3].data() + fields[3].size(), count).ec != std::errc())
      return line_error(number, "expected a suffix class header");
    // A second header with the same flag adds its rules to the class already there.
    auto& rules = affixes.suffix_classes[std::string(fields[1])];
    for (std::size_t r = 0; r < count; ++r) {
      // Moves the outer loop's index as well, so that rule lines are not read again as class
      // headers. The error gives the header's line, which number still holds.
      if (++index >= lines.size()) return line_error(number, "suffix class ends early");
      const auto rule = ime::white_space_tokens(lines[index]);
      // A mistyped rule line still takes its place in the class; it is
      // skipped and counted, as spell checkers read past it.
      if (rule.size() < 4 || rule[0] != "SFX" || rule[1] != fields[1]) {
        affixes.malformed_rules.push_back(index + 1);
        continue;
      }
      const std::string_view appended = rule[3];
      // "ies/S" is the text "ies" with the continuation "S". The slash is cut off before "0" is
      // turned into empty text, so "0/S" appends nothing and still keeps its continuation.
      const std::size_t slash = appended.find('/');
      SuffixRule parsed{zero_is_empty(rule[2]),
                        zero_is_empty(appended.substr(0, slash)),
                        {},
                        rule.size() >= 5 ? std::string(rule[4]) : std::string(".")};
      if (slash != std::string_view::npos)
        parsed.continuation = affixes.split_flags(appended.substr(slash + 1));
      rules.push_back(std::move(parsed));
    }
  }
  return affixes;
}

}  // namespace tolv::langdata
