// The Mongolian conversion functions of the C interface. They need no engine,
// never fail and record no message: a null or invalid text reads as empty.

#include <exception>
#include <string>

#include "capi/c_text.h"
#include "ime_core.h"
#include "mongolian/gb2010/gb2010.h"
#include "mongolian/menksoft/menksoft.h"
#include "mongolian/mvf_translit/mvf_translit.h"
#include "text/utf8.h"

namespace {

// Runs a conversion at the C boundary; only running out of memory can make it
// throw, and then the caller gets null.
template <class Convert>
char* convert_text(const char* text, Convert convert) {
  try {
    return ime::capi::to_c_string(convert(ime::capi::text_or_empty(text)));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

extern "C" {

int ime_mvf_detect(const char* text) { return ime::menksoft::detect(ime::capi::text_or_empty(text)); }

char* ime_mvf_to_unicode(const char* text) {
  return convert_text(text, [](std::string_view t) {
    return ime::menksoft::mvf_suffix_sep_to_nnbsp(ime::menksoft::menksoft_to_unicode(t));
  });
}

char* ime_mvf_from_unicode(const char* text) {
  return convert_text(text, [](std::string_view t) { return ime::menksoft::unicode_to_menksoft(t); });
}

int ime_mvf_gb2010_load(const char* text) {
  try {
    return ime::gb2010::load_from_str(ime::capi::text_or_empty(text)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

char* ime_mvf_to_gb2010(const char* text) {
  return convert_text(text, [](std::string_view t) { return ime::gb2010::to_gb2010(t); });
}

char* ime_mvf_to_android(const char* text) {
  return convert_text(text, [](std::string_view t) { return ime::gb2010::to_android(t); });
}

char* ime_mvf_from_latin(const char* keys) {
  return convert_text(keys, [](std::string_view k) {
    const auto word = ime::mvf_translit::latin_reading(k);
    return word ? ime::utf8::encode(*word) : std::string();
  });
}

int ime_mvf_codes_begin_with(const char* text, const char* keys) {
  try {
    return ime::mvf_translit::codes_begin_with(ime::capi::text_or_empty(text), ime::capi::text_or_empty(keys))
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
