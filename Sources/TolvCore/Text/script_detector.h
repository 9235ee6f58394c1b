#pragma once

#include <optional>
#include <string_view>

namespace tolv::core {

// Guesses the input language of a text from the scripts of its characters, so
// that translation can take "auto" as its source and views can pick a font
// that covers the text. Pure; any thread.
namespace ScriptDetector {

// The code of the input language whose script has the most characters: "mvf",
// "mn_cyrl", "bo", "zh", "ug" or "kk_arab". None for a text without a counted
// character (Latin letters, digits, spaces, punctuation and emoji are not
// counted), for Han-range text without an ideograph, and for Arabic-script
// text whose Uyghur and Kazakh marker letters are both absent or both present.
// Ill-formed UTF-8 bytes are not counted. The view points at static storage.
std::optional<std::string_view> detect(std::string_view text);

// Whether a character counts as Chinese script: an ideograph, CJK punctuation
// or a full-width form. Text of this script is written without spaces.
bool isHan(char32_t scalar);

}  // namespace ScriptDetector

}  // namespace tolv::core
