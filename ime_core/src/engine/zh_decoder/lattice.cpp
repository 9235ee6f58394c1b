/*
 * Keeps the spans of one Chinese composition from key to key and builds the word graph over them.
 * An update finds how many leading nodes the new syllable graph shares with the last one, drops
 * the spans ending beyond them, walks the start nodes to make the missing spans, then pushes their
 * arcs onto the kept graph, one end position at a time. The spans live in a shared numbering
 * object, which the graph is also given to number its arcs. Spans must be complete before the
 * graph is made, and a failed step clears the whole lattice, since both may be half changed.
 */
#include "engine/zh_decoder/lattice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "base/fatal.h"
#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "engine/zh_query/search_walk.h"

namespace ime::zh_decoder {
namespace {

using engine::zh_search_walk::StartWalk;

constexpr double kShareFloor = 1e-12;

double unigram_share(const engine::Engine& engine, std::uint32_t word) {
  // A user word's id is no index into the lexicon, so it must not reach unigram(); its share
  // becomes the floor later.
  if ((word & zh_lattice::kUserWordBit) != 0) return 0.0;
  const format::Lexicon& lexicon = engine.assets().lexicon;
  return static_cast<double>(lexicon.unigram(word)) /
         static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
}

std::int32_t raw_offset(const pinyin::SylDag& graph, std::size_t node, std::string_view typed) {
  // A pending node has no offset in the typed keys; -1 marks that.
  if (graph.is_pending(node)) return -1;
  return static_cast<std::int32_t>(graph.consumed_raw(node, typed));
}

// The word search's arc a realtime arc was made of, as far as the canonical
// order reads it.
zh_lattice::WordArc search_arc(const zh_realtime::WordArc& arc) {
  // same_word_before compares this arc through canonical_cmp with arcs made by member_arc, so a
  // field that order reads has to be copied here too. The pieces are left at their default.
  zh_lattice::WordArc made;
  made.id = arc.word;
  made.start = static_cast<std::uint16_t>(arc.start);
  made.end = static_cast<std::uint16_t>(arc.end);
  made.score = arc.bonus;
  made.code = arc.reading;
  made.bounds = arc.syllable_ends;
  made.flags = {(arc.flags & zh_realtime::kSwappedFlag) != 0, (arc.flags & zh_realtime::kCrossLeftFlag) != 0,
                (arc.flags & zh_realtime::kInexactFlag) != 0, (arc.flags & zh_realtime::kCorrectedFlag) != 0};
  made.match_class = arc.mode;
  made.secondary = arc.narrow;
  made.clean = arc.exact;
  return made;
}

// Stricter than ==: 0.0 and -0.0 differ, while a NaN equals one of the same bits. The promise is
// an identical lattice, not a close one.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_offer(const Offer& a, const Offer& b) {
  const zh_lattice::SpanEntry& x = a.entry;
  const zh_lattice::SpanEntry& y = b.entry;
  // The codes are compared by content, as two lattices may hold equal readings at different
  // addresses.
  return *x.code == *y.code && x.bounds == y.bounds && same_bits(x.score, y.score) && x.flags == y.flags &&
         x.match_class == y.match_class && x.clean == y.clean && a.exact == b.exact &&
         a.offered_end == b.offered_end && a.words == b.words && a.completion == b.completion;
}

bool same_offers(const std::vector<Offer>& a, const std::vector<Offer>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_offer);
}

bool same_record(const SpanRecord& a, const SpanRecord& b) {
  if (a.start != b.start || a.end != b.end || a.count != b.count || a.cut.above != b.cut.above ||
      !same_offers(a.offers.plain, b.offers.plain) || !same_offers(a.offers.swapped, b.offers.swapped))
    return false;
  if (!std::equal(a.chosen.begin(), a.chosen.end(), b.chosen.begin(), b.chosen.end(),
                  [](const Chosen& x, const Chosen& y) {
                    // The offer is an index into the span's offer list, so comparing it means
                    // something only because the lists were found equal above.
                    return x.member.identity() == y.member.identity() && x.member.offer == y.member.offer &&
                           x.secondary == y.secondary;
                  }))
    return false;
  // Two absent lists of first words are alike; one absent and one present are not.
  if (!a.from_start || !b.from_start) return !a.from_start && !b.from_start;
  return a.from_start->arcs.size() == b.from_start->arcs.size() &&
         std::equal(a.from_start->keys.begin(), a.from_start->keys.end(), b.from_start->keys.begin(),
                    b.from_start->keys.end(), same_bits);
}

}  // namespace

// The lattice's spans, which number the word graph's arcs when they are
// frozen: the spans before an arc's own, then its place in its span.
class Lattice::Numbering final : public zh_realtime::ArcNumbering {
 public:
  explicit Numbering(const engine::Engine* engine) : engine_(engine) {}

  // The number counts places in the spans' complete lists, including words that were not entered
  // as arcs. With 100 words in the spans before and a list of 5, 9, 9, 12, an arc of word 9 gets
  // 100 + 1 + 0 or 1, the last part telling its two matches apart by canonical order.
  std::size_t number(const zh_realtime::WordArc& arc) const override {
    const SpanRecord* record = find(arc.start, arc.end);
    if (record == nullptr) fatal("an arc of no span of the lattice");
    auto [listed, fresh] = listed_.try_emplace(record);
    // A span's list of words is read when one of its arcs is first frozen.
    if (fresh) listed->second = listed_words(*engine_, record->offers, record->cut);
    const std::vector<std::uint32_t>& words = listed->second;
    // The binary search needs ascending ids, the order in which listed_words gives them; a word
    // kept in several match classes is repeated there.
    const auto below = static_cast<std::size_t>(std::lower_bound(words.begin(), words.end(), arc.word) - words.begin());
    return counts_.before(arc.start, arc.end) + below +
           same_word_before(*engine_, record->offers, record->cut, search_arc(arc));
  }

  // Null until an update sets it, so the first update after construction or clear() always starts
  // a new numbering.
  const engine::Engine* engine() const { return engine_; }
  std::vector<std::vector<SpanRecord>>& ending() { return ending_; }
  const std::vector<std::vector<SpanRecord>>& ending() const { return ending_; }
  SpanCounts& counts() { return counts_; }
  const SpanCounts& counts() const { return counts_; }

  // Forgets the spans that end at `from` or later.
  void drop_from(std::size_t from) {
    if (ending_.size() > from) {
      // The cached lists are keyed by the records' addresses, so they must go before the records
      // do. Otherwise a later record placed at the same address would be given the old span's
      // words.
      for (std::size_t end = from; end < ending_.size(); ++end)
        for (const SpanRecord& record : ending_[end]) listed_.erase(&record);
      ending_.resize(from);
    }
    counts_.drop_from(from);
  }

 private:
  const SpanRecord* find(std::size_t start, std::size_t end) const {
    if (end >= ending_.size()) return nullptr;
    for (const SpanRecord& record : ending_[end])
      if (record.start == start) return &record;
    return nullptr;
  }

  // Not owned: the engine has to live as long as arcs may still be numbered, because the lists are
  // read through it on demand.
  const engine::Engine* engine_;
  std::vector<std::vector<SpanRecord>> ending_;
  // Holds the sizes of the complete lists, not the numbers of chosen arcs.
  SpanCounts counts_;
  // Filled as arcs are frozen, which a const graph does: the word ids of a
  // span's complete list, by the span.
  mutable std::unordered_map<const SpanRecord*, std::vector<std::uint32_t>> listed_;
};

Lattice::Lattice() : numbering_(std::make_shared<Numbering>(nullptr)) {}
Lattice::~Lattice() = default;
// The move leaves the source with a null numbering_, so it needs clear() or an assignment before
// it is used again.
Lattice::Lattice(Lattice&&) noexcept = default;
Lattice& Lattice::operator=(Lattice&&) noexcept = default;

void Lattice::clear() {
  walk_ = {};
  demand_ = {};
  lifted_.clear();
  // A new object instead of an emptied one: the graph was given the old one as a shared pointer,
  // and a holder of it keeps its spans.
  numbering_ = std::make_shared<Numbering>(nullptr);
  graph_.clear();
  agreed_ = 0;
}

Result<LatticeView> Lattice::update(const engine::Engine& engine, const pinyin::SylDag& graph, std::string_view typed,
                                    std::uint32_t layout, LatticeDemand demand, const ImeQueryToken* token) {
  if (cancelled(token)) {
    clear();
    return fail(proof_search::kCancelled);
  }
  if (!engine.assets().zh) fatal("zh assets");
  // What the search would make: without personal state or word pairs only
  // the best of each lane can ever be entered.
  const bool by_pairs = !demand.every_word && engine.zh_only_word_pairs_lift_unkept_words();
  // Personal state may bring any word back, so no word can be left out. This and the next step
  // must come before the comparison with demand_, which stores the demand as adjusted.
  if (!engine.zh_unkept_words_stay_out() && !by_pairs) demand.every_word = true;
  // The context matters only to word pairs; leaving it set would rebuild the lattice whenever it
  // changed, for nothing.
  if (!by_pairs) demand.context.reset();
  // The spans were made under one demand, for one engine.
  if (!(demand == demand_) || numbering_->engine() != &engine) {
    clear();
    demand_ = demand;
    numbering_ = std::make_shared<Numbering>(&engine);
  }
  // Nodes below agreed_ keep their spans. With agreed_ at 4, spans ending at nodes 0 to 3 stay and
  // those ending at 4 or later are made again. This reads the old walk, so it has to run before
  // make_spans replaces it.
  agreed_ = engine::zh_search_walk::kept_nodes(walk_, graph, layout);
  numbering_->drop_from(agreed_);
  // The lifted words of a start depend on the spans ending there, so they are cut at the same
  // node.
  if (lifted_.size() > agreed_) lifted_.resize(agreed_);
  if (auto made = make_spans(engine, graph, layout, demand, by_pairs, token); !made) {
    clear();
    return made.take_error();
  }
  if (auto made = make_graph(engine, graph, typed, token); !made) {
    clear();
    return made.take_error();
  }
  LatticeView view;
  view.graph = graph_.graph();
  view.reach = view.graph->furthest_reach();
  for (const std::vector<SpanRecord>& records : numbering_->ending())
    for (const SpanRecord& record : records)
      if (record.from_start) view.from_start.push_back(record.from_start);
  return view;
}

Status Lattice::make_spans(const engine::Engine& engine, const pinyin::SylDag& graph, std::uint32_t layout,
                           const LatticeDemand& demand, bool by_pairs, const ImeQueryToken* token) {
  const auto cancelled_search = [] { return fail(proof_search::kCancelled); };
  // Built apart from walk_, whose starts are still read and moved out during the loop. A failure
  // midway leaves walk_ partly emptied, which is why the caller then clears everything.
  engine::ZhSearchState next;
  next.layout = layout;
  next.demand = {demand.every_word, demand.focus, demand.context};
  next.kept_nodes = static_cast<std::uint16_t>(agreed_);
  engine::zh_search_walk::Walker walker(engine, graph, layout, token);
  auto old_walk = walk_.starts.begin();
  std::vector<std::vector<SpanRecord>>& ending = numbering_->ending();
  // The end node has spans ending at it but none starting there: with end node 5, ending has rows
  // 0 to 5 and lifted_ rows 0 to 4.
  ending.resize(graph.end_node() + 1);
  if (by_pairs) lifted_.resize(graph.end_node());
  // Starts must ascend: the scan through the old walk only moves forward, and the spans ending at
  // a start, which supply its contexts, all come from earlier starts.
  for (const std::uint16_t start : engine::zh_search_walk::start_nodes(graph)) {
    if (cancelled(token)) return cancelled_search();
    while (old_walk != walk_.starts.end() && old_walk->start < start) ++old_walk;
    StartWalk& walk = next.starts.emplace_back();
    walk.start = start;
    // A start at or past agreed_ lies in the changed part and is walked afresh from 0; an earlier
    // one resumes at agreed_ if the walker can.
    const bool reused = old_walk != walk_.starts.end() && old_walk->start == start && agreed_ > start &&
                        walker.can_resume(*old_walk, static_cast<std::uint16_t>(agreed_));
    if (reused) walk = std::move(*old_walk);
    engine::zh_search_walk::MadeOffers made;
    if (!walker.walk(walk, reused ? static_cast<std::uint16_t>(agreed_) : 0, made)) return cancelled_search();

    engine::zh_lifted_words::LiftedWords* lifted = nullptr;
    if (by_pairs) {
      // After the words of the arcs ending at the start, or the query's
      // word before the keys at node 0.
      std::unique_ptr<engine::zh_lifted_words::LiftedWords>& words = lifted_[start];
      // An entry that survived the last key is still right, because the spans ending at its node
      // were kept with it.
      if (!words) {
        std::vector<std::uint32_t> contexts;
        if (start == 0 && demand.context) contexts.push_back(*demand.context);
        for (const SpanRecord& record : ending[start])
          for (const Chosen& chosen : record.chosen) contexts.push_back(chosen.member.id);
        words = std::make_unique<engine::zh_lifted_words::LiftedWords>(engine.assets().lexicon, std::move(contexts));
      }
      lifted = words.get();
    }
    for (auto& [end, arrivals] : made) {
      // The spans before the change are kept; a start walked afresh
      // offers them alike.
      if (end < agreed_ || (arrivals.offers.plain.empty() && arrivals.offers.swapped.empty())) continue;
      // The end is exclusive: with the focus at 2, span 1 to 3 covers it and span 0 to 2 does not.
      const bool covers_focus = demand.focus && start <= *demand.focus && *demand.focus < end;
      auto choice = choose_span_words(engine, {start, end}, arrivals.offers, demand.every_word || covers_focus,
                                      lifted, token);
      if (!choice) return cancelled_search();
      SpanRecord& record = ending[end].emplace_back();
      record.start = start;
      record.end = end;
      // Moved only after the choice has read them. The chosen members refer to offers by index, so
      // they stay valid after the move.
      record.offers = std::move(arrivals.offers);
      record.cut = std::move(choice->cut);
      record.count = choice->count;
      record.from_start = std::move(choice->from_start);
      record.chosen = std::move(choice->chosen);
      numbering_->counts().set(start, end, record.count);
    }
    engine::zh_search_walk::settle(walk, graph);
  }
  next.graph = graph;
  walk_ = std::move(next);
  return {};
}

Status Lattice::make_graph(const engine::Engine& engine, const pinyin::SylDag& graph, std::string_view typed,
                           const ImeQueryToken* token) {
  // Takes the graph back to the endings whose spans were kept; the loop below pushes from agreed_
  // on.
  graph_.pop(agreed_);
  // Protection needs personal state, which lets every word of a span in.
  const bool may_protect = !engine.zh_unkept_words_stay_out();
  struct Word {
    double log_share = 0;
    bool protection = false;
  };
  // One word can occur in many spans and readings, so its share and protection are worked out once
  // per call.
  std::unordered_map<std::uint32_t, Word> words;
  const std::vector<std::vector<SpanRecord>>& ending = numbering_->ending();
  for (std::size_t end = agreed_; end < ending.size(); ++end) {
    std::vector<zh_lattice::WordArc> arcs;
    for (const SpanRecord& record : ending[end])
      for (const Chosen& chosen : record.chosen)
        arcs.push_back(member_arc(engine, {record.start, record.end}, record.offers, chosen.member, chosen.secondary));
    if (arcs.empty()) continue;
    // Sorts indexes so that the arcs themselves need not be moved.
    std::vector<std::uint32_t> order(arcs.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return zh_lattice::canonical_cmp(arcs[a], arcs[b]) < 0; });
    // The vectors of an ending run in parallel: entry i of each belongs to the same arc, so each
    // pass must push to all of them.
    zh_realtime::Ending made;
    made.arcs.reserve(arcs.size());
    for (const std::uint32_t i : order) {
      IME_TRY(proof_search::check(token));
      const zh_lattice::WordArc& arc = arcs[i];
      if (!std::isfinite(arc.score)) return fail(proof_numeric::kNonfinite);
      const std::string_view text = engine.zh_word(arc.id);
      auto known = words.find(arc.id);
      if (known == words.end()) {
        IME_TRY_ASSIGN(share, proof_numeric::log_score(std::max(unigram_share(engine, arc.id), kShareFloor)));
        known = words
                    .emplace(arc.id, Word{share, may_protect && (engine.zh_choice_word_admitted(text) ||
                                                                 engine.zh_has_learned_word(text))})
                    .first;
      }
      // With a share of 0.001, whose logarithm is about -6.91, and an arc score of -2, the ranking
      // is about -8.91. A sum that is not finite fails the update.
      IME_TRY_ASSIGN(ranking, proof_numeric::finite(known->second.log_share + arc.score));
      made.arcs.push_back(zh_realtime::realtime_arc(arc, text, 0, 0, raw_offset(graph, arc.start, typed),
                                                    raw_offset(graph, arc.end, typed)));
      made.pieces.push_back(arc.pieces);
      made.ranking.push_back(ranking);
      made.protection.push_back(known->second.protection);
      made.in_span.push_back(0);
    }
    IME_TRY(graph_.push(end, std::move(made), token));
  }
  const std::size_t terminal = graph.end_node();
  IME_TRY(graph_.finish(terminal, graph.consumed_raw(terminal, typed), {}, token));
  graph_.number_with(numbering_);
  return {};
}

// agreed_ and lifted_ are left out, since they depend on how the keys arrived; the graph is left
// out too, being made from the spans compared here.
bool Lattice::same_as(const Lattice& other) const {
  if (!walk_.same_walk(other.walk_) || !(demand_ == other.demand_) ||
      !numbering_->counts().same_as(other.numbering_->counts()))
    return false;
  const auto& a = numbering_->ending();
  const auto& b = other.numbering_->ending();
  // A missing row counts as an empty one, so tables of different length can still be the same.
  // Within a row the order of the records matters.
  const std::size_t ends = std::max(a.size(), b.size());
  for (std::size_t end = 0; end < ends; ++end) {
    static const std::vector<SpanRecord> kNone;
    const std::vector<SpanRecord>& x = end < a.size() ? a[end] : kNone;
    const std::vector<SpanRecord>& y = end < b.size() ? b[end] : kNone;
    if (!std::equal(x.begin(), x.end(), y.begin(), y.end(), same_record)) return false;
  }
  return true;
}

}  // namespace ime::zh_decoder
