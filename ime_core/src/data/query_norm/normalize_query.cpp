/*
 * Folds a query to one spelling per language, so that different ways of typing a word give the
 * same text. Empty, ASCII and plain Cyrillic input takes short cuts where the language allows. The
 * remaining languages with rules are mostly normalised through ICU and then folded letter by
 * letter, while Chinese needs only a byte replacement. Text in a language without rules comes back
 * unchanged. The Kazakh respelling and the Mongolian suffix folding can also be called by
 * themselves.
 */
#include "data/query_norm/normalize_query.h"

#include <optional>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "base/fatal.h"
#include "mongolian/menksoft/menksoft.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace ime::query_norm {
namespace {

enum class Form { kNfc, kNfkc };

// Returns code points, so that callers can fold letter by letter. A failure inside ICU goes to
// `fatal` and is not reported to the caller.
std::u32string normalized(std::string_view text, Form form) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = form == Form::kNfc ? icu::Normalizer2::getNFCInstance(status)
                                                          : icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) fatal("Unicode normalisation data is missing");
  const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  const icu::UnicodeString result = normalizer->normalize(source, status);
  if (U_FAILURE(status)) fatal("Unicode normalisation failed");
  std::string bytes;
  result.toUTF8String(bytes);
  return utf8::decode(bytes);
}

std::string lower_case(const std::u32string& text) {
  icu::UnicodeString source;
  for (const char32_t c : text) source.append(static_cast<UChar32>(c));
  // The root locale keeps the result independent of the device's language; under Turkish rules,
  // for one, "I" would lower differently.
  source.toLower(icu::Locale::getRoot());
  std::string bytes;
  source.toUTF8String(bytes);
  return bytes;
}

bool is_arabic_vowel_mark(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

std::string fold_arabic_script(std::string_view query, bool map_hamza) {
  std::string out;
  // NFKC first turns Arabic presentation forms into base letters, so the mappings below need to
  // name only those.
  for (const char32_t c : normalized(query, Form::kNfkc)) {
    // Drops the tatweel and the vowel marks.
    if (c == 0x0640 || is_arabic_vowel_mark(c)) continue;
    char32_t folded = c;
    if (c == 0x06A9)
      folded = 0x0643;
    else if (c == 0x06CC)
      folded = 0x0649;
    else if (c == 0x0621 && map_hamza)
      folded = 0x0674;
    else if (c == 0x0671)
      folded = 0x0627;
    utf8::append(out, folded);
  }
  return out;
}

// The plain letter a precomposed Kazakh front vowel is spelled with, or 0.
char32_t kazakh_plain_vowel(char32_t c) {
  switch (c) {
    case 0x0675:
      return 0x0627;
    case 0x0676:
      return 0x0648;
    case 0x0677:
      return 0x06C7;
    case 0x0678:
      return 0x0649;
    default:
      return 0;
  }
}

// Respells a word so that its front quality is marked at most once, at the start, instead of on
// each vowel. U+0628 U+0675 becomes U+0674 U+0628 U+0627. A word without precomposed vowels is
// copied as it is.
void append_kazakh_word(std::u32string& out, std::u32string_view word) {
  bool precomposed = false;
  bool marked = !word.empty() && (word.front() == 0x0674 || word.front() == 0x0621);
  std::u32string plain;
  for (const char32_t c : word) {
    const char32_t vowel = kazakh_plain_vowel(c);
    precomposed |= vowel != 0;
    // These letters already show that the word is front, so no mark is added, though its
    // precomposed vowels are still made plain.
    marked |= c == 0x06D5 || c == 0x0643 || c == 0x06AF;
    plain.push_back(vowel != 0 ? vowel : c);
  }
  if (precomposed && !marked) out.push_back(0x0674);
  out += plain;
}

bool has_menksoft_codes(std::string_view query) {
  std::size_t offset = 0;
  while (offset < query.size()) {
    const char32_t c = utf8::next(query, offset);
    if (c >= 0xE234 && c <= 0xE34F) return true;
  }
  return false;
}

std::string fold_pinyin_v(std::string_view query) {
  std::string out(query);
  // Works on bytes, which UTF-8 allows because ASCII values never occur inside longer sequences.
  // Starting at 1 leaves a leading 'v' alone; "jv" becomes "ju", "nv" stays.
  for (std::size_t i = 1; i < out.size(); ++i) {
    const char before = query[i - 1];
    if (query[i] == 'v' && (before == 'j' || before == 'q' || before == 'x' || before == 'y')) out[i] = 'u';
  }
  return out;
}

// The lower case of one Cyrillic letter (U+0400 to U+04FF).
char32_t lower_cyrillic(char32_t c) {
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  if (c == 0x04C0) return 0x04CF;
  // In this stretch the capitals are odd, so U+04C1 becomes U+04C2; in the pairs handled below
  // they are even, so U+04AE becomes U+04AF.
  if (c >= 0x04C1 && c <= 0x04CE) return (c & 1) ? c + 1 : c;
  // U+0482 is a sign without case. The combining marks after it would be shifted here, but
  // fold_plain_cyrillic turns them away before calling.
  if (c >= 0x0460 && c <= 0x04FF && c != 0x04CF && c != 0x0482) return (c & 1) ? c : c + 1;
  return c;
}

// Cyrillic Mongolian typed as it mostly is, ASCII and Cyrillic letters
// without combining marks, is already in NFC: only its case is folded,
// without the round trip through ICU. None for any other text.
std::optional<std::string> fold_plain_cyrillic(std::string_view query) {
  std::string out;
  out.reserve(query.size());
  std::size_t offset = 0;
  while (offset < query.size()) {
    const char32_t c = utf8::next(query, offset);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    } else if (c >= 0x0400 && c <= 0x04FF && !(c >= 0x0483 && c <= 0x0489)) {
      utf8::append(out, lower_cyrillic(c));
    } else {
      // One character outside these ranges discards the partial result and sends the whole query
      // through ICU.
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::string normalize_query(std::string_view lang, std::string_view query) {
  if (query.empty()) return {};
  if (lang == "mn_cyrl") {
    if (auto folded = fold_plain_cyrillic(query)) return std::move(*folded);
  } else if (lang != "zh" && is_ascii(query)) {
    // Every other language's folding leaves ASCII as it is.
    return std::string(query);
  }
  if (lang == "mvf") {
    // The Menksoft codes are private-use characters that NFC leaves alone, so they have to be
    // converted before normalising.
    if (!has_menksoft_codes(query)) return utf8::encode(normalized(query, Form::kNfc));
    return utf8::encode(
        normalized(menksoft::mvf_suffix_sep_to_nnbsp(menksoft::menksoft_to_unicode(query)), Form::kNfc));
  }
  if (lang == "mn_cyrl") return lower_case(normalized(query, Form::kNfc));
  // The respelling must run before NFKC, which would split U+0675 to U+0678 into a letter followed
  // by U+0674 and so hide them from kazakh_plain_vowel.
  if (lang == "kk_arab") return fold_arabic_script(kk_arab_front_spelling(query), true);
  if (lang == "ug") return fold_arabic_script(query, false);
  if (lang == "bo") {
    std::string out;
    for (const char32_t c : normalized(query, Form::kNfc)) {
      if (c == 0x0F8E || c == 0x0F8F) continue;
      // Unifies the two separators to U+0F0B, the one bo_abbrev_key splits on.
      utf8::append(out, c == 0x0F0C ? char32_t{0x0F0B} : c);
    }
    return out;
  }
  if (lang == "zh") return fold_pinyin_v(query);
  return std::string(query);
}

std::string kk_arab_front_spelling(std::string_view text) {
  const std::u32string scalars = utf8::decode(text);
  std::u32string out;
  out.reserve(scalars.size() + 1);
  std::size_t start = 0;
  // The extra step at i == size closes the last word. White space is copied through, and the empty
  // words between adjacent spaces add nothing.
  for (std::size_t i = 0; i <= scalars.size(); ++i) {
    if (i < scalars.size() && !is_white_space(scalars[i])) continue;
    append_kazakh_word(out, std::u32string_view(scalars).substr(start, i - start));
    if (i < scalars.size()) out.push_back(scalars[i]);
    start = i + 1;
  }
  return utf8::encode(out);
}

std::string mvf_norm_suffix_body(std::string_view text) {
  std::u32string out;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const char32_t c = utf8::next(text, offset);
    // Variation selectors go first, so that one after a final U+1836 does not hide it from the
    // check below: U+1836 U+180B ends up as U+1822.
    if (c >= 0x180B && c <= 0x180D) continue;
    out.push_back(c == 0x1823 ? 0x1824 : c == 0x1825 ? 0x1826 : c);
  }
  if (!out.empty() && out.back() == 0x1836) out.back() = 0x1822;
  return utf8::encode(out);
}

}  // namespace ime::query_norm
