// Learning from committed text through the C interface.

#include <optional>
#include <string>

#include "capi/boundary.h"
#include "capi/c_text.h"
#include "text/context_list.h"
#include "capi/engine_handle.h"
#include "capi/last_error.h"
#include "ime_core.h"

namespace {

using ime::ctx_split;
using ime::capi::text_or_absent;
using ime::capi::text_or_empty;

// Every learning call of the C interface passes this decay factor.
constexpr double kDecay = 0.999;

}  // namespace

extern "C" {

void ime_learn(ImeEngine* engine, const char* words) {
  if (engine == nullptr) return;
  // Null or invalid words read as the empty text and still reach the engine. The function returns
  // nothing, so an exception shows only in the last error, which is not cleared on entry: an older
  // message may still be there after a success.
  ime::capi::guarded([&] { engine->engine.learn(ctx_split(text_or_empty(words)), kDecay); });
}

void ime_learn_incremental(ImeEngine* engine, const char* words, const char* context) {
  if (engine == nullptr) return;
  ime::capi::guarded([&] {
    engine->engine.learn_incremental(ctx_split(text_or_empty(words)), ctx_split(text_or_empty(context)),
                                     kDecay);
  });
}

int ime_learn_committed(ImeEngine* engine, const char* words, const char* context, const char* zh_text,
                        const char* zh_reading) {
  return ime::capi::guarded(-1, [&] {
    if (engine == nullptr) {
      ime::capi::set_error(ime::capi::kNullEngine);
      return -1;
    }
    std::optional<ime::engine::ZhCompositionText> composition;
    const auto text = text_or_absent(zh_text);
    const auto reading = text_or_absent(zh_reading);
    // The composition counts only as a pair. With a text but a null or empty reading, it stays
    // absent, and learn_committed still runs on the words and context.
    if (text && reading)
      composition = ime::engine::ZhCompositionText{std::string(*text), std::string(*reading)};
    const auto learned = engine->engine.learn_committed(
        ctx_split(text_or_empty(words)), ctx_split(text_or_empty(context)), kDecay, composition);
    if (!learned) {
      ime::capi::set_error("用户模型保存失败: " + learned.error().message);
      return -1;
    }
    // Both 1 and 0 are successes that pass on the engine's answer; a null engine, a failed save or
    // an exception gives -1 with a message.
    return *learned ? 1 : 0;
  });
}

int ime_zh_learn_composition(ImeEngine* engine, const char* text, const char* reading) {
  if (engine == nullptr) return 0;
  return ime::capi::guarded(0, [&] {
    const auto outcome = engine->engine.zh_learn_composition(text_or_empty(text), text_or_empty(reading));
    // Each outcome other than kDeclined gives 1. A 0 may also mean a null engine, for which
    // nothing is recorded, or an exception, whose text becomes the last error.
    return outcome == ime::engine::ZhLearnOutcome::kDeclined ? 0 : 1;
  });
}

}  // extern "C"
