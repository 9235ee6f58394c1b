#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/ordered_chunks/ordered_chunks.h"
#include "base/result.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/zh_lattice/zh_cand.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/decoder.h"

namespace tolv::tools {

// One key sequence decoded the way a Chinese keystroke is, for imetool, the
// benchmarks and the real-data tests: the syllable graph, the word search,
// the joint model of an empty context, the decoder with its first words and
// syllable row, and the swap gate's choice of lead.
struct ZhDecodeRun {
  ime::pinyin::SylDag graph;
  std::size_t arc_count = 0;
  ime::realtime_product::Decoder decoder;
  ime::realtime_product::ProductSelection selection;
  std::vector<ime::zh_lattice::ZhSyllableItem> syllables;

  // The anchors, then the other readings the selection admits, best first,
  // one per word, at most `count`.
  ime::Result<std::vector<ime::realtime_product::Explanation>> readings(std::size_t count,
                                                                        const ime::ImeQueryToken* token);
};

// None when the keys give no graph.
ime::Result<std::optional<ZhDecodeRun>> run_zh_decode(const ime::engine::Engine& engine,
                                                      std::string_view keys, std::uint32_t layout,
                                                      std::size_t syllable_top_k,
                                                      unsigned workers = ime::ordered_chunks::workers(),
                                                      const ime::ImeQueryToken* token = nullptr);

}  // namespace tolv::tools
