#pragma once

#include <optional>
#include <string_view>

#include "TolvCore/Session/key_layout.h"
#include "TolvCore/Session/key_stroke.h"

namespace tolv::core {

// Raw key events of the host to key strokes, through the language's layout.
namespace KeyTranslator {

// None: the key is not one the input method types or handles.
std::optional<KeyStroke> stroke(const RawKey& raw, const std::optional<KeyLayout>& layout, bool commaPeriodPaging);
// Whether Caps Lock shifts the key: letters with a distinct capital, in the
// scripts that have capitals.
bool capsSelectsShift(std::string_view keyName, const KeyLayout& layout);
// The digit a physical key stands for, unshifted only; from the key's name,
// not its output.
std::optional<int> digit(std::string_view keyName, bool shifted);

}  // namespace KeyTranslator

}  // namespace tolv::core
