#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/zh_prediction/numeric/arithmetic.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/source/word_id.h"

namespace ime::zh_prediction::source {
class Source;
}

namespace ime::zh_prediction::validation_support {

// Exact, unrounded views of a prediction source for validation tools. Each
// needs the source to itself, and none is meant to run while the engine
// serves queries.

// The target's conditional probability after the context under the
// evidence row, exactly.
Result<numeric::Rational> exact_q(source::Source& source, std::uint64_t evidence,
                                  const source::Context& context, source::WordId target,
                                  numeric::Arithmetic& arithmetic);

// The whole mass (n-gram, evidence and unigram) of the context's strict
// extensions of the prefix by next character, exactly; the interval buckets
// of the same arguments enclose each of these.
Result<std::map<char32_t, numeric::Rational>> exact_buckets(source::Source& source, std::uint64_t evidence,
                                                            const source::Context& context,
                                                            std::string_view prefix,
                                                            std::optional<std::string_view> filter,
                                                            numeric::Arithmetic& arithmetic);

// Every character that some word of the engine's lexicon holds.
std::set<char32_t> fixture_characters(const source::Source& source);

// The evidence row of the context as
// {"evidence_id":I,"denominator_hex":D,"static_numerator_hex":S,"extra":{word:X,...}}
// with the integers in lower-case hexadecimal strings and the words in id
// order. Fails with the catalog's texts, "invalid_evidence_id", the texts of
// `Source::surface` or "cancelled".
Result<std::string> evidence_row_json(source::Source& source, std::string_view context,
                                      const ImeQueryToken* token);

// Whether every word the engine's block list blocks after a word (its
// "block_word" rows) is also in the context mask of all its rows: the first
// map must be contained in the second.
bool block_next_word_subset(const source::Source& source);

}  // namespace ime::zh_prediction::validation_support
