/*
 * Decodes a run of glyphs from left to right, taking each glyph's letter from tables and from its
 * neighbours. A fixed whole-word match ends the work early; otherwise the two adjacent glyphs give
 * the position, which picks the form in the glyph's row. Glyphs whose medial reading depends on
 * what stands beside them are settled in a switch. Some rules look back at the output already
 * written, so glyphs must be handled in order, and one object serves a single conversion because
 * the output is moved out at the end.
 */
#include "mongolian/menksoft/menksoft_word.h"

#include <algorithm>
#include <array>

#include "mongolian/menksoft/fixed_words.h"
#include "mongolian/menksoft/letters.h"

namespace ime::menksoft {
namespace {

struct NonLetterGlyph {
  char32_t glyph;
  std::u32string_view unicode;
};

// Rows whose output in one position depends on more than the position.
enum class GlyphRule : std::uint8_t {
  kNone,
  kTwoGlyphFinal,        // final: `alternative` when the word has two glyphs
  kFirstSyllableMedial,  // medial: FVS1 follows unless in the first syllable
  kAfterMasculineFinal,  // final: the form when the nearest vowel is masculine,
                         // `alternative` otherwise
};

struct LetterGlyphRow {
  char32_t first;
  char32_t last;
  // Indexed directly by MenksoftWord::Position, so the order must match that enum.
  std::u32string_view forms[4];  // isolated, initial, medial, final
  bool space;                    // a following word-start glyph begins a new word
  GlyphRule rule;
  std::u32string_view alternative;
};

struct NeighbourGlyphRow {
  char32_t glyph;
  std::u32string_view forms[3];  // isolated, initial, final
};

#include "mongolian/menksoft/glyph_decoding_data.inc"
#include "mongolian/menksoft/word_start_glyphs_data.inc"

bool is_letter_glyph(char32_t g) { return g >= 0xE264 && g <= kMenksoftLast; }
bool is_vowel_glyph(char32_t g) { return g >= 0xE264 && g <= 0xE2B0; }
bool is_masculine_vowel_glyph(char32_t g) {
  return (g >= 0xE264 && g <= 0xE26F) || (g >= 0xE283 && g <= 0xE292);
}
bool is_consonant_glyph(char32_t g) { return g >= 0xE2B1 && g <= kMenksoftLast; }
bool is_ma_glyph(char32_t g) { return g >= 0xE2F1 && g <= 0xE2F6; }
bool is_medial_i_glyph(char32_t g) { return g >= 0xE27E && g <= 0xE280; }
bool is_word_start_glyph(char32_t g) {
  return std::binary_search(std::begin(kWordStartGlyphs), std::end(kWordStartGlyphs), g);
}

const LetterGlyphRow* find_letter_row(char32_t glyph) {
  for (const LetterGlyphRow& row : kLetterGlyphs) {
    if (glyph >= row.first && glyph <= row.last) return &row;
  }
  return nullptr;
}

const NeighbourGlyphRow* find_neighbour_row(char32_t glyph) {
  for (const NeighbourGlyphRow& row : kNeighbourGlyphs) {
    if (row.glyph == glyph) return &row;
  }
  return nullptr;
}

constexpr std::u32string_view kNaFvs1 = U"\x1828\x180B";
constexpr std::u32string_view kNaFvs2 = U"\x1828\x180C";
constexpr std::u32string_view kGaFvs2 = U"\x182D\x180C";
constexpr std::u32string_view kDaFvs1 = U"\x1833\x180B";
constexpr std::u32string_view kIFvs3 = U"\x1822\x180D";
constexpr std::u32string_view kYaFvs1 = U"\x1836\x180B";

}  // namespace

std::u32string MenksoftWord::convertToUnicode() {
  if (glyphs_.empty()) return {};
  if (auto fixed = fixed_menksoft_to_unicode(glyphs_)) return std::u32string(*fixed);
  char32_t prev = 0;
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    const char32_t glyph = glyphs_[i];
    const char32_t next = i + 1 < glyphs_.size() ? glyphs_[i + 1] : 0;
    const bool letter_before = is_letter_glyph(prev);
    const bool letter_after = is_letter_glyph(next);
    position_ = letter_before ? (letter_after ? kMedial : kFinal) : (letter_after ? kInitial : kIsolated);
    bool word_space = false;
    if (glyph == kWordSpaceGlyph) {
      out_.push_back(U' ');
      word_space = true;
    } else if (glyph == kSuffixConnectorGlyph) {
      // With a letter after it the connector opens a suffix and is read as MVS. Without one it is
      // read as NNBSP, the character that unicode_to_menksoft turns into a lone connector.
      out_.push_back(letter_after ? kMvs : kNnbsp);
    } else if (is_letter_glyph(glyph)) {
      word_space = decode_letter(glyph, prev, next);
    } else {
      const auto it = std::find_if(std::begin(kNonLetterGlyphs), std::end(kNonLetterGlyphs),
                                   [&](const NonLetterGlyph& row) { return row.glyph == glyph; });
      if (it != std::end(kNonLetterGlyphs)) {
        out_ += it->unicode;
      } else {
        out_.push_back(glyph);
      }
    }
    // After a written space the next glyph sees no letter before it, so it is decoded as initial
    // or isolated rather than medial or final.
    prev = word_space ? 0 : glyph;
  }
  return std::move(out_);
}

bool MenksoftWord::decode_letter(char32_t glyph, char32_t prev, char32_t next) {
  const LetterGlyphRow* row = find_letter_row(glyph);
  if (row == nullptr) return decode_neighbour_glyph(glyph, prev, next);
  const std::size_t letter_index = out_.size();
  std::u32string_view form = row->forms[position_];
  switch (row->rule) {
    case GlyphRule::kTwoGlyphFinal:
      if (position_ == kFinal && glyphs_.size() == 2) form = row->alternative;
      break;
    case GlyphRule::kAfterMasculineFinal:
      // The form is not in out_ yet, so the vowel found here comes from an earlier glyph.
      if (position_ == kFinal && !after_masculine_vowel()) form = row->alternative;
      break;
    default:
      break;
  }
  out_ += form;
  // letter_index was taken before the form went in, so it names the letter itself. After one
  // consonant the letter stands at index 1 and stays bare; at index 3 or later it gets FVS1.
  if (row->rule == GlyphRule::kFirstSyllableMedial && position_ == kMedial &&
      !first_syllable_vowel_at(letter_index)) {
    out_.push_back(kFvs1);
  }
  if (row->space && (position_ == kInitial || position_ == kMedial) && is_word_start_glyph(next)) {
    out_.push_back(U' ');
    return true;
  }
  return false;
}

bool MenksoftWord::decode_neighbour_glyph(char32_t glyph, char32_t prev, char32_t next) {
  const NeighbourGlyphRow* row = find_neighbour_row(glyph);
  if (row == nullptr) {
    out_.push_back(glyph);
    return false;
  }
  if (position_ != kMedial) {
    // The row has no medial form, so kFinal, which is 3, maps to slot 2, while isolated and
    // initial are already 0 and 1.
    out_ += row->forms[position_ == kFinal ? 2 : position_];
    return false;
  }
  const bool vowel_before = is_vowel_glyph(prev);
  const bool vowel_after = is_vowel_glyph(next);
  switch (glyph) {
    case 0xE27E:
    case 0xE27F:
      // Two of these glyphs after a vowel stand for one letter: the first writes nothing and the
      // second, followed by another kind of glyph, writes it. Vowel, 0xE27E, 0xE27E, consonant
      // thus gives a single I.
      if (vowel_before && (is_medial_i_glyph(next) || next == 0xE321)) break;
      if (prev >= 0xE264 && prev <= 0xE26F && is_ma_glyph(next)) {
        out_ += kIFvs3;
      } else {
        out_.push_back(kI);
      }
      break;
    case 0xE2B7:
    case 0xE2B9:
    case 0xE2BF:
      // MongolWord gives a plain medial NA before a vowel 0xE2B7 or 0xE2B9, so FVS1 is needed only
      // when no vowel follows.
      out_ += vowel_after ? std::u32string_view(U"\x1828") : kNaFvs1;
      break;
    case 0xE2B8:
    case 0xE2BA:
    case 0xE2C0:
      out_ += vowel_before && vowel_after ? kNaFvs2 : std::u32string_view(U"\x1828");
      break;
    case 0xE2D8:
    case 0xE2DC:
      out_.push_back(vowel_after ? kQa : kGa);
      break;
    case 0xE2DA:
    case 0xE2DD:
    case 0xE2DF:
      // The whole run is searched, so a masculine vowel glyph after this one counts as well as one
      // before it.
      if (holds_masculine_vowel_glyph() && is_consonant_glyph(next)) {
        out_ += kGaFvs2;
      } else {
        out_.push_back(kQa);
      }
      break;
    case 0xE2EB:
    case 0xE2ED:
    case 0xE2EF:
    case 0xE2F0: {
      const bool feminine_after = (next >= 0xE270 && next <= 0xE282) || (next >= 0xE293 && next <= 0xE2B0);
      // FVS2 marks a GA whose shape goes against the masculine vowels of its word, where
      // MongolWord would give a plain GA another glyph, such as 0xE2EE after A. Before a feminine
      // vowel glyph plain GA takes this kind of shape by itself.
      if (!feminine_after && holds_masculine_vowel_glyph() && (vowel_before || vowel_after)) {
        out_ += kGaFvs2;
      } else {
        out_.push_back(kGa);
      }
      break;
    }
    case 0xE310:
    case 0xE313:
      out_ += vowel_after ? std::u32string_view(U"\x1833") : kDaFvs1;
      break;
    case 0xE314:
      out_ += vowel_after ? kDaFvs1 : std::u32string_view(U"\x1833");
      break;
    case 0xE321:
      // The pairing rule of 0xE27E again. In 0xE321 0xE321 after a vowel, the second has no vowel
      // glyph before it, so it is the one that writes YA.
      if (vowel_before && (is_medial_i_glyph(next) || next == 0xE321)) break;
      out_ += kYaFvs1;
      break;
  }
  return false;
}

bool MenksoftWord::holds_masculine_vowel_glyph() const {
  return std::any_of(glyphs_.begin(), glyphs_.end(), is_masculine_vowel_glyph);
}

// True when the letter at `out_index` of this word's output opens the word or
// follows its first consonant (with at most one selector between).
bool MenksoftWord::first_syllable_vowel_at(std::size_t out_index) const {
  if (out_index == 0) return true;
  if (out_index == 1) return is_consonant(out_[0]);
  if (out_index == 2) return is_consonant(out_[0]) && is_fvs(out_[1]);
  return false;
}

bool MenksoftWord::after_masculine_vowel() const {
  for (std::size_t i = out_.size(); i-- > 0;) {
    const char32_t c = out_[i];
    if (c == kA || c == kO || c == kU) return true;
    if (c == kE || c == kOe || c == kUe || c == kEe) return false;
  }
  return false;
}

}  // namespace ime::menksoft
