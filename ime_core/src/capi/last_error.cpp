/*
 * Holds one optional message per thread: a failing call stores it through set_error, and
 * ime_last_error reads it.
 */
#include "capi/last_error.h"

#include <optional>
#include <string>

#include "ime_core.h"

namespace ime::capi {
namespace {

thread_local std::optional<std::string> tls_last_error;

}  // namespace

void set_error(std::string_view message) {
  // The text is built apart from the slot, so a message that points into the stored text is read
  // whole before being replaced.
  std::string text;
  text.reserve(message.size());
  for (char c : message) {
    if (c == '\0') {
      text += "\xEF\xBF\xBD";
    } else {
      text.push_back(c);
    }
  }
  tls_last_error = std::move(text);
}

void clear_error() { tls_last_error.reset(); }

const char* last_error() { return tls_last_error ? tls_last_error->c_str() : nullptr; }

}  // namespace ime::capi

extern "C" const char* ime_last_error(void) { return ime::capi::last_error(); }
