/*
 * Passes text table loads and reading scores on to the zh part of the engine's assets. The loaders
 * reach it through assets_mut() and return that call's failure as their own, while the const
 * lookups read assets_ directly. Without a zh part, a load succeeds with an empty TextTableLoad
 * and a lookup scores 0.0.
 */
#include "engine/engine/engine.h"

namespace ime::engine {

Result<zh_lattice::TextTableLoad> Engine::load_zh_readings(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  EngineAssets& a = *assets;
  if (!a.zh) return zh_lattice::TextTableLoad{};
  const format::Lexicon& lexicon = a.lexicon;
  return a.zh->load_readings(path, [&lexicon](std::string_view text) { return lexicon.word_id(text); });
}

Result<zh_lattice::TextTableLoad> Engine::load_zh_s2t(const std::filesystem::path& path) {
  IME_TRY_ASSIGN(assets, assets_mut());
  EngineAssets& a = *assets;
  if (!a.zh) return zh_lattice::TextTableLoad{};
  return a.zh->load_s2t(path);
}

double Engine::zh_reading_ln(std::uint32_t word, std::string_view reading) const {
  const auto& zh = assets_->zh;
  return zh ? zh->readings.reading_ln(word, reading) : 0.0;
}

Result<double, QueryCancelled> Engine::zh_reading_sids_ln_controlled(std::uint32_t word,
                                                                     std::span<const pinyin::Sid> sids,
                                                                     const ImeQueryToken* token) const {
  const auto& zh = assets_->zh;
  if (!zh) {
    // With nothing to score, a cancelled token still gives QueryCancelled, so 0.0 means that the
    // query was not stopped.
    if (cancelled(token)) return QueryCancelled{};
    return 0.0;
  }
  return zh->readings.reading_sids_ln_controlled(*zh->table, word, sids, token);
}

}  // namespace ime::engine
