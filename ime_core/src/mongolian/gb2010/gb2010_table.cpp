/*
 * Parses the rule table and rewrites text token by token, where a token is a run of Mongolian
 * characters and joiners; everything between tokens is copied unchanged. A token gets a whole-word
 * replacement, or is kept as written, or goes through the rule that writes a glide before I. The
 * Android form then rewrites separators in that result, so it also works with an empty table.
 */
#include "mongolian/gb2010/gb2010_table.h"

#include <algorithm>

#include "mongolian/menksoft/letters.h"
#include "text/utf8.h"

namespace ime::gb2010 {
namespace {

using namespace ime::menksoft;

// NNBSP belongs to the token, so a stem and the suffixes joined to it are looked up as one word,
// while an ordinary space ends it.
bool is_token_char(char32_t c) {
  return (c >= 0x1800 && c <= 0x18AF) || c == kZwnj || c == kZwj || c == kNnbsp;
}

// Characters skipped when looking for the letter beside an I.
bool is_ignorable(char32_t c) { return (c >= kNirugu && c <= kFvs3) || c == kZwnj || c == kZwj; }

// Reaches beyond kChi, where menksoft's is_consonant stops.
bool is_rule_consonant(char32_t c) { return c >= kNa && c <= 0x1877; }

bool is_fvs123(char32_t c) { return c == kFvs1 || c == kFvs2 || c == kFvs3; }

// Returns at least one field even for a line without tabs, so the caller may read fields[0].
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

std::u32string android_rewrite(std::u32string_view token) {
  // Applies only when the doubled vowel is the whole token.
  if (token == U"\x1824\x1824" || token == U"\x1826\x1826") return U"\x200D" + std::u32string(token);
  std::u32string out;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char32_t c = token[i];
    if (c == kMvs && i + 1 < token.size() && (token[i + 1] == kA || token[i + 1] == kE)) {
      std::size_t after = i + 2;
      const bool selector = after < token.size() && is_fvs123(token[after]);
      if (selector) ++after;
      // The vowel is final at the token's end or before another separator. MVS, A, FVS1 at the end
      // becomes MVS, A.
      if (after == token.size() || token[after] == kNnbsp || token[after] == kMvs) {
        // A genuine vowel separator before a final A or E: its selector goes.
        out.push_back(kMvs);
        out.push_back(token[i + 1]);
        i = after - 1;
        continue;
      }
    }
    if (c != kMvs && c != kNnbsp) {
      out.push_back(c);
      continue;
    }
    // An MVS not followed by a final A or E is written as NNBSP too.
    out.push_back(kNnbsp);
    if (i + 1 >= token.size()) continue;
    const char32_t next = token[i + 1];
    if (next == kI || next == kU || next == kUe) {
      // The vowel itself is copied by the next pass of the loop.
      out.push_back(kZwj);
    } else if (next == kA || next == kDa || next == kYa) {
      out.push_back(next);
      ++i;
      // A selector from FVS1 to FVS3 already there is kept in place of a new one. NNBSP, DA, A
      // becomes NNBSP, DA, FVS1, A.
      if (i + 1 >= token.size() || !is_fvs123(token[i + 1])) out.push_back(kFvs1);
    }
  }
  return out;
}

}  // namespace

Gb2010Table Gb2010Table::parse(std::string_view text) {
  Gb2010Table table;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> fields = split_fields(line);
    if (fields[0].size() != 1 || fields.size() < 2) continue;
    const char kind = fields[0][0];
    // The kinds p and n need exactly two fields; w and f need three and ignore further ones. For w
    // and f a later line with the same key replaces the earlier one.
    if (fields.size() == 2) {
      if (kind == 'p') table.protected_substrings_.emplace_back(fields[1]);
      if (kind == 'n') table.unchanged_words_.emplace(fields[1]);
    } else if (kind == 'w') {
      table.word_replacements_.insert_or_assign(std::string(fields[1]), std::string(fields[2]));
    } else if (kind == 'f') {
      table.context_switches_.insert_or_assign(std::string(fields[1]), fields[2] == "1");
    }
  }
  return table;
}

std::string Gb2010Table::convert_impl(std::string_view text, bool android) const {
  if (text.empty()) return {};
  if (!has_rules() && !android) return std::string(text);
  std::u32string out;
  std::u32string token;
  const auto flush = [&] {
    if (token.empty()) return;
    out += convert_token(token, android);
    token.clear();
  };
  for (char32_t c : utf8::decode(text)) {
    if (is_token_char(c)) {
      token.push_back(c);
    } else {
      flush();
      out.push_back(c);
    }
  }
  // A token that runs to the end of the text has no other character after it to flush it.
  flush();
  return utf8::encode(out);
}

std::u32string Gb2010Table::convert_token(std::u32string_view token, bool android) const {
  std::u32string result(token);
  if (has_rules()) {
    const std::string bytes = utf8::encode(token);
    const auto replacement = word_replacements_.find(bytes);
    if (replacement != word_replacements_.end()) {
      result = utf8::decode(replacement->second);
    } else if (unchanged_words_.contains(bytes) ||
               std::any_of(protected_substrings_.begin(), protected_substrings_.end(),
                           [&](const std::string& p) { return bytes.find(p) != std::string::npos; })) {
      // Left as written.
    } else {
      result = apply_i_rule(token);
    }
  }
  return android ? android_rewrite(result) : result;
}

std::u32string Gb2010Table::apply_i_rule(std::u32string_view token) const {
  std::u32string out;
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] != kI) {
      out.push_back(token[i]);
      continue;
    }
    std::size_t before = i;
    while (before > 0 && is_ignorable(token[before - 1])) --before;
    std::size_t after = i + 1;
    while (after < token.size() && is_ignorable(token[after])) ++after;
    const bool applies = before > 0 && after < token.size() && is_rule_consonant(token[after]) &&
                         token[before - 1] >= kA && token[before - 1] <= kUe;
    if (applies) {
      const std::size_t vowel = before - 1;
      const char32_t v = token[vowel];
      bool add_glide = v == kA || v == kE || v == kO || v == kU;
      if (v == kOe || v == kUe) {
        // After OE and UE the table decides for the exact surrounding text.
        const std::size_t from = vowel >= 2 ? vowel - 2 : 0;
        const std::size_t to = std::min(token.size(), i + 4);
        const auto it = context_switches_.find(utf8::encode(token.substr(from, to - from)));
        add_glide = it != context_switches_.end() && it->second;
      }
      if (add_glide) {
        // The glide goes directly before the I: BA, A, I, NA becomes BA, A, YA, FVS1, I, NA.
        out.push_back(kYa);
        out.push_back(kFvs1);
      }
    }
    out.push_back(kI);
  }
  return out;
}

}  // namespace ime::gb2010
