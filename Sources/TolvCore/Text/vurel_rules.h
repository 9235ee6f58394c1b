#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "TolvCore/Text/vurel_rule_stats.h"

namespace tolv::core {

// One rewrite rule of the Mongolian normaliser. A pattern without regular
// expression meta characters, or with each of them escaped, is a plain
// search; any other is an ICU regular expression. The replacement is always
// literal text: "$1" in it inserts "$1", never a captured group.
class VurelRule {
 public:
  struct Literal {
    icu::UnicodeString pattern;
    icu::UnicodeString replacement;
  };
  struct Regex {
    std::unique_ptr<icu::RegexPattern> expression;  // immutable, shared by every caller
    icu::UnicodeString replacementTemplate;         // the replacement with "$" and "\" escaped
  };

  // None when the pattern needs a regular expression that does not compile.
  static std::optional<VurelRule> compile(const icu::UnicodeString& pattern,
                                          const icu::UnicodeString& replacement);

  bool isRegex() const { return std::holds_alternative<Regex>(form_); }
  // Replaces every match in `text`, left to right without overlap. A regular
  // expression that runs past its time limit leaves `text` as it was.
  void apply(icu::UnicodeString& text) const;

 private:
  explicit VurelRule(std::variant<Literal, Regex> form) : form_(std::move(form)) {}

  std::variant<Literal, Regex> form_;
};

// The normaliser's two rule lists as read from their files, with the counts
// that tell how many rules could be built.
struct VurelRules {
  std::vector<VurelRule> main;
  std::vector<VurelRule> post;
  VurelRuleStats stats;

  // The main rules: UTF-8 lines "pattern=replacement", cut at the first "=";
  // empty lines, lines beginning with "#", lines without "=" and lines with an
  // empty pattern are skipped. Text that is not UTF-8 gives no rules.
  void readMain(std::string_view bytes);
  // The post rules: a JSON array of arrays of texts, [pattern, replacement,
  // ignored…]; entries with fewer than two texts or an empty pattern are
  // skipped. Any other shape gives no rules.
  void readPost(std::string_view bytes);
};

}  // namespace tolv::core
