#pragma once

#include <string>
#include <string_view>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/zh_composition/zh_composition.h"

namespace ime::zh_composition {

// The JSON name of a span kind: "syllable", "open", "abbreviated",
// "corrected", "raw" or "separator".
std::string_view span_kind_name(SpanKind kind);

// {"keys":..,"spans":[{"start":..,"end":..,"kind":..,"text":..},...]},
// compact; QueryCancelled when the token fired (tested before each span and
// once at the end).
Result<std::string, QueryCancelled> zh_composition_json_controlled(const ZhComposition& composition,
                                                                   const ImeQueryToken* token);

}  // namespace ime::zh_composition
