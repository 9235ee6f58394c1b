/*
 * Wraps the engine's C text functions for callers that use C++ strings. The four conversions share
 * one helper that copies the engine's reply and frees it, and encode picks among them by output
 * encoding. The Latin functions turn down input holding a NUL instead of cutting it short.
 */
#include "TolvCore/Engine/mvf_encoder.h"

#include <ime_core.h>

namespace tolv::core::MvfEncoder {

namespace {

// The engine reads a NUL-terminated text, so it sees `text` up to its first NUL.
std::string untilNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

// A null reply gives back the whole input, including what follows a NUL, whereas a converted text
// covers just the part before it.
std::string convert(std::string_view text, char* (*engineFunction)(const char*)) {
  char* converted = engineFunction(untilNul(text).c_str());
  if (converted == nullptr) return std::string(text);
  std::string result(converted);
  ime_free_string(converted);
  return result;
}

}  // namespace

std::optional<Detected> detectedFromCode(std::int32_t code) {
  // The cast below is meaningful just for the enum's values, 0 to 3. A code of 4 or -1 gives
  // nullopt, which detect turns into none.
  if (code < 0 || code > 3) return std::nullopt;
  return static_cast<Detected>(code);
}

Detected detect(std::string_view text) {
  return detectedFromCode(ime_mvf_detect(untilNul(text).c_str())).value_or(Detected::none);
}

std::string toUnicode(std::string_view text) { return convert(text, ime_mvf_to_unicode); }
std::string toMenksoft(std::string_view text) { return convert(text, ime_mvf_from_unicode); }
std::string toGB2010(std::string_view text) { return convert(text, ime_mvf_to_gb2010); }
std::string toAndroidLegacy(std::string_view text) { return convert(text, ime_mvf_to_android); }

std::optional<std::string> fromLatin(std::string_view keys) {
  // A NUL would hide the keys after it from the engine.
  if (keys.find('\0') != std::string_view::npos) return std::nullopt;
  char* read = ime_mvf_from_latin(std::string(keys).c_str());
  if (read == nullptr) return std::nullopt;
  std::string word(read);
  ime_free_string(read);
  // An empty reading counts as no word, so a returned value holds at least one byte.
  if (word.empty()) return std::nullopt;
  return word;
}

bool latinCodesBeginWith(std::string_view text, std::string_view keys) {
  if (text.find('\0') != std::string_view::npos || keys.find('\0') != std::string_view::npos) return false;
  return ime_mvf_codes_begin_with(std::string(text).c_str(), std::string(keys).c_str()) != 0;
}

bool loadGB2010Table(std::string_view tsv) { return ime_mvf_gb2010_load(untilNul(tsv).c_str()) != 0; }

std::string encode(std::string_view text, MongolianEncoding encoding) {
  if (text.empty()) return {};
  switch (encoding) {
    case MongolianEncoding::unicode: return std::string(text);
    case MongolianEncoding::gb2010: return toGB2010(text);
    case MongolianEncoding::androidLegacy: return toAndroidLegacy(text);
    case MongolianEncoding::menksoft: return toMenksoft(text);
  }
  // Reached when the value matches none of the cases above; the text comes back unchanged.
  return std::string(text);
}

}  // namespace tolv::core::MvfEncoder
