/*
 * Takes one key sequence through the decoder's stages in a fixed order: syllable graph, word
 * search, set-up, first words, syllable row and selection. Each stage works on what the ones
 * before it produced; the search's lists are moved into the decoder on the way, while the graph
 * stays here until the result is put together. A failed stage returns at once, and keys without a
 * graph give an empty optional, which is not an error. When the caller passes a stage record, the
 * same run also fills in times and counts.
 */
#include "zh_decode_run.h"


#include <time.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "engine/zh_joint_lm/joint_lm.h"

namespace tolv::tools {

using ime::Result;
using ime::realtime_product::Explanation;

namespace {

// Arcs come sorted by (start, end, id): the groups of one span are told
// apart by their match class and whether they swap keys.
std::size_t span_groups(const std::vector<ime::zh_lattice::WordArc>& arcs) {
  std::size_t groups = 0;
  for (std::size_t i = 0; i < arcs.size();) {
    // One bit for each pair of match class and swap flag: class 2 with swapped keys sets bit 2 * 2
    // + 1 = 5. A span holding class 0 unswapped and class 2 swapped thus ends with bits 0 and 5
    // and counts as two groups, however many arcs it has.
    std::uint32_t seen = 0;
    std::size_t j = i;
    for (; j < arcs.size() && arcs[j].start == arcs[i].start && arcs[j].end == arcs[i].end; ++j)
      seen |= 1u << ((arcs[j].match_class & 3u) * 2 + (arcs[j].flags.swapped ? 1 : 0));
    groups += static_cast<std::size_t>(__builtin_popcount(seen));
    i = j;
  }
  return groups;
}

// Times the stages one after another; a null record times nothing.
class StageClock {
 public:
  explicit StageClock(ZhDecodeStages* stages) : stages_(stages), last_(stages ? process_cpu_micros() : 0) {}
  void lap(double ZhDecodeStages::*stage) {
    if (stages_ == nullptr) return;
    const double now = process_cpu_micros();
    // The stage's time is assigned, not added, so a stage lapped twice would keep only its last
    // interval.
    stages_->*stage = now - last_;
    last_ = now;
  }

 private:
  ZhDecodeStages* stages_;
  double last_;
};

}  // namespace

double process_cpu_micros() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

Result<std::vector<Explanation>> ZhDecodeRun::readings(std::size_t count, const ime::ImeQueryToken* token) {
  // Anchors go in first and enter their words into the set, so the stream below skips a reading
  // whose word an anchor already shows.
  std::vector<Explanation> out;
  std::set<std::string> words;
  for (const Explanation& anchor : selection.anchors) {
    if (out.size() < count && words.insert(anchor.candidate.w).second) out.push_back(anchor);
  }
  ime::zh_realtime::CompleteFilter filter;
  // The stream gets the admission the selection was made with, so that the further readings meet
  // the same condition.
  filter.admission = selection.admission;
  auto stream = ime::realtime_product::FullStream::create(decoder, filter, token);
  if (!stream) return stream.take_error();
  while (out.size() < count) {
    // An error ends the call, an empty optional means that the stream has run out, and otherwise
    // there is a reading to weigh.
    auto next = stream->next(decoder, token);
    if (!next) return next.take_error();
    if (!*next) break;
    if (words.insert((*next)->candidate.w).second) out.push_back(std::move(**next));
  }
  return out;
}

Result<std::optional<ZhDecodeRun>> run_zh_decode(const ime::engine::Engine& engine, std::string_view keys,
                                                 std::uint32_t layout, std::size_t syllable_top_k,
                                                 unsigned workers, const ime::ImeQueryToken* token,
                                                 ZhDecodeStages* stages, ZhKeptWork* kept) {
  StageClock clock(stages);
  auto built = engine.zh_input_graph_controlled(keys, layout, 0, token);
  if (!built) return ime::fail("cancelled");
  if (!*built) return std::optional<ZhDecodeRun>();
  ime::pinyin::SylDag graph = std::move(**built);
  clock.lap(&ZhDecodeStages::graph_us);
  std::optional<std::size_t> focus;
  if (syllable_top_k > 0) {
    // Each pending position at or before the focus moves it one further, and the next one is
    // compared with the moved focus. From position 2 with pending 1 and 3, the focus goes to 3 and
    // then to 4; this relies on ascending order.
    if (const auto position = graph.first_unresolved()) {
      focus = *position;
      for (const std::uint16_t pending : graph.pending)
        if (pending <= *focus) ++*focus;
    }
  }
  auto found = engine.zh_search_words_controlled(graph, layout, token, {false, focus, std::nullopt},
                                                 kept != nullptr ? &kept->search : nullptr);
  if (!found) return ime::fail("cancelled");
  clock.lap(&ZhDecodeStages::search_us);
  // Counted now because the list is moved into the decoder below.
  const std::size_t arc_count = found->all.size();
  if (stages != nullptr) {
    stages->edges = graph.edges.size();
    stages->arcs = arc_count;
    for (const auto& list : found->from_start) stages->first_arcs += list->arcs.size();
    stages->span_groups = span_groups(found->all);
    stages->search = found->counters;
    // A fresh clock keeps the counting above out of the set-up time.
    clock = StageClock(stages);
  }
  IME_TRY_ASSIGN(lm, ime::zh_joint_lm::ProofLm::create(engine, {}, token));
  IME_TRY_ASSIGN(decoder, ime::realtime_product::Decoder::create(
                              engine, graph, keys, keys.size(), layout, false, std::move(found->all),
                              std::move(found->from_start),
                              ime::realtime_product::query_domain(std::move(lm), workers), focus, token));
  // Handed over before the decoder does its first work, so that the decode can go on from what was
  // kept.
  if (kept != nullptr) decoder.decode_from(&kept->decode);
  clock.lap(&ZhDecodeStages::setup_us);
  IME_TRY(decoder.prepare_firsts(graph.keys.size(), token));
  clock.lap(&ZhDecodeStages::firsts_us);
  IME_TRY_ASSIGN(syllables, decoder.syllables(graph, keys, keys.size(), syllable_top_k, token));
  clock.lap(&ZhDecodeStages::syllables_us);
  IME_TRY_ASSIGN(selection, decoder.product_selection(graph, token));
  clock.lap(&ZhDecodeStages::decode_us);
  if (stages != nullptr) {
    const ime::zh_realtime::Graph& words = decoder.graph();
    stages->not_kept = 0;
    for (std::size_t ordinal = 0; ordinal < words.arcs().size(); ++ordinal)
      stages->not_kept += words.kept(ordinal) ? 0 : 1;
    stages->beam_binds = decoder.decoded() ? decoder.decoded()->beam_binds : 0;
  }
  return std::optional<ZhDecodeRun>(ZhDecodeRun{std::move(graph), arc_count, std::move(decoder),
                                                std::move(selection), std::move(syllables)});
}

}  // namespace tolv::tools
