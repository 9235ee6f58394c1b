#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ime::menksoft {

// One traditional Mongolian word on its way to Menksoft glyph codes. Every
// letter gets one glyph, chosen by its position, the selector written after
// it, its neighbours, the word's vowel class and the glyph already chosen for
// the following letter. Lives for one conversion.
class MongolWord {
 public:
  explicit MongolWord(std::u32string_view chars);

  // The glyph codes of the word in text order. A word without any character
  // outside FVS1..FVS4 and MVS gives nothing.
  std::u32string convertToMenksoftCode();

  // Whether a medial I at `index` takes its double-tooth glyph.
  static bool _contextCallsForDoubleToothI(std::u32string_view chars, std::size_t index, char32_t prev,
                                           char32_t next);

 private:
  enum Position : std::uint8_t { kIsolated, kInitial, kMedial, kFinal };
  enum VowelClass : std::uint8_t { kMasculine, kFeminine, kUnknown };

  // What the rules of one letter see.
  struct Context {
    std::size_t index;
    Position position;
    char32_t letter;
    char32_t selector;  // 0 when none
    char32_t next;      // 0 at the end of the word
    char32_t prev;      // 0 at the start of the word
  };

  Context context_of(std::size_t index, char32_t letter) const;
  // Writes the glyph of one BIRGA, NIRUGU or letter and updates joint and class.
  void shape(const Context& c);
  void shape_vowel(const Context& c);
  void shape_consonant(const Context& c);
  void shape_qa(const Context& c);
  void shape_ga(const Context& c);
  void shape_ga_before_consonant(const Context& c);

  VowelClass class_scan(std::size_t index) const;
  // The known class, or the scan's result, which is then remembered.
  VowelClass resolved_class(std::size_t index);
  bool in_first_syllable(std::size_t index) const;
  // Replaces the glyph written for the following MA or LA by its form after a
  // feminine GA.
  void fix_ma_la_glyph();
  void write(char32_t glyph) { glyphs_.push_back(glyph); }
  char32_t last_glyph() const { return glyphs_.empty() ? 0 : glyphs_.back(); }

  std::u32string chars_;
  std::int64_t first_ = -1;
  std::int64_t last_ = -1;
  char32_t pending_selector_ = 0;
  VowelClass vowel_class_ = kUnknown;
  int joint_ = 1;
  char32_t next_ = 0;
  std::u32string glyphs_;  // in reverse text order while walking
};

}  // namespace ime::menksoft
