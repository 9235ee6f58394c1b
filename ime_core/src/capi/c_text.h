#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace ime::capi {

// Reading text arguments. A view points into the caller's string and is valid
// for the duration of the call only.

// An argument of kind "empty" or "required": null or bytes that are not valid
// UTF-8 read as the empty text, so a null never crashes.
std::string_view text_or_empty(const char* text);

// An argument of kind "absent": null, invalid UTF-8 or the empty text mean
// that no value was given.
std::optional<std::string_view> text_or_absent(const char* text);

// A new NUL-terminated copy owned by the caller, released with
// `ime_free_string`. Throws std::bad_alloc when memory runs out; the C
// functions catch it at their boundary.
char* to_c_string(std::string_view text);

// A new copy of a JSON text, or null when a NUL byte inside would cut it
// short. Throws std::bad_alloc as `to_c_string`.
char* c_text_without_nul(std::string_view json);

// Owns a returned text until the call hands it over with `release`; a call
// that fails halfway releases the texts it made.
class CText {
 public:
  explicit CText(char* text) : text_(text) {}
  CText(const CText&) = delete;
  CText& operator=(const CText&) = delete;
  ~CText();

  char* get() const { return text_; }
  char* release() { return std::exchange(text_, nullptr); }

 private:
  char* text_;
};

}  // namespace ime::capi
