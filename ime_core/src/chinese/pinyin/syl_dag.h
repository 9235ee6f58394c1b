#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_composition/input_piece.h"

namespace ime::pinyin {

// Typo modes of a graph build.
inline constexpr std::uint8_t kTypoFinalsOnly = 0;  // correct full final forms only (typo class 1)
inline constexpr std::uint8_t kTypoAll = 1;         // all typos, legal swaps and cross swaps
inline constexpr std::uint8_t kTypoNone = 2;

// Swap markers of an edge.
inline constexpr std::uint8_t kSwapNone = 0;
inline constexpr std::uint8_t kSwapLegal = 1;
inline constexpr std::uint8_t kSwapCrossLeft = 2;
inline constexpr std::uint8_t kSwapCrossRight = 3;

// One syllable a span of keys may stand for. At most one marker is set; an
// exact edge has none.
struct SylEdge {
  std::uint32_t input = 0;  // index into SylDag::inputs
  std::uint16_t from = 0;
  std::uint16_t to = 0;
  Sid sid = 0;
  std::uint8_t swap = kSwapNone;
  std::uint8_t fuzzy = 0;
  std::uint8_t abbreviated = 0;
  std::uint8_t corrected = 0;

  bool exact() const { return swap == kSwapNone && fuzzy == 0 && abbreviated == 0 && corrected == 0; }
};

// An unfinished last syllable: where it starts and what it may become.
struct OpenTail {
  std::size_t start = 0;                // clean position
  std::vector<std::string> expansions;  // ascending syllable prefixes
};

// The syllable graph of one key sequence. Nodes are positions between clean
// keys (apostrophes removed), plus one virtual node per swap across a
// syllable boundary, numbered right after clean position p+2 of its swap at
// p; every later clean position moves up by one. Read-only once built, so the
// search may read it from several threads.
struct SylDag {
  std::string keys;                        // clean keys, one byte each
  std::vector<std::uint64_t> raw_offsets;  // raw byte offset of each clean key
  std::vector<std::uint8_t> literal;       // 1 for an explicit letter (T9 and dual layouts)
  std::vector<SylEdge> edges;              // sorted by (from, to, sid)
  std::vector<zh_composition::InputPiece> inputs;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> node_edges;  // [first, end) into edges, per node
  std::vector<std::uint16_t> pending;                               // virtual nodes, ascending
  std::optional<OpenTail> open;
  std::vector<std::size_t> separators;  // ascending clean positions typed after an apostrophe
  std::size_t raw_len = 0;
  std::uint32_t layout = kLayoutFull;

  std::size_t end_node() const { return keys.size() + pending.size(); }
  std::span<const SylEdge> edges_from(std::size_t node) const;
  const zh_composition::InputPiece& input_of(const SylEdge& edge) const { return inputs[edge.input]; }
  bool is_pending(std::size_t node) const;
  std::size_t clean_at(std::size_t node) const;
  bool is_separator(std::size_t position) const;

  // Raw bytes consumed up to the node, apostrophes that follow included.
  std::size_t consumed_raw(std::size_t node, std::string_view raw) const;
  // The layout admitting clean keys [start, end): the build's when none is an
  // explicit letter, 0 when all are, none when they mix.
  std::optional<std::uint32_t> seg_layout(std::size_t start, std::size_t end) const;
  std::optional<std::size_t> first_unresolved() const;
  // The first clean position after `position` that follows an apostrophe or
  // holds an explicit letter; the key count when none does.
  std::size_t segment_end(std::size_t position) const;

  // The piece of the open tail from `node`, shown as `expansion`. A tail that
  // mixes explicit letters with other keys, or an expansion the table does not
  // pair with the tail, is a caller error and stops the process.
  zh_composition::InputPiece open_input(const SyllableTable& table, std::size_t node,
                                        std::string_view expansion) const;

  // Keeps only exact edges on complete exact paths and drops the open tail.
  // Bit 0: pruned; bit 1: cancelled (the graph may be half pruned: discard it).
  std::uint8_t retain_full_paths(const ImeQueryToken* token);
};

std::optional<std::uint32_t> seg_layout_of(std::span<const std::uint8_t> literal, std::uint32_t layout,
                                           std::size_t start, std::size_t end);

// What the keys from the node to the end may still become; empty when the
// graph has no open tail, the node is virtual or at the end, an apostrophe
// lies inside the tail, or the tail mixes explicit letters with other keys.
std::vector<std::string> tail_expansions(const SyllableTable& table, const SylDag& dag, std::size_t node);

// A graph; no graph (no keys, only apostrophes, a character the layout does
// not take, a layout above 2, or more keys than 16-bit nodes can number); or
// cancelled, with nothing partial.
using DagBuild = Result<std::optional<SylDag>, QueryCancelled>;

DagBuild build_dag_options_controlled(const SyllableTable& table, std::string_view raw, std::uint32_t layout,
                                      std::uint32_t fuzzy_mask, bool abbreviations, std::uint8_t typo_mode,
                                      const ImeQueryToken* token);

// Uncancellable forms: no abbreviations and no typos; abbreviations chosen;
// abbreviations chosen and `typos` passed as the typo mode (false 0, true 1).
std::optional<SylDag> build_dag(const SyllableTable& table, std::string_view keys, std::uint32_t layout,
                                std::uint32_t fuzzy_mask);
std::optional<SylDag> build_dag_with_abbrev(const SyllableTable& table, std::string_view keys,
                                            std::uint32_t layout, std::uint32_t fuzzy_mask,
                                            bool abbreviations);
std::optional<SylDag> build_dag_with_typos(const SyllableTable& table, std::string_view keys,
                                           std::uint32_t layout, std::uint32_t fuzzy_mask, bool abbreviations,
                                           bool typos);

}  // namespace ime::pinyin
