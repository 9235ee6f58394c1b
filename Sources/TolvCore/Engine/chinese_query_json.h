#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/chinese_prediction_metadata.h"
#include "TolvCore/Engine/chinese_syllable.h"

namespace tolv::core {

// Readers of the two side texts of a Chinese query: the syllables of an
// analysis and the certified numbers of a prediction. Each is a JSON array
// of objects whose named keys must all be there with the right types; other
// keys are left unread, so the engine may add to the objects. Integers
// (start, end, exponent2) may be written with a zero fraction ("3.0").
namespace ChineseQueryJson {

struct DecodeError {
  std::string message;  // Chinese, names the text, the item and the fault

  const std::string& description() const { return message; }
  friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

// [{"w": string, "s": number, "start": integer, "end": integer}, ...]
Result<std::vector<ChineseSyllable>, DecodeError> parseSyllables(std::string_view json);

// [{"w": string, "probability": I, "utility": I, "marginal_gain": I}, ...]
// with I = {"lo": B, "hi": B} and B = {"mantissa": number, "exponent2": integer}.
Result<std::vector<ChinesePredictionMetadata>, DecodeError> parsePredictionMetadata(std::string_view json);

}  // namespace ChineseQueryJson

}  // namespace tolv::core
