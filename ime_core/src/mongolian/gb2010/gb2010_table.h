#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ime::gb2010 {

// Rewrites Unicode traditional Mongolian into the GB 2010 presentation
// convention, or the Android variant of it. The output is still Unicode; only
// the letters, selectors and joiners written change. The table comes with the
// language pack as TSV text.
class Gb2010Table {
 public:
  // Reads a table text; malformed lines are skipped, so this never fails.
  static Gb2010Table parse(std::string_view text);

  // True when the table holds a word replacement or a context switch; only
  // such a table changes GB 2010 text.
  bool has_rules() const { return !word_replacements_.empty() || !context_switches_.empty(); }

  std::string convert(std::string_view text) const { return convert_impl(text, false); }
  std::string convert_android(std::string_view text) const { return convert_impl(text, true); }

 private:
  std::string convert_impl(std::string_view text, bool android) const;
  std::u32string convert_token(std::u32string_view token, bool android) const;
  std::u32string apply_i_rule(std::u32string_view token) const;

  std::vector<std::string> protected_substrings_;
  std::map<std::string, std::string> word_replacements_;
  std::map<std::string, bool> context_switches_;
  std::set<std::string> unchanged_words_;
};

}  // namespace ime::gb2010
