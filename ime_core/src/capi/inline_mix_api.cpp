// The inline-mix function of the C interface: where an English word and emoji
// join a Chinese candidate list. It needs no engine.

#include <string_view>

#include "capi/boundary.h"
#include "capi/c_text.h"
#include "capi/last_error.h"
#include "engine/inline_mix/plan.h"
#include "ime_core.h"
#include "text/utf8.h"

extern "C" {

char* ime_zh_inline_mix(const char* request) {
  return ime::capi::guarded<char*>(nullptr, [&]() -> char* {
    if (request == nullptr) {
      ime::capi::set_error("inline mix request is NULL");
      return nullptr;
    }
    const std::string_view text(request);
    if (!ime::utf8::is_valid(text)) {
      ime::capi::set_error("inline mix request is not UTF-8");
      return nullptr;
    }
    auto plan = ime::inline_mix::plan_json(text);
    if (!plan) {
      ime::capi::set_error(plan.error().message);
      return nullptr;
    }
    if (plan->find('\0') != std::string::npos) {
      ime::capi::set_error("inline mix response contains NUL");
      return nullptr;
    }
    return ime::capi::to_c_string(*plan);
  });
}

}  // extern "C"
