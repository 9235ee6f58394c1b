#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "certified/zh_prediction/prediction_error.h"
#include "certified/zh_prediction/prediction_page.h"
#include "certified/zh_prediction/scaled/interval.h"

// The texts in which a prediction leaves the engine. The host parses them, so
// they are written byte for byte the same every time: no white space,
// members in a fixed order, integers in decimal, doubles as their shortest
// round-trip digits without an exponent (1.0 is 1).
namespace ime::zh_prediction {

// A JSON string literal: '"', '\' escaped, \n \r \t, every other character
// below U+0020 as \u00xx in lower case, everything else as its UTF-8.
std::string json_string(std::string_view text);

// {"lo":{"mantissa":…,"exponent2":…},"hi":{…}}
std::string interval_json(const scaled::Interval& interval);

// [{"w":…,"s":…,"t":…},…] with the tokens joined by U+001F. Fails only when
// the token is set before an item or after the last (a cancellation, also
// for an empty page) or when the item list cannot be allocated.
Result<std::string, PredictionError> page_json(const PredictionPage& page, const ImeQueryToken* token);

// [{"w":…,"probability":…,"utility":…,"marginal_gain":…},…] in page order,
// with the failures of `page_json`.
Result<std::string, PredictionError> metadata_json(const PredictionPage& page, const ImeQueryToken* token);

// Every counter of the record by name, the missing limit as null.
std::string exact_stats_json(const numeric::ExactStats& stats);

// The numeric members of a search certificate, without braces:
// "proof_kind":"rational","exact_proof":<the proof's JSON> when the
// certificate carries an exact proof, "proof_kind":"interval","exact_proof":null
// when it does not.
std::string certificate_numeric_json(std::optional<std::string_view> exact_proof_json);

}  // namespace ime::zh_prediction
