#include "zh_decode_run.h"

#include <set>
#include <string>
#include <utility>

#include "engine/zh_joint_lm/joint_lm.h"

namespace tolv::tools {

using ime::Result;
using ime::realtime_product::Explanation;

Result<std::vector<Explanation>> ZhDecodeRun::readings(std::size_t count, const ime::ImeQueryToken* token) {
  std::vector<Explanation> out;
  std::set<std::string> words;
  for (const Explanation& anchor : selection.anchors) {
    if (out.size() < count && words.insert(anchor.candidate.w).second) out.push_back(anchor);
  }
  ime::zh_realtime::CompleteFilter filter;
  filter.admission = selection.admission;
  auto stream = ime::realtime_product::FullStream::create(decoder, filter, token);
  if (!stream) return stream.take_error();
  while (out.size() < count) {
    auto next = stream->next(decoder, token);
    if (!next) return next.take_error();
    if (!*next) break;
    if (words.insert((*next)->candidate.w).second) out.push_back(std::move(**next));
  }
  return out;
}

Result<std::optional<ZhDecodeRun>> run_zh_decode(const ime::engine::Engine& engine, std::string_view keys,
                                                 std::uint32_t layout, std::size_t syllable_top_k,
                                                 unsigned workers, const ime::ImeQueryToken* token) {
  auto built = engine.zh_input_graph_controlled(keys, layout, 0, token);
  if (!built) return ime::fail("cancelled");
  if (!*built) return std::optional<ZhDecodeRun>();
  ime::pinyin::SylDag graph = std::move(**built);
  auto found = engine.zh_search_words_controlled(graph, layout, token, workers);
  if (!found) return ime::fail("cancelled");
  const std::size_t arc_count = found->all.size();
  IME_TRY_ASSIGN(lm, ime::zh_joint_lm::ProofLm::create(engine, {}, token));
  std::optional<std::size_t> focus;
  if (syllable_top_k > 0) {
    if (const auto position = graph.first_unresolved()) {
      focus = *position;
      for (const std::uint16_t pending : graph.pending)
        if (pending <= *focus) ++*focus;
    }
  }
  IME_TRY_ASSIGN(decoder, ime::realtime_product::Decoder::create(
                              engine, graph, keys, keys.size(), layout, false, std::move(found->all),
                              std::move(found->from_start),
                              ime::realtime_product::query_domain(std::move(lm), workers), focus, token));
  IME_TRY(decoder.prepare_firsts(graph.keys.size(), token));
  IME_TRY_ASSIGN(syllables, decoder.syllables(graph, keys, keys.size(), syllable_top_k, token));
  IME_TRY_ASSIGN(selection, decoder.product_selection(graph, token));
  return std::optional<ZhDecodeRun>(ZhDecodeRun{std::move(graph), arc_count, std::move(decoder),
                                                std::move(selection), std::move(syllables)});
}

}  // namespace tolv::tools
