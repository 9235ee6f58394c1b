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
#include "engine/zh_query/search_state.h"
#include "engine/zh_realtime/kept_decode.h"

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

// What each stage of one decode cost and worked on: the process's CPU time
// in microseconds (the decoder's scoring workers included) of the syllable
// graph, the word search, the decoder's set-up (its joint model and word
// graph), its first words, its syllable row and the beam decode with the
// swap gate; the graph's edges, the search's arcs, first arcs and span
// groups (start, end, match class, swapped) with its counters, and the binds
// of the decoder's bounds: arcs beyond the best of their (start, end, lane)
// group that no protection kept, and paths a full beam lane held back.
struct ZhDecodeStages {
  double graph_us = 0;
  double search_us = 0;
  double setup_us = 0;
  double firsts_us = 0;
  double syllables_us = 0;
  double decode_us = 0;
  std::size_t edges = 0;
  std::size_t arcs = 0;
  std::size_t first_arcs = 0;
  std::size_t span_groups = 0;
  ime::engine::ZhSearchCounters search;
  std::size_t not_kept = 0;
  std::size_t beam_binds = 0;
};

// The process's CPU time, every thread included, in microseconds.
double process_cpu_micros();

// What a composition keeps from key to key: the word search's walk and the
// decode over all keys.
struct ZhKeptWork {
  ime::engine::ZhSearchState search;
  ime::zh_realtime::KeptDecode decode;
};

// None when the keys give no graph. `stages`, when given, is filled in;
// with `kept`, the search and the decode go on from the keys before.
ime::Result<std::optional<ZhDecodeRun>> run_zh_decode(const ime::engine::Engine& engine,
                                                      std::string_view keys, std::uint32_t layout,
                                                      std::size_t syllable_top_k,
                                                      unsigned workers = ime::ordered_chunks::workers(),
                                                      const ime::ImeQueryToken* token = nullptr,
                                                      ZhDecodeStages* stages = nullptr,
                                                      ZhKeptWork* kept = nullptr);

}  // namespace tolv::tools
