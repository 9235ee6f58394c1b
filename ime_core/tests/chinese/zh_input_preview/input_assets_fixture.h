/*
 * Builds Chinese input assets in memory for tests, from one prior per syllable. syllable_priors
 * lays the values out by syllable id and assets_of turns that vector into the prior of the assets.
 * Both go through the one table of shared_table, so an index in the vector means the same syllable
 * in the assets.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"

namespace ime::testing {

// The source identity the fixture lexicons carry.
inline Sha256Digest fixture_parent() {
  Sha256Digest parent{};
  // Gives A0, A1, A2 and so on, so every byte differs and a swapped or cut digest shows.
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<std::uint8_t>(0xA0 + i);
  return parent;
}

inline const std::shared_ptr<const pinyin::SyllableTable>& shared_table() {
  static const auto table = std::make_shared<const pinyin::SyllableTable>();
  return table;
}

// One prior per syllable: `base` for every syllable, the listed ones their
// own value.
inline std::vector<double> syllable_priors(const std::map<std::string, double>& values, double base = -10.0) {
  const auto& table = *shared_table();
  std::vector<double> priors(table.syllables().size(), base);
  // A listed key must be a syllable of the table, because its id is the index written here.
  for (const auto& [syllable, value] : values) priors.at(*table.sid_of(syllable)) = value;
  return priors;
}

inline zh_input_preview::ChineseInputAssets assets_of(std::vector<double> priors,
                                                      std::optional<Sha256Digest> parent = fixture_parent()) {
  auto prior = zh_input_preview::InputPrior::from_syllables(*shared_table(), std::move(priors), nullptr);
  return zh_input_preview::ChineseInputAssets(std::move(prior).value(), shared_table(), parent);
}

}  // namespace ime::testing
