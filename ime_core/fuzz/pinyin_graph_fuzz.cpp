// Fuzz target of the pinyin syllable graph on arbitrary keys. The first two
// bytes choose the layout, fuzzy pairs, abbreviations and typo mode; the
// rest are the keys. Every graph must be well formed: edges sorted, inside
// the nodes and listed under the node they leave, pieces inside the raw
// keys, exact full-keyboard edges over keys that spell their syllable;
// pruning must keep a well-formed graph of exact edges only, and a cancelled
// build must give nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "base/query_token.h"
#include "chinese/pinyin/keys.h"
#include "chinese/pinyin/syl_dag.h"
#include "fuzz_support.h"

namespace {

using namespace ime::pinyin;

// Longer key runs only repeat what shorter ones reach, slower.
constexpr std::size_t kMaxKeys = 48;

const SyllableTable& table() {
  static const SyllableTable instance;
  return instance;
}

void check_graph(const SylDag& dag, std::string_view raw) {
  FUZZ_REQUIRE(dag.raw_len == raw.size());
  FUZZ_REQUIRE(dag.raw_offsets.size() == dag.keys.size());
  FUZZ_REQUIRE(std::is_sorted(dag.raw_offsets.begin(), dag.raw_offsets.end()));
  for (const std::uint64_t offset : dag.raw_offsets) FUZZ_REQUIRE(offset < raw.size());
  FUZZ_REQUIRE(std::is_sorted(dag.edges.begin(), dag.edges.end(), [](const SylEdge& a, const SylEdge& b) {
    return std::tie(a.from, a.to, a.sid) < std::tie(b.from, b.to, b.sid);
  }));
  std::size_t listed = 0;
  for (std::size_t node = 0; node <= dag.end_node(); ++node) {
    for (const SylEdge& edge : dag.edges_from(node)) {
      FUZZ_REQUIRE(edge.from == node);
      ++listed;
    }
  }
  FUZZ_REQUIRE(listed == dag.edges.size());
  for (const SylEdge& edge : dag.edges) {
    FUZZ_REQUIRE(edge.from < edge.to && edge.to <= dag.end_node());
    FUZZ_REQUIRE(edge.input < dag.inputs.size() && edge.sid < table().syllables().size());
    const auto& piece = dag.input_of(edge);
    FUZZ_REQUIRE(piece.text != nullptr && piece.raw_start <= piece.raw_end && piece.raw_end <= raw.size());
    if (edge.exact() && dag.layout == kLayoutFull && !dag.is_pending(edge.from) && !dag.is_pending(edge.to)) {
      const std::size_t from = dag.clean_at(edge.from);
      const auto sids = table().ids_by_keys(dag.keys.substr(from, dag.clean_at(edge.to) - from), kLayoutFull);
      FUZZ_REQUIRE(std::find(sids.begin(), sids.end(), edge.sid) != sids.end());
    }
  }
  for (const std::size_t position : dag.separators) FUZZ_REQUIRE(position <= dag.keys.size());
  if (dag.open) {
    FUZZ_REQUIRE(std::is_sorted(dag.open->expansions.begin(), dag.open->expansions.end()));
    FUZZ_REQUIRE(dag.open->start <= dag.keys.size());
  }
  for (std::size_t node = 0; node <= dag.end_node(); ++node) {
    for (const auto& expansion : tail_expansions(table(), dag, node)) (void)dag.open_input(table(), node, expansion);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size - 2 > kMaxKeys) return 0;
  const std::uint32_t layout = data[0] % 4;  // 3 is no layout
  const bool abbreviations = (data[0] & 4) != 0;
  const std::uint8_t typo_mode = (data[0] >> 3) % 3;
  const std::uint32_t fuzzy_mask = data[1];
  const std::string_view raw = tolv::fuzz::text_of(data + 2, size - 2);

  auto built = build_dag_options_controlled(table(), raw, layout, fuzzy_mask, abbreviations, typo_mode, nullptr);
  FUZZ_REQUIRE(built.ok());
  if (layout > 2) FUZZ_REQUIRE(!built->has_value());
  if (!built->has_value()) return 0;
  SylDag& dag = **built;
  FUZZ_REQUIRE(dag.layout == layout);
  check_graph(dag, raw);

  // Without a complete exact path the graph stays as it was.
  const std::size_t edges = dag.edges.size();
  const std::uint8_t pruned = dag.retain_full_paths(nullptr);
  FUZZ_REQUIRE(pruned == 0 || pruned == 1);
  if (pruned == 0) {
    FUZZ_REQUIRE(dag.edges.size() == edges);
  } else {
    FUZZ_REQUIRE(dag.edges.size() <= edges && !dag.open);
    for (const SylEdge& edge : dag.edges) FUZZ_REQUIRE(edge.exact());
    check_graph(dag, raw);
  }

  ime::ImeQueryToken cancelled;
  cancelled.cancel();
  const auto refused = build_dag_options_controlled(table(), raw, layout, fuzzy_mask, abbreviations, typo_mode,
                                                    &cancelled);
  FUZZ_REQUIRE(!refused.ok());
  return 0;
}
