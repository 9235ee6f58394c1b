/*
 * Converts text both ways between Unicode Mongolian and Menksoft glyph codes by cutting it into
 * words and handing each to a shaper or a decoder. Towards glyphs, a run of Mongolian characters
 * is cut at MVS, and each word is looked up in the fixed table before MongolWord shapes it. The
 * other way, glyphs gather into a word until a separator glyph or a character outside Menksoft
 * ends it, and MenksoftWord decodes the word. Everything between the UTF-8 decoding and the final
 * encoding works on whole code points.
 */
#include "mongolian/menksoft/menksoft.h"

#include <algorithm>
#include <vector>

#include "mongolian/menksoft/fixed_words.h"
#include "mongolian/menksoft/letters.h"
#include "mongolian/menksoft/menksoft_word.h"
#include "mongolian/menksoft/mongol_word.h"
#include "text/utf8.h"

namespace ime::menksoft {
namespace {

struct CodePair {
  char32_t unicode;
  char32_t menksoft;
};

#include "mongolian/menksoft/punctuation_data.inc"

bool is_extended_letter(char32_t c) { return c >= 0x1843 && c <= 0x18AA; }

// The range up to 0x18AA takes in the extended letters too, so one of them stays in the same run
// as its neighbours and that whole run is then copied unchanged.
bool is_run_char(char32_t c) {
  return c == kBirga || (c >= kNirugu && c <= kFvs4) || (c >= kA && c <= 0x18AA) || c == kNnbsp;
}

// kPunctuation must stay sorted by its unicode field, or the binary search misses entries. A
// character without an entry comes back as it is.
char32_t punctuation_glyph(char32_t c) {
  const auto it = std::lower_bound(std::begin(kPunctuation), std::end(kPunctuation), c,
                                   [](const CodePair& p, char32_t key) { return p.unicode < key; });
  return it != std::end(kPunctuation) && it->unicode == c ? it->menksoft : c;
}

struct Word {
  std::size_t start;  // position in the run
  std::u32string chars;
};

// Cuts a run (NNBSP already read as MVS) into words: an MVS starts a new word
// unless it separates a lone final A or E, which stays with the word before.
std::vector<Word> cut_words(std::u32string_view run) {
  std::vector<Word> words;
  Word current{0, {}};
  const auto close = [&] {
    if (!current.chars.empty()) words.push_back(std::move(current));
    current = Word{0, {}};
  };
  for (std::size_t j = 0; j < run.size();) {
    const char32_t c = run[j];
    if (c != kMvs) {
      if (current.chars.empty()) current.start = j;
      current.chars.push_back(c);
      ++j;
      continue;
    }
    const bool vowel_follows = j + 1 < run.size() && (run[j + 1] == kA || run[j + 1] == kE);
    // run[j + 2] is read only when the vowel is not the last character, so it stays in bounds.
    // With letters X and Y, X MVS A gives one word, while X MVS A Y gives the words X and MVS A Y.
    if (vowel_follows && (j + 1 == run.size() - 1 || run[j + 2] == kMvs)) {
      if (current.chars.empty()) current.start = j;
      current.chars.push_back(kMvs);
      current.chars.push_back(run[j + 1]);
      close();
      j += 2;
      continue;
    }
    close();
    current.start = j;
    current.chars.push_back(kMvs);
    ++j;
  }
  close();
  return words;
}

void convert_run(std::u32string_view run_as_read, std::u32string& out) {
  std::u32string run(run_as_read);
  std::replace(run.begin(), run.end(), kNnbsp, kMvs);
  for (const Word& word : cut_words(run)) {
    const bool only_marks = std::all_of(word.chars.begin(), word.chars.end(), is_selector_or_mvs);
    // Both separators are MVS in run by now, so only run_as_read tells them apart; word.start is
    // valid there because the replacement keeps the length. A bare MVS falls through and, unless
    // the fixed table has it, vanishes, since MongolWord returns nothing for a word of marks.
    if (only_marks && run_as_read[word.start] == kNnbsp) {
      out.push_back(kSuffixConnectorGlyph);
    } else if (auto fixed = fixed_unicode_to_menksoft(word.chars)) {
      out += *fixed;
    } else {
      out += MongolWord(word.chars).convertToMenksoftCode();
    }
  }
}

}  // namespace

std::string unicode_to_menksoft(std::string_view text) {
  const std::u32string in = utf8::decode(text);
  std::u32string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    if (!is_run_char(in[i])) {
      out.push_back(punctuation_glyph(in[i]));
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < in.size() && is_run_char(in[end])) ++end;
    const std::u32string_view run(in.data() + i, end - i);
    // Runs with letters of the extended scripts have no Menksoft glyphs, and
    // a run of bare selectors has nothing to shape: both stay as written.
    if (std::any_of(run.begin(), run.end(), is_extended_letter) ||
        std::all_of(run.begin(), run.end(), is_fvs)) {
      out += run;
    } else {
      convert_run(run, out);
    }
    i = end;
  }
  return utf8::encode(out);
}

void _appendMenksoftWord(std::u32string& out, std::u32string_view glyph_word) {
  // The decoder looks the whole word up in the fixed tables first.
  out += MenksoftWord(glyph_word).convertToUnicode();
}

std::string menksoft_to_unicode(std::string_view text) {
  std::u32string out;
  std::u32string word;
  const auto flush = [&] {
    if (!word.empty()) _appendMenksoftWord(out, word);
    word.clear();
  };
  for (char32_t c : utf8::decode(text)) {
    // Either separator glyph ends the word before it and becomes the first glyph of the next, so
    // MenksoftWord sees it in front of the letters it belongs to.
    if (c == kWordSpaceGlyph || c == kSuffixConnectorGlyph) {
      flush();
      word.push_back(c);
    } else if (is_menksoft(c)) {
      word.push_back(c);
    } else {
      flush();
      out.push_back(c);
    }
  }
  flush();
  return utf8::encode(out);
}

std::string mvf_suffix_sep_to_nnbsp(std::string_view text) {
  std::u32string chars = utf8::decode(text);
  const auto is_letter = [&](std::size_t k) {
    return k < chars.size() && chars[k] >= kA && chars[k] <= 0x1877;
  };
  // Decisions look at the following characters only, which are never changed,
  // so the rewrite can happen in place.
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k] != kMvs) continue;
    const bool two_letters = is_letter(k + 1) && is_letter(k + 2);
    const bool lone_other_letter =
        is_letter(k + 1) && chars[k + 1] != kA && chars[k + 1] != kE && !is_letter(k + 2);
    if (two_letters || lone_other_letter) chars[k] = kNnbsp;
  }
  return utf8::encode(chars);
}

int detect(std::string_view text) {
  bool mongolian = false;
  bool menksoft = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const char32_t c = utf8::next(text, i);
    if (c >= 0x1800 && c <= 0x18AF) mongolian = true;
    if (is_menksoft(c)) menksoft = true;
  }
  return (menksoft ? 2 : 0) + (mongolian ? 1 : 0);
}

}  // namespace ime::menksoft
