// imetool zh-graph KEYS [options]: prints the syllable graph of a key sequence,
// one edge per line with the span of raw keys it covers, then the open tail,
// the separators and the virtual nodes.

#include <iostream>
#include <string>

#include "chinese/pinyin/syl_dag.h"
#include "command.h"
#include "zh_layout_name.h"

namespace imetool {
namespace {

// Builds the syllable graph of one key string and prints it as a header, one line per edge, and
// further lines for the open tail, the separators and the virtual nodes when there are any. No
// engine or lexicon is opened: a syllable table made on the spot serves both to build the graph
// and to name the syllable of each edge. The offsets in the graph's input pieces index the key
// string as it was typed, so that string is kept unchanged until the end.
constexpr const char* kUsage =
    "zh-graph KEYS [--layout full|t9|14] [--fuzzy MASK] [--abbrev] [--typos 0|1|2]   syllable graph of "
    "pinyin keys";

// Gives one word per edge, so the order of the tests decides when several marks apply: a swap
// comes before fuzzy, fuzzy before abbreviated, abbreviated before corrected. An edge that is both
// fuzzy and corrected prints as "fuzzy".
const char* marker_of(const ime::pinyin::SylEdge& edge) {
  switch (edge.swap) {
    case ime::pinyin::kSwapLegal:
      return "swap";
    case ime::pinyin::kSwapCrossLeft:
      return "cross-left";
    case ime::pinyin::kSwapCrossRight:
      return "cross-right";
    default:
      break;
  }
  if (edge.fuzzy) return "fuzzy";
  if (edge.abbreviated) return "abbreviated";
  if (edge.corrected) return "corrected";
  return "exact";
}

int run_zh_graph(const std::vector<std::string>& args) {
  std::string keys;
  // An empty argument is accepted as the keys, so an empty string could not tell whether keys were
  // given.
  bool have_keys = false;
  std::uint32_t layout = ime::pinyin::kLayoutFull;
  std::uint32_t fuzzy = 0;
  bool abbreviations = false;
  std::uint32_t typo_mode = ime::pinyin::kTypoNone;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--layout" && has_value) {
      const auto named = zh_layout_named(args[++i]);
      if (!named) return fail("zh-graph: unknown layout '" + args[i] + "' (full, t9 or 14)");
      layout = *named;
    } else if (arg == "--fuzzy" && has_value) {
      if (!parse_number(args[++i], fuzzy)) return fail("zh-graph: --fuzzy needs a number");
    } else if (arg == "--typos" && has_value) {
      // The bound also keeps the later cast to eight bits from changing the value; 256 would
      // otherwise turn into 0.
      if (!parse_number(args[++i], typo_mode) || typo_mode > 2)
        return fail("zh-graph: --typos needs 0, 1 or 2");
    } else if (arg == "--abbrev") {
      abbreviations = true;
    } else if (!arg.starts_with("--") && !have_keys) {
      keys = arg;
      have_keys = true;
    } else {
      return fail("zh-graph: unexpected argument '" + arg + "'; usage: " + kUsage);
    }
  }
  if (!have_keys) return fail(std::string("zh-graph: no keys; usage: ") + kUsage);

  const ime::pinyin::SyllableTable table;
  auto built = ime::pinyin::build_dag_options_controlled(table, keys, layout, fuzzy, abbreviations,
                                                         static_cast<std::uint8_t>(typo_mode), nullptr);
  // The call can succeed and still hold no graph, so both are tested before the dereference.
  if (!built.ok() || !built.value()) return fail("zh-graph: no graph for these keys");
  const ime::pinyin::SylDag& dag = *built.value();

  std::cout << "keys " << dag.keys << ", nodes 0.." << dag.end_node() << ", " << dag.edges.size()
            << " edges\n";
  for (const auto& edge : dag.edges) {
    const auto& piece = dag.input_of(edge);
    // The end offset is exclusive, so a span 2..5 quotes the three keys at offsets 2, 3 and 4.
    std::cout << edge.from << "-" << edge.to << '\t' << table.syllable(edge.sid) << '\t' << marker_of(edge)
              << "\tshown " << *piece.text << "\tspan " << piece.raw_start << ".." << piece.raw_end << " \""
              << keys.substr(piece.raw_start, piece.raw_end - piece.raw_start) << "\"";
    if (piece.layout != dag.layout) std::cout << "\tletters";
    std::cout << '\n';
  }
  if (dag.open) {
    std::cout << "open tail from " << dag.open->start << ":";
    for (const auto& expansion : dag.open->expansions) std::cout << ' ' << expansion;
    std::cout << '\n';
  }
  if (!dag.separators.empty()) {
    std::cout << "separators:";
    for (auto position : dag.separators) std::cout << ' ' << position;
    std::cout << '\n';
  }
  if (!dag.pending.empty()) {
    std::cout << "virtual nodes:";
    for (auto node : dag.pending) std::cout << ' ' << node;
    std::cout << '\n';
  }
  return 0;
}

const Registration kRegistration{{"zh-graph", kUsage, run_zh_graph}};

}  // namespace
}  // namespace imetool
