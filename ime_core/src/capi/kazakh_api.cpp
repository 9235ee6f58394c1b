// The Kazakh spelling of the C interface: needs no engine and never fails.

#include "capi/c_text.h"
#include "data/query_norm/normalize_query.h"
#include "ime_core.h"

extern "C" {

char* ime_kk_arab_spelling(const char* text) {
  try {
    return ime::capi::to_c_string(ime::query_norm::kk_arab_front_spelling(ime::capi::text_or_empty(text)));
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
