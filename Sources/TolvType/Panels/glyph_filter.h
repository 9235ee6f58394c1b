#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolv::app {

// Whether the installed fonts draw a string the way it should look, so that
// the emoji panel never offers a box, a missing glyph or a split sequence:
// an emoji must come out as one glyph of the colour emoji font (the font
// provider's, which the views draw emoji in), a symbol or
// a kaomoji in real glyphs of any font. Answers and filtered lists are kept
// for the life of the process; fonts installed meanwhile change no earlier
// answer.
//
// Any thread may call it.
struct GlyphFilter {
  // `text` (UTF-8) drawn as an emoji (`emoji` true) or as text. The empty
  // string is never drawable.
  static bool renderable(std::string_view text, bool emoji);
  // The items that are `renderable`, in their order, kept under `key`: a
  // later call with the same key returns that list whatever items it passes.
  static std::vector<std::string> filter(const std::string& key, const std::vector<std::string>& items,
                                         bool emoji);
};

}  // namespace tolv::app
