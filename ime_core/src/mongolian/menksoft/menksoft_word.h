#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ime::menksoft {

// One run of Menksoft glyph codes on its way back to Unicode. Each glyph gives
// its letter plus the selector, NIRUGU or word space that its shape implies.
class MenksoftWord {
 public:
  explicit MenksoftWord(std::u32string_view glyphs) : glyphs_(glyphs) {}

  // The Unicode code points of the glyph word; never fails.
  std::u32string convertToUnicode();

 private:
  enum Position : std::uint8_t { kIsolated, kInitial, kMedial, kFinal };

  // Appends the decoding of one letter glyph; returns true when a word space
  // was written after it.
  bool decode_letter(char32_t glyph, char32_t prev, char32_t next);
  bool decode_neighbour_glyph(char32_t glyph, char32_t prev, char32_t next);
  bool holds_masculine_vowel_glyph() const;
  bool first_syllable_vowel_at(std::size_t out_index) const;
  bool after_masculine_vowel() const;

  std::u32string glyphs_;
  Position position_ = kIsolated;
  std::u32string out_;
};

}  // namespace ime::menksoft
