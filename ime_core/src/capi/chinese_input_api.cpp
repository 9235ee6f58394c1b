// The Chinese input asset functions of the C interface: compositions for the
// host before, or without, the full Chinese engine.

#include <algorithm>
#include <memory>
#include <string_view>

#include "base/result.h"
#include "capi/boundary.h"
#include "capi/c_text.h"
#include "capi/engine_handle.h"
#include "capi/last_error.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "ime_core.h"
#include "text/utf8.h"

// A handle is one shared reference to immutable assets: every handle given
// out is a new cell, and the assets go with their last reference, whether a
// handle, an engine or a composition in progress holds it.
struct ImeChineseInput {
  std::shared_ptr<const ime::zh_input_preview::ChineseInputAssets> assets;
};

namespace {

using ime::zh_input_preview::ChineseInputAssets;
using ime::zh_input_preview::InputComposeOptions;

// Records the message and passes the value through, so a failing branch is a single return. T
// follows the value: with nullptr it is the null pointer type, which is why the lambdas that
// return handles or strings spell out their return type.
template <class T>
T failed(std::string_view message, T value) {
  ime::capi::set_error(message);
  return value;
}

// A path or key argument: present and UTF-8.
ime::Result<std::string_view> text(const char* argument) {
  if (argument == nullptr) return ime::fail("null input asset path/key");
  const std::string_view view(argument);
  if (!ime::utf8::is_valid(view)) return ime::fail("invalid UTF-8 input asset path/key");
  return view;
}

ImeChineseInput* new_handle(std::shared_ptr<const ChineseInputAssets> assets) {
  return new ImeChineseInput{std::move(assets)};
}

}  // namespace

extern "C" {

ImeChineseInput* ime_chinese_input_open(const char* lexicon_path, const char* asset_path,
                                        const uint8_t* installed_sha256) {
  return ime::capi::guarded<ImeChineseInput*>(nullptr, [&]() -> ImeChineseInput* {
    const auto lexicon = text(lexicon_path);
    const auto asset = text(asset_path);
    // Both paths are read before either is judged, and one message covers both. The more exact
    // text inside the failed result is not recorded.
    if (!lexicon || !asset) return failed("invalid Chinese input asset paths", nullptr);
    if (installed_sha256 == nullptr)
      return failed("Chinese input asset requires installed file SHA", nullptr);
    ime::Sha256Digest expected{};
    // The pointer comes without a length: the caller must supply a whole SHA-256 digest, 32 raw
    // bytes and not hex text.
    std::copy_n(installed_sha256, expected.size(), expected.begin());
    auto assets = ChineseInputAssets::load(*lexicon, *asset, expected, nullptr);
    if (!assets) return failed(assets.error().message, nullptr);
    return new_handle(std::move(assets).value());
  });
}

ImeChineseInput* ime_chinese_input_from_engine(const ImeEngine* engine) {
  return ime::capi::guarded<ImeChineseInput*>(nullptr, [&]() -> ImeChineseInput* {
    if (engine == nullptr) return failed("null Chinese engine handle", nullptr);
    // The engine is only borrowed. The new handle holds its own shared reference to the assets, so
    // it stays usable after the engine handle is freed.
    auto assets = engine->engine.prepare_chinese_input_controlled(nullptr);
    if (!assets) return failed(assets.error().message, nullptr);
    return new_handle(std::move(assets).value());
  });
}

ImeChineseInput* ime_chinese_input_retain(const ImeChineseInput* input) {
  return ime::capi::guarded<ImeChineseInput*>(nullptr, [&]() -> ImeChineseInput* {
    if (input == nullptr) return failed("null Chinese input handle", nullptr);
    // Copies the shared pointer, not the assets. The result is a separate cell that needs its own
    // ime_chinese_input_free, in any order with the original.
    return new_handle(input->assets);
  });
}

int ime_chinese_input_attach_engine(const ImeChineseInput* input, ImeEngine* engine) {
  return ime::capi::guarded(0, [&] {
    if (input == nullptr || engine == nullptr) return failed("null Chinese input/engine handle", 0);
    // The engine gets a shared reference, so the input handle stays with the caller and still has
    // to be freed. The result is 1 on success and 0 for a null handle, a refused installation or
    // an exception.
    const auto installed = engine->engine.install_chinese_input_assets(input->assets);
    if (!installed) return failed(installed.error().message, 0);
    return 1;
  });
}

char* ime_chinese_input_compose(const ImeChineseInput* input, const char* keys, uint32_t layout,
                                uint32_t fuzzy_mask, uint32_t edit_enabled) {
  return ime::capi::guarded<char*>(nullptr, [&]() -> char* {
    // Layouts run from 0 to kLayoutCount - 1, and the edit switch takes only 0 or 1, so 2 is
    // refused and not read as true. The fuzzy mask goes on to the composer unchecked.
    if (input == nullptr || layout >= ime::pinyin::kLayoutCount || edit_enabled > 1)
      return failed("invalid Chinese input composition request", nullptr);
    // Null keys are refused, but an empty string is valid text and reaches compose_json.
    const auto typed = text(keys);
    if (!typed) return failed(typed.error().message, nullptr);
    const InputComposeOptions options{layout, fuzzy_mask, edit_enabled == 1};
    auto json = input->assets->compose_json(*typed, options, nullptr);
    if (!json) return failed(json.error().message, nullptr);
    return ime::capi::to_c_string(*json);
  });
}

// Takes the address of the handle so that it can be cleared: a second call on the same slot does
// nothing. Another copy of the pointer is not cleared and dangles from then on.
void ime_chinese_input_free(ImeChineseInput** slot) {
  if (slot == nullptr || *slot == nullptr) return;
  delete *slot;
  *slot = nullptr;
}

}  // extern "C"
