// Fuzz target of the IMLX lexicon and the indexes built from it. Any file is
// refused or opened; an opened one reads without fault through every
// accessor, its indexes come out the same on one worker and on several, and
// the core cache written from them maps back to equal indexes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/format/lexicon.h"
#include "engine/engine/engine.h"
#include "fuzz_support.h"
#include "index_contents.h"

namespace {

using namespace ime;
using tolv::fuzz::scratch;

// Ids read per table, so that one input stays quick.
constexpr std::uint32_t kReadLimit = 2000;

void read_words(const format::Lexicon& lexicon) {
  const std::uint32_t words = std::min(lexicon.word_count(), kReadLimit);
  for (std::uint32_t id = 0; id < words; ++id) {
    const std::string_view text = lexicon.word(id);
    (void)lexicon.unigram(id);
    if (const auto found = lexicon.word_id(text)) FUZZ_REQUIRE(lexicon.word(*found) == text);
    const format::IdRange range = lexicon.prefix_range(text);
    FUZZ_REQUIRE(range.start <= range.end && range.end <= lexicon.word_count());
    const format::PrefixRange in = lexicon.word_prefix_range_in(text, 0, lexicon.word_count());
    FUZZ_REQUIRE(in.start <= in.end && in.end <= lexicon.word_count());
    if (in.exact) FUZZ_REQUIRE(lexicon.word(*in.exact) == text);
    if (lexicon.has_kneser_ney()) (void)lexicon.cont_uni(id);
  }
  for (std::uint32_t i = 0; i < std::min(lexicon.phrase_count(), kReadLimit); ++i) {
    (void)lexicon.phrase_tokens(i);
    (void)lexicon.phrase_value(i);
  }
}

void read_rows(const format::Lexicon& lexicon) {
  const format::RowTable bigrams = lexicon.bigram_table();
  for (std::uint32_t j = 0; j < std::min(lexicon.bi_ctx_count(), kReadLimit); ++j) {
    const std::uint32_t context = lexicon.bi_ctx_id_at(j);
    FUZZ_REQUIRE(lexicon.rows_at(bigrams, j).size() <= lexicon.bi_row_count());
    if (lexicon.is_probability()) {
      (void)lexicon.observed_bigram_rows_at(j);
      (void)lexicon.bigram_evidence_at(j);
    } else {
      (void)lexicon.bigram(context);
      if (lexicon.has_kneser_ney()) (void)lexicon.bi_ctx_stats(j);
    }
  }
  const format::RowTable trigrams = lexicon.trigram_table();
  for (std::uint32_t j = 0; j < std::min(lexicon.tri_ctx_count(), kReadLimit); ++j) {
    const format::ContextPair context = lexicon.tri_ctx_at(j);
    FUZZ_REQUIRE(lexicon.rows_at(trigrams, j).size() <= lexicon.tri_row_count());
    if (lexicon.is_probability()) {
      (void)lexicon.observed_trigram_rows_at(j);
    } else {
      (void)lexicon.trigram(context.first, context.second);
      if (lexicon.has_kneser_ney()) (void)lexicon.tri_ctx_stats(j);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scratch().clear();
  const auto path = scratch().write("fuzz.imlx", tolv::fuzz::text_of(data, size));
  const auto verified = format::Lexicon::open_with(path, true);
  auto opened = format::Lexicon::open_with(path, false);
  if (verified) FUZZ_REQUIRE(opened && opened->word_count() == verified->word_count());
  if (!opened) return 0;
  const format::Lexicon& lexicon = *opened;
  read_words(lexicon);
  read_rows(lexicon);

  const std::string_view separator = lexicon.lang() == "bo" ? "\u0F0B" : " ";
  const auto alone = engine::MainIndexes::build(lexicon, separator, 1);
  const auto shared = engine::MainIndexes::build(lexicon, separator, engine::MainIndexes::kWorkers);
  const engine::FlatStrPairsMap no_stems;
  FUZZ_REQUIRE(fuzz::core_contents(alone, no_stems) == fuzz::core_contents(shared, no_stems));
  for (const std::uint32_t id : fuzz::contents(alone.mvf_suffix_ids)) FUZZ_REQUIRE(id < lexicon.word_count());

  // The core cache the engine writes for this lexicon maps back to the
  // indexes it was written from.
  engine::Engine built = engine::Engine::shell(std::move(opened).value(), true);
  FUZZ_REQUIRE(built.build_main_indexes().ok());
  if (!built.save_core_aux(scratch().path())) return 0;
  auto reopened = format::Lexicon::open_with(path, false);
  FUZZ_REQUIRE(reopened.ok());
  engine::Engine mapped = engine::Engine::shell(std::move(reopened).value(), true);
  const auto attempt = mapped.try_load_core_aux(scratch().path());
  FUZZ_REQUIRE(attempt.ok() && attempt->installed);
  FUZZ_REQUIRE(fuzz::core_contents(built.assets().indexes, built.assets().side.stem_bigram) ==
               fuzz::core_contents(mapped.assets().indexes, mapped.assets().side.stem_bigram));
  return 0;
}
