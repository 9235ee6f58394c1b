/*
 * Turns a prediction source's internal state into exact values, character sets and JSON text. The
 * probability functions pass the caller's arithmetic on to the source and return rationals, so
 * nothing here rounds to a double. Failures from the source leave through the IME_TRY macros,
 * while the lexicon and block-list functions read the engine's loaded assets and return plain
 * values.
 */
#include "engine/zh_prediction/validation_support/source_views.h"

#include <string>

#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/prediction_json.h"
#include "engine/engine/engine.h"
#include "engine/zh_prediction/source/source.h"
#include "text/utf8.h"

namespace ime::zh_prediction::validation_support {

Result<numeric::Rational> exact_q(source::Source& source, std::uint64_t evidence,
                                  const source::Context& context, source::WordId target,
                                  numeric::Arithmetic& arithmetic) {
  return source.q_numeric(evidence, context, target, arithmetic);
}

Result<std::map<char32_t, numeric::Rational>> exact_buckets(source::Source& source, std::uint64_t evidence,
                                                            const source::Context& context,
                                                            std::string_view prefix,
                                                            std::optional<std::string_view> filter,
                                                            numeric::Arithmetic& arithmetic) {
  IME_TRY_ASSIGN(factors, source.factors_numeric<numeric::Rational>(evidence, context, prefix, filter,
                                                                    std::nullopt, arithmetic));
  // The unigram share is added into the same projection as the other factors, so it must be in
  // before the buckets are read. A zero weight would add nothing, so that pass is skipped.
  if (!factors.unigram_weight.is_zero()) {
    IME_TRY(
        source.add_unigram(factors.projection, *factors.prefix, factors.unigram_weight, false, arithmetic));
  }
  std::map<char32_t, numeric::Rational> buckets;
  for (const auto& entry : factors.projection.entries()) {
    // The end hint makes each insertion cheap when entries come in ascending character order.
    // Another order still gives a correct map, only more slowly.
    buckets.emplace_hint(buckets.end(), entry.character, entry.mass);
  }
  return buckets;
}

std::set<char32_t> fixture_characters(const source::Source& source) {
  const format::Lexicon& lexicon = source.engine().assets().lexicon;
  std::set<char32_t> characters;
  for (std::uint32_t id = 0; id < lexicon.word_count(); ++id) {
    for (const char32_t c : utf8::decode(lexicon.word(id))) characters.insert(c);
  }
  return characters;
}

Result<std::string> evidence_row_json(source::Source& source, std::string_view context,
                                      const ImeQueryToken* token) {
  IME_TRY_ASSIGN(id, source.evidence_at(context, token));
  IME_TRY_ASSIGN(row, source.catalog().row(id));
  std::string extra;
  for (const auto& [word, value] : row->extra()) {
    // Checked for each word, so a long row can be cancelled midway; the partial text is then
    // dropped.
    IME_TRY(check(token));
    IME_TRY_ASSIGN(surface, source.surface(word));
    if (!extra.empty()) extra += ',';
    // Integers go out as hexadecimal strings, which keeps them exact at any size: 255 becomes
    // "ff".
    extra += json_string(surface) + ':' + json_string(value.get_str(16));
  }
  return "{\"evidence_id\":" + std::to_string(id) +
         ",\"denominator_hex\":" + json_string(row->denominator().get_str(16)) +
         ",\"static_numerator_hex\":" + json_string(row->static_numerator().get_str(16)) + ",\"extra\":{" +
         extra + "}}";
}

bool block_next_word_subset(const source::Source& source) {
  const engine::SideTables& side = source.engine().assets().side;
  for (const auto& [word, blocked] : side.block_word_pairs) {
    const auto masked = side.block_pairs.find(word);
    // A word without a mask row fails the test even if its own blocked list is empty.
    if (masked == side.block_pairs.end()) return false;
    for (const std::string& next : blocked) {
      if (!masked->second.contains(next)) return false;
    }
  }
  return true;
}

}  // namespace ime::zh_prediction::validation_support
