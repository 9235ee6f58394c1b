#include "ime_core.h"

#include <exception>

#include "capi/query_token_handle.h"

extern "C" {

ImeQueryToken* ime_query_token_new(void) {
  // No exception may cross the C boundary; running out of memory here ends
  // the process.
  try {
    return new ImeQueryToken();
  } catch (...) {
    std::terminate();
  }
}

void ime_query_token_cancel(ImeQueryToken* token) {
  if (token != nullptr) token->cancel();
}

void ime_query_token_free(ImeQueryToken* token) { delete token; }

}  // extern "C"
