/*
 * Reads incoming C strings as checked UTF-8 views and makes the malloc'd copies that go back to
 * the caller. A returned text ends in ime_free_string, which CText also uses, so it must come from
 * malloc.
 */
#include "capi/c_text.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "ime_core.h"
#include "text/utf8.h"

namespace ime::capi {

std::string_view text_or_empty(const char* text) {
  if (text == nullptr) return {};
  const std::string_view view(text);
  return utf8::is_valid(view) ? view : std::string_view{};
}

std::optional<std::string_view> text_or_absent(const char* text) {
  const std::string_view view = text_or_empty(text);
  if (view.empty()) return std::nullopt;
  return view;
}

char* to_c_string(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  // An empty view may hold a null data pointer, which memcpy must not receive even for zero bytes.
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

char* c_text_without_nul(std::string_view json) {
  return json.find('\0') == std::string_view::npos ? to_c_string(json) : nullptr;
}

CText::~CText() { ime_free_string(text_); }

}  // namespace ime::capi

extern "C" void ime_free_string(char* text) { std::free(text); }
