#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "base/sha256.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_composition/zh_composition.h"
#include "chinese/zh_input_preview/input_prior.h"

namespace ime::engine {
class Engine;
}

namespace ime::zh_input_preview {

// How keys are composed.
struct InputComposeOptions {
  std::uint32_t layout = pinyin::kLayoutFull;  // 3 and above are refused
  std::uint32_t fuzzy_mask = 0;
  bool edit_enabled = false;  // whether typo edits are admitted
};

// What a Chinese composition needs without the full engine: a prior per
// syllable, the completions of unfinished spellings and the syllable table
// they belong to. Immutable once built and always held through a shared
// handle, so an engine, C handles and the host may share one set of assets
// across threads.
class ChineseInputAssets {
 public:
  ChineseInputAssets(InputPrior prior, std::shared_ptr<const pinyin::SyllableTable> table,
                     std::optional<Sha256Digest> parent)
      : prior_(std::move(prior)), table_(std::move(table)), parent_(parent) {}

  const InputPrior& prior() const { return prior_; }
  const std::shared_ptr<const pinyin::SyllableTable>& table() const { return table_; }
  // The source identity of the lexicon the priors were derived from.
  const std::optional<Sha256Digest>& parent() const { return parent_; }

  // Derives the assets of a Chinese engine from its lexicon and readings:
  // every reading of every word weighs its syllables by the word's count and
  // the reading's share. The engine must have a Chinese input slot and its
  // lexical prefix index. Fails with "cancelled".
  static Result<ChineseInputAssets> from_engine(const engine::Engine& engine, const ImeQueryToken* token);

  // The best-scoring reading of the keys as syllables, abbreviations,
  // corrections and an open tail; the raw composition when nothing covers
  // them. Fails with "unknown Chinese input layout" or "cancelled".
  Result<zh_composition::ZhComposition> compose(std::string_view keys, const InputComposeOptions& options,
                                                const ImeQueryToken* token) const;

  // The file of these assets (see zh_input_assets/tvinput.md); fails with
  // "input asset export requires a v5 source identity" without a parent.
  Result<std::vector<std::uint8_t>> encode() const;
  // The syllable priors as little-endian doubles in id order.
  std::vector<std::uint8_t> prior_f64_le() const;
  // Reads a file made by `encode` for `table` and the lexicon whose source
  // identity is `parent`, checking every header field and the payload digest.
  static Result<ChineseInputAssets> decode_with_table(std::span<const std::uint8_t> bytes,
                                                      const Sha256Digest& parent,
                                                      std::shared_ptr<const pinyin::SyllableTable> table,
                                                      const ImeQueryToken* token);
  // Reads the installed asset file, checked against the SHA-256 recorded at
  // installation and against the header of the lexicon it belongs to. Reads
  // at most 136 bytes of the lexicon and 3,521 of the asset file.
  static Result<std::shared_ptr<const ChineseInputAssets>> load(std::string_view lexicon_path,
                                                                std::string_view asset_path,
                                                                const Sha256Digest& installed_sha256,
                                                                const ImeQueryToken* token);
  // The composition as compact JSON {"keys":..,"spans":[..]}.
  Result<std::string> compose_json(std::string_view keys, const InputComposeOptions& options,
                                   const ImeQueryToken* token) const;

 private:
  InputPrior prior_;
  std::shared_ptr<const pinyin::SyllableTable> table_;
  std::optional<Sha256Digest> parent_;
};

// The syllable graph a composition of the keys walks: abbreviations when the
// keys hold two or more bytes besides apostrophes, typo edits as the options
// say. The builder's own result, no graph included.
pinyin::DagBuild input_graph(const pinyin::SyllableTable& table, std::string_view keys,
                             const InputComposeOptions& options, const ImeQueryToken* token);

}  // namespace ime::zh_input_preview
