#pragma once

// The lattice of one Chinese composition, kept from key to key: the word
// search's walk, and per position of the syllable graph the spans that end
// there with the arcs a decoder may enter, made from the rank order of the
// trie nodes their paths reach. A key drops what ends where the new graph
// differs and makes only the spans that end there; the stateless analyses
// run the same code on a fresh lattice.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syl_dag.h"
#include "engine/engine/engine.h"
#include "engine/zh_decoder/span_choice.h"
#include "engine/zh_decoder/span_counts.h"
#include "engine/zh_query/lifted_words.h"
#include "engine/zh_query/search_state.h"
#include "engine/zh_realtime/graph.h"
#include "engine/zh_realtime/kept_graph.h"

namespace ime::zh_decoder {

// One span's words as the lattice keeps them: the offers its paths made,
// its cut and the size of its complete list, its words from the first key
// when it starts there, and the arcs a decoder may enter.
struct SpanRecord {
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  SpanOffers offers;
  SpanCut cut;
  std::uint32_t count = 0;
  std::shared_ptr<const engine::ZhFirstWords> from_start;
  std::vector<Chosen> chosen;
};

// What a key brings: the word graph over the lattice's arcs, the words from
// the first key by the end of their span, and the furthest node a chain of
// words reaches from the start.
struct LatticeView {
  std::shared_ptr<const zh_realtime::Graph> graph;
  std::vector<std::shared_ptr<const engine::ZhFirstWords>> from_start;
  std::size_t reach = 0;
};

// Which arcs the lattice makes: every word of a span (for tools that list
// them, and wherever personal state could bring any back), or those a
// decoder can enter (the 48 best of each lane, every word of a span over
// the syllable row's focus, and with the lexicon's word pairs those a pair
// lifts after a word ending where the span starts, or after `context`, the
// query's word before the keys, at the start).
struct LatticeDemand {
  bool every_word = false;
  std::optional<std::size_t> focus;
  std::optional<std::uint32_t> context;
  friend bool operator==(const LatticeDemand&, const LatticeDemand&) = default;
};

class Lattice {
 public:
  Lattice();
  ~Lattice();
  Lattice(Lattice&&) noexcept;
  Lattice& operator=(Lattice&&) noexcept;

  // Brings the lattice to `graph`, the syllable graph of the keys `typed`
  // (the engine's, which must stay the lattice's), and gives its view.
  // Fails with "cancelled" or on a non-finite score, and then holds nothing.
  Result<LatticeView> update(const engine::Engine& engine, const pinyin::SylDag& graph, std::string_view typed,
                             std::uint32_t layout, LatticeDemand demand, const ImeQueryToken* token);
  void clear();

  // Whether both hold the same lattice: one fed keys one by one holds what
  // a fresh one fed the final keys at once holds.
  bool same_as(const Lattice& other) const;

 private:
  class Numbering;
  struct Position;

  Status make_spans(const engine::Engine& engine, const pinyin::SylDag& graph, std::uint32_t layout,
                    const LatticeDemand& demand, bool by_pairs, const ImeQueryToken* token);
  Status make_graph(const engine::Engine& engine, const pinyin::SylDag& graph, std::string_view typed,
                    const ImeQueryToken* token);

  engine::ZhSearchState walk_;
  LatticeDemand demand_;
  // Per node, the spans that end there.
  std::vector<std::vector<SpanRecord>> ending_;
  // Per start node, the words a pair may lift after the words ending there.
  std::vector<std::unique_ptr<engine::zh_lifted_words::LiftedWords>> lifted_;
  std::shared_ptr<Numbering> numbering_;
  zh_realtime::KeptGraph graph_;
  std::size_t agreed_ = 0;  // the nodes of the last key whose spans stayed
};

}  // namespace ime::zh_decoder
