#include "engine/zh_decoder/span_choice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "base/total_order.h"
#include "certified/proof_numeric/log_score.h"

namespace ime::zh_decoder {
namespace {

using engine::zh_span_words::offer_replaces;
using engine::zh_span_words::stays_below_cut;

// The span's cut: the first twelve of each table stay, below them words the
// choice model registered, words of several characters and characters that
// are not rare.
constexpr std::size_t kSpanCut = 12;
// A decoder enters this many arcs per span and lane without the language
// model's support.
constexpr std::size_t kLaneKeep = 48;
constexpr double kShareFloor = 1e-12;
// The ranking (log_score of the share plus the arc score) and the rank key
// (std::log, summed in another order) differ by far less than this, so only
// the members whose key comes this close to a lane's 48th key need their
// ranking.
constexpr double kRankingSlack = 1e-6;

const std::vector<Offer>& table_offers(const SpanOffers& offers, std::uint8_t table) {
  return table == 0 ? offers.plain : offers.swapped;
}

double unigram_share(const engine::Engine& engine, std::uint32_t id) {
  if ((id & zh_lattice::kUserWordBit) != 0) return 0.0;
  const format::Lexicon& lexicon = engine.assets().lexicon;
  return static_cast<double>(lexicon.unigram(id)) /
         static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
}

// Where a member stands under the span's cut.
struct Marks {
  bool dropped = false;
  bool secondary = false;
};

class Cutter {
 public:
  Cutter(const engine::Engine& engine, const SpanCut& cut) : engine_(engine), cut_(cut) {
    const choice_model::ChoiceModel& choice = engine.zh_choice_model();
    any_registered_ = !choice.registered_arcs().empty() || !choice.registered_readings.empty();
  }

  Marks operator()(const Member& member) const {
    if (cut_.holds(member)) return {};
    if (any_registered_ && engine_.zh_choice_arc_registered(engine_.zh_word(member.id))) return {};
    if (stays_below_cut(engine_, member.id)) return {false, true};
    return {true, false};
  }

 private:
  const engine::Engine& engine_;
  const SpanCut& cut_;
  bool any_registered_ = false;
};

// The first of the entries [lo, hi), which ascend by word id, whose word is
// not below `id`; `hi` when there is none.
std::uint64_t first_not_below(const translit::TranslitIndex& index, std::uint64_t lo, std::uint64_t hi,
                              std::uint32_t id) {
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (index.word_at(mid) < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Whether an offer of the table holds the word: its exact entries (the
// first ones offered, ascending by word id) or its own words.
bool offer_holds(const engine::Engine& engine, const Offer& offer, std::uint32_t id) {
  if (std::find(offer.words.begin(), offer.words.end(), id) != offer.words.end()) return true;
  const translit::TranslitIndex& index = engine.assets().translit;
  const std::uint64_t end = std::min(offer.exact.end, offer.offered_end);
  const std::uint64_t at = first_not_below(index, offer.exact.start, end, id);
  return at < end && index.word_at(at) == id;
}

// One offer holding a word.
struct Holding {
  std::uint8_t table = 0;
  std::uint32_t offer = 0;
};

// Calls `visit(id, holdings)` for every word the span's offers hold,
// ascending by id, its holdings ascending by table and offer; stops early
// when `visit` returns false. False when cancelled.
template <class Visit>
bool for_each_word(const engine::Engine& engine, const SpanOffers& offers, const ImeQueryToken* token,
                   Visit&& visit) {
  const translit::TranslitIndex& index = engine.assets().translit;
  struct Source {
    Holding holding;
    std::uint64_t next = 0;
    std::uint64_t end = 0;
    std::vector<std::uint32_t> words;  // ascending; used when set
  };
  std::vector<Source> sources;
  for (const std::uint8_t table : {std::uint8_t{0}, std::uint8_t{1}}) {
    const std::vector<Offer>& list = table_offers(offers, table);
    for (std::uint32_t i = 0; i < list.size(); ++i) {
      const Offer& offer = list[i];
      if (!offer.exact.empty())
        sources.push_back({{table, i}, offer.exact.start, std::min(offer.exact.end, offer.offered_end), {}});
      if (!offer.words.empty()) {
        Source words{{table, i}, 0, offer.words.size(), offer.words};
        std::sort(words.words.begin(), words.words.end());
        sources.push_back(std::move(words));
      }
    }
  }
  const auto id_at = [&](const Source& source) {
    return source.words.empty() ? index.word_at(source.next) : source.words[source.next];
  };
  struct Head {
    std::uint32_t id;
    std::uint32_t source;
  };
  const auto after = [&](const Head& a, const Head& b) {
    if (a.id != b.id) return a.id > b.id;
    return a.source > b.source;  // sources come by table, then offer
  };
  std::vector<Head> heads;
  for (std::uint32_t s = 0; s < sources.size(); ++s)
    if (sources[s].next < sources[s].end) heads.push_back({id_at(sources[s]), s});
  std::make_heap(heads.begin(), heads.end(), after);
  std::vector<Holding> holdings;
  std::size_t visited = 0;
  while (!heads.empty()) {
    if (++visited % 256 == 0 && cancelled(token)) return false;
    const std::uint32_t id = heads.front().id;
    holdings.clear();
    while (!heads.empty() && heads.front().id == id) {
      std::pop_heap(heads.begin(), heads.end(), after);
      const std::uint32_t s = heads.back().source;
      heads.pop_back();
      if (holdings.empty() || holdings.back().table != sources[s].holding.table ||
          holdings.back().offer != sources[s].holding.offer)
        holdings.push_back(sources[s].holding);
      if (++sources[s].next < sources[s].end) {
        heads.push_back({id_at(sources[s]), s});
        std::push_heap(heads.begin(), heads.end(), after);
      }
    }
    if (!visit(id, std::span<const Holding>(holdings))) break;
  }
  return true;
}

// The members a word's holdings make: one per class of the table without a
// swap, or, when that table lacks the word, one per class of the other;
// each with the first offer that holds it, which `fold` replaces by the one
// that wins it.
template <class Each>
void members_of_word(const SpanOffers& offers, std::uint32_t id, std::span<const Holding> holdings, Each&& each) {
  const bool plain = !holdings.empty() && holdings.front().table == 0;
  std::uint8_t seen = 0;  // classes
  for (const Holding& holding : holdings) {
    if ((holding.table == 0) != plain) break;
    const std::uint8_t match_class = table_offers(offers, holding.table)[holding.offer].entry.match_class;
    if ((seen >> match_class & 1) != 0) continue;
    seen |= static_cast<std::uint8_t>(1u << match_class);
    each(Member{id, match_class, holding.table, holding.offer, 0, 0});
  }
}

// The member with the offer that the word search's fold keeps: the fold over
// its offers in the order the walk made them.
Member fold(const engine::Engine& engine, const SpanOffers& offers, Member member, std::span<const Holding> holdings) {
  const std::vector<Offer>& list = table_offers(offers, member.table);
  for (const Holding& holding : holdings) {
    if (holding.table != member.table || holding.offer <= member.offer ||
        list[holding.offer].entry.match_class != member.match_class)
      continue;
    if (offer_replaces(engine, member.id, list[member.offer].entry, list[holding.offer])) member.offer = holding.offer;
  }
  return member;
}

double arc_score(const engine::Engine& engine, const Offer& offer, std::uint32_t id) {
  return offer.entry.score + engine.zh_reading_ln(id, *offer.entry.code);
}

// The first twelve of a table by rank, merged from its lanes.
std::vector<std::uint64_t> above_cut(std::array<LaneStream, kClassLanes>& lanes) {
  std::vector<Member> best;
  for (LaneStream& lane : lanes) {
    lane.read_to(kSpanCut);
    const auto& members = lane.members();
    best.insert(best.end(), members.begin(),
                members.begin() + static_cast<std::ptrdiff_t>(std::min(kSpanCut, members.size())));
  }
  std::sort(best.begin(), best.end(), ranked_before);
  if (best.size() > kSpanCut) best.resize(kSpanCut);
  std::vector<std::uint64_t> identities;
  for (const Member& member : best) identities.push_back(member.identity());
  std::sort(identities.begin(), identities.end());
  return identities;
}

// The members of a lane a decoder enters without the language model's
// support: the 48 best by ranking among those the cut keeps, ties with the
// 48th included.
Result<std::vector<Chosen>, QueryCancelled> best_of_lane(const engine::Engine& engine, const std::vector<Offer>& offers,
                                                         LaneStream& lane, const Cutter& cutter,
                                                         const ImeQueryToken* token) {
  std::vector<Chosen> kept;  // the members the cut keeps, in rank order
  std::size_t scanned = 0;
  const auto scan = [&] {
    for (; scanned < lane.members().size(); ++scanned) {
      const Member& member = lane.members()[scanned];
      const Marks marks = cutter(member);
      if (!marks.dropped) kept.push_back({member, marks.secondary});
    }
  };
  while (kept.size() < kLaneKeep && !lane.exhausted()) {
    if (cancelled(token)) return QueryCancelled{};
    lane.read_to(lane.members().size() + 1);
    scan();
  }
  scan();
  if (kept.size() <= kLaneKeep) return kept;
  const double near = kept[kLaneKeep - 1].member.key - 2 * kRankingSlack;
  lane.read_down_to(near);
  scan();
  std::vector<std::pair<double, std::size_t>> close;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Member& member = kept[i].member;
    if (member.key < near) continue;
    const double bonus = arc_score(engine, offers[member.offer], member.id);
    auto share = proof_numeric::log_score(std::max(unigram_share(engine, member.id), kShareFloor));
    // A ranking that cannot be worked out leaves the arc to the decoder.
    close.emplace_back(share ? *share + bonus : std::numeric_limits<double>::infinity(), i);
  }
  std::nth_element(close.begin(), close.begin() + (kLaneKeep - 1), close.end(),
                   [](const auto& a, const auto& b) { return total_order(a.first, b.first) > 0; });
  const double last = close[kLaneKeep - 1].first;
  std::vector<Chosen> chosen;
  for (const auto& [ranking, i] : close)
    if (total_order(ranking, last) >= 0) chosen.push_back(kept[i]);
  return chosen;
}

// The swapped table's words that the plain table holds: a word found both
// plainly and through a swap keeps the plain match only.
std::function<bool(std::uint32_t)> plain_words(const engine::Engine& engine, const SpanOffers& offers) {
  if (offers.swapped.empty()) return {};
  return [&engine, &offers](std::uint32_t id) {
    return std::any_of(offers.plain.begin(), offers.plain.end(),
                       [&](const Offer& offer) { return offer_holds(engine, offer, id); });
  };
}

std::array<LaneStream, kClassLanes> lanes_of(const engine::Engine& engine, const SpanOffers& offers,
                                              std::uint8_t table, const std::function<bool(std::uint32_t)>& excluded) {
  const std::vector<Offer>& list = table_offers(offers, table);
  const auto excluded_here = table == 1 ? excluded : std::function<bool(std::uint32_t)>();
  return {LaneStream(engine, list, table, 0, excluded_here), LaneStream(engine, list, table, 1, excluded_here),
          LaneStream(engine, list, table, 2, excluded_here)};
}

// The words a table's offers of one class may hold, repeats included.
std::size_t offered_words(const std::vector<Offer>& list, std::uint8_t match_class) {
  std::size_t words = 0;
  for (const Offer& offer : list)
    if (offer.entry.match_class == match_class)
      words += std::min(offer.exact.end, offer.offered_end) - offer.exact.start + offer.words.size();
  return words;
}

bool rare(const engine::Engine& engine, std::uint32_t id) { return !stays_below_cut(engine, id); }

// Calls `each(id, offer)` for the words a table's offers of one class
// hold, each entry once per offer it lies in, the table's offers in order.
template <class Each>
void words_of_class(const engine::Engine& engine, const std::vector<Offer>& list, std::uint8_t match_class,
                    Each&& each) {
  const translit::TranslitIndex& index = engine.assets().translit;
  for (std::uint32_t i = 0; i < list.size(); ++i) {
    const Offer& offer = list[i];
    if (offer.entry.match_class != match_class) continue;
    const std::uint64_t end = std::min(offer.exact.end, offer.offered_end);
    for (std::uint64_t position = offer.exact.start; position < end; ++position) each(index.word_at(position), i);
    for (const std::uint32_t word : offer.words) each(word, i);
  }
}

// The members the cut keeps of a table that was not read whole: each word
// and class once, the swapped table's words of the plain one left out, the
// rare characters below the cut left out. A class of one offer of exact
// entries alone needs no word read: its entries are distinct, and the rare
// ones are counted by position.
std::uint32_t kept_members(const engine::Engine& engine, const SpanOffers& offers, std::uint8_t table,
                           const SpanCut& cut, const std::function<bool(std::uint32_t)>& excluded) {
  const std::vector<Offer>& list = table_offers(offers, table);
  std::uint32_t count = 0;
  for (std::uint8_t match_class = 0; match_class < 4; ++match_class) {
    const Offer* only = nullptr;
    std::size_t offered = 0;
    for (const Offer& offer : list) {
      if (offer.entry.match_class != match_class) continue;
      only = &offer;
      ++offered;
    }
    if (offered == 0) continue;
    if (offered == 1 && only->words.empty() && !excluded) {
      const std::uint64_t end = std::min(only->exact.end, only->offered_end);
      count += static_cast<std::uint32_t>(end - only->exact.start -
                                          engine.assets().zh_rare_entries(only->exact.start, end));
      continue;
    }
    SeenSet seen(offered_words(list, match_class));
    words_of_class(engine, list, match_class, [&](std::uint32_t id, std::uint32_t) {
      if (!seen.insert(id) || (excluded && excluded(id))) return;
      if (!rare(engine, id)) ++count;
    });
  }
  // Rare characters above the cut stay.
  for (const std::uint64_t identity : cut.above[table]) {
    const auto id = static_cast<std::uint32_t>(identity >> 8);
    if (rare(engine, id)) ++count;
  }
  return count;
}

// Calls `each(id, offer)` for the words a table's offers of one class hold
// that a word pair lifts, in the order `words_of_class` gives them. An exact
// range ascends by word id, so it meets the lifted words from whichever side
// is smaller: its entries one by one, or the lifted words between its first
// and last id, each searched in what is left of it.
template <class Each>
void lifted_of_class(const engine::Engine& engine, const std::vector<Offer>& list, std::uint8_t match_class,
                     engine::zh_lifted_words::LiftedWords& lifted, Each&& each) {
  const translit::TranslitIndex& index = engine.assets().translit;
  for (std::uint32_t i = 0; i < list.size(); ++i) {
    const Offer& offer = list[i];
    if (offer.entry.match_class != match_class) continue;
    std::uint64_t lo = offer.exact.start;
    const std::uint64_t end = std::min(offer.exact.end, offer.offered_end);
    if (lo < end) {
      const std::uint32_t first = index.word_at(lo);
      const std::uint32_t last = index.word_at(end - 1);
      // The lifted words are found 64 ids at a time, each then searched for;
      // a range shorter than that pass is read whole.
      const std::size_t blocks = last < first ? 0 : (last - first) / 64 + 1;
      const std::size_t lifted_side =
          blocks >= end - lo ? end - lo
                             : blocks + lifted.count_in(first, last + 1) * static_cast<std::size_t>(std::bit_width(end - lo));
      if (lifted_side < end - lo) {
        lifted.for_each_in(first, last + 1, [&](std::uint32_t id) {
          lo = first_not_below(index, lo, end, id);
          if (lo < end && index.word_at(lo) == id) each(id, i);
        });
      } else {
        for (std::uint64_t position = lo; position < end; ++position) {
          const std::uint32_t id = index.word_at(position);
          if (lifted.contains(id)) each(id, i);
        }
      }
    }
    for (const std::uint32_t word : offer.words)
      if (lifted.contains(word)) each(word, i);
  }
}

// The members of a table that was not read whole whose words a word pair
// lifts: those the cut keeps and the lanes did not choose, each won by the
// fold over its offers.
void lifted_members(const engine::Engine& engine, const SpanOffers& offers, std::uint8_t table, const SpanCut& cut,
                    const std::function<bool(std::uint32_t)>& excluded, engine::zh_lifted_words::LiftedWords& lifted,
                    const std::vector<std::uint64_t>& chosen, std::vector<Chosen>& out) {
  const std::vector<Offer>& list = table_offers(offers, table);
  const Cutter cutter(engine, cut);
  for (std::uint8_t match_class = 0; match_class < 4; ++match_class) {
    SeenSet seen;
    lifted_of_class(engine, list, match_class, lifted, [&](std::uint32_t id, std::uint32_t offer) {
      if (!seen.insert(id) || (excluded && excluded(id))) return;
      Member member{id, match_class, table, offer, 0, 0};
      if (std::binary_search(chosen.begin(), chosen.end(), member.identity())) return;
      const Marks marks = cutter(member);
      if (marks.dropped) return;
      // The fold starts at the first offer holding the word, this one.
      for (std::uint32_t next = offer + 1; next < list.size(); ++next) {
        if (list[next].entry.match_class != match_class || !offer_holds(engine, list[next], id)) continue;
        if (offer_replaces(engine, id, list[member.offer].entry, list[next])) member.offer = next;
      }
      out.push_back({member, marks.secondary});
    });
  }
}

}  // namespace

bool SpanCut::holds(const Member& member) const {
  const std::vector<std::uint64_t>& table = above[member.table];
  return std::binary_search(table.begin(), table.end(), member.identity());
}

zh_lattice::WordArc member_arc(const engine::Engine& engine, zh_lattice::Span span, const SpanOffers& offers,
                               const Member& member, bool secondary) {
  const Offer& offer = table_offers(offers, member.table)[member.offer];
  const zh_lattice::SpanEntry& entry = offer.entry;
  return zh_lattice::WordArc{
      member.id,         span.first,   span.second,  arc_score(engine, offer, member.id),
      entry.code,        entry.pieces, entry.bounds, entry.flags,
      entry.match_class, secondary,    entry.clean,  std::nullopt};
}

Result<SpanChoice, QueryCancelled> choose_span_words(const engine::Engine& engine, zh_lattice::Span span,
                                                     const SpanOffers& offers, bool every_word,
                                                     engine::zh_lifted_words::LiftedWords* lifted,
                                                     const ImeQueryToken* token) {
  SpanChoice out;
  const std::function<bool(std::uint32_t)> excluded = plain_words(engine, offers);
  std::array<std::array<LaneStream, kClassLanes>, 2> lanes = {lanes_of(engine, offers, 0, excluded),
                                                              lanes_of(engine, offers, 1, excluded)};
  for (std::uint8_t table = 0; table < 2; ++table) out.cut.above[table] = above_cut(lanes[table]);
  const Cutter cutter(engine, out.cut);

  // The first words need every word of a span from node 0.
  const bool whole = every_word || span.first == 0;
  const bool lifting = lifted != nullptr && !every_word;
  for (std::uint8_t table = 0; table < 2; ++table) {
    const std::vector<Offer>& list = table_offers(offers, table);
    for (LaneStream& lane : lanes[table]) {
      if (cancelled(token)) return QueryCancelled{};
      if (whole) lane.read_all();
      if (every_word) {
        for (const Member& member : lane.members()) {
          const Marks marks = cutter(member);
          if (!marks.dropped) out.chosen.push_back({member, marks.secondary});
        }
      } else {
        auto best = best_of_lane(engine, list, lane, cutter, token);
        if (!best) return QueryCancelled{};
        out.chosen.insert(out.chosen.end(), best->begin(), best->end());
      }
    }
  }

  std::vector<std::uint64_t> chosen;
  chosen.reserve(out.chosen.size());
  for (const Chosen& member : out.chosen) chosen.push_back(member.member.identity());
  std::sort(chosen.begin(), chosen.end());
  if (whole) {
    // Every member is known: the count is theirs, the lifted are among them.
    for (const auto& table : lanes) {
      for (const LaneStream& lane : table) {
        for (const Member& member : lane.members()) {
          const Marks marks = cutter(member);
          if (marks.dropped) continue;
          ++out.count;
          if (!lifting || std::binary_search(chosen.begin(), chosen.end(), member.identity()) ||
              !lifted->contains(member.id))
            continue;
          out.chosen.push_back({member, marks.secondary});
          ++out.lifted;
        }
      }
    }
  } else {
    for (std::uint8_t table = 0; table < 2; ++table) {
      if (cancelled(token)) return QueryCancelled{};
      const auto& here = table == 1 ? excluded : std::function<bool(std::uint32_t)>();
      out.count += kept_members(engine, offers, table, out.cut, here);
      if (!lifting) continue;
      const std::size_t before = out.chosen.size();
      lifted_members(engine, offers, table, out.cut, here, *lifted, chosen, out.chosen);
      out.lifted += out.chosen.size() - before;
    }
  }

  if (span.first == 0) {
    auto firsts = std::make_shared<engine::ZhFirstWords>();
    firsts->span = span;
    for (std::uint8_t table = 0; table < 2; ++table) {
      std::vector<Member> members;
      for (const LaneStream& lane : lanes[table])
        members.insert(members.end(), lane.members().begin(), lane.members().end());
      std::sort(members.begin(), members.end(), ranked_before);
      if (table == 1) firsts->swapped_from = firsts->arcs.size();
      for (const Member& member : members) {
        firsts->arcs.push_back(member_arc(engine, span, offers, member, false));
        firsts->keys.push_back(member.key);
      }
    }
    if (cancelled(token)) return QueryCancelled{};
    engine::zh_span_words::describe_first_words(engine, *firsts);
    out.from_start = std::move(firsts);
  }
  return out;
}

std::vector<std::uint32_t> listed_words(const engine::Engine& engine, const SpanOffers& offers, const SpanCut& cut) {
  const Cutter cutter(engine, cut);
  std::vector<std::uint32_t> words;
  for_each_word(engine, offers, nullptr, [&](std::uint32_t id, std::span<const Holding> holdings) {
    members_of_word(offers, id, holdings, [&](const Member& member) {
      if (!cutter(member).dropped) words.push_back(id);
    });
    return true;
  });
  return words;
}

std::uint32_t same_word_before(const engine::Engine& engine, const SpanOffers& offers, const SpanCut& cut,
                               const zh_lattice::WordArc& arc) {
  const Cutter cutter(engine, cut);
  const zh_lattice::Span span{arc.start, arc.end};
  std::vector<Holding> holdings;
  for (const std::uint8_t table : {std::uint8_t{0}, std::uint8_t{1}}) {
    const std::vector<Offer>& list = table_offers(offers, table);
    for (std::uint32_t i = 0; i < list.size(); ++i)
      if (offer_holds(engine, list[i], arc.id)) holdings.push_back({table, i});
  }
  const std::uint8_t own_table = arc.flags.swapped ? 1 : 0;
  std::uint32_t before = 0;
  members_of_word(offers, arc.id, holdings, [&](const Member& other) {
    if (other.table == own_table && other.match_class == arc.match_class) return;
    const Marks marks = cutter(other);
    if (marks.dropped) return;
    const Member won = fold(engine, offers, other, holdings);
    if (zh_lattice::canonical_cmp(member_arc(engine, span, offers, won, marks.secondary), arc) < 0) ++before;
  });
  return before;
}

}  // namespace ime::zh_decoder
