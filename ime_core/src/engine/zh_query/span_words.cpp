#include "engine/zh_query/span_words.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "base/fatal.h"
#include "base/total_order.h"
#include "certified/proof_numeric/log_score.h"
#include "data/translit/zh_rank_order.h"
#include "text/utf8.h"

namespace ime::engine::zh_span_words {
namespace {

using zh_lattice::SpanEntry;
using zh_lattice::WordArc;

// Arcs ranked below the cut of their span stay only as secondary arcs, and
// single characters among them only when they are not rare.
constexpr std::size_t kSpanGroupCut = 12;
constexpr double kShareFloor = 1e-12;
// The decoder enters this many arcs per span and lane without the language
// model's support; the rest of a lane is never read.
constexpr std::size_t kLaneKeep = 48;
constexpr std::size_t kMaxOffers = std::size_t{1} << 24;

// One word and class of a span, with the entry of the offer that won it.
struct Member {
  std::uint32_t id = 0;
  std::uint8_t match_class = 0;
  std::uint32_t offer = 0;
  double value = 0;  // the rank key without the path score, for the offer's code
  double key = 0;    // the search's rank key
  bool dropped = false;
  bool secondary = false;
};

// The members of one table, by word and class.
struct Table {
  const std::vector<Offer>* offers = nullptr;
  std::vector<Member> members;
  std::vector<std::uint32_t> kept_before;  // members not dropped among the first i
};

double unigram_share(const Engine& engine, std::uint32_t id) {
  if ((id & zh_lattice::kUserWordBit) != 0) return 0.0;
  const format::Lexicon& lexicon = engine.assets().lexicon;
  return static_cast<double>(lexicon.unigram(id)) /
         static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
}

}  // namespace

bool offer_replaces(const Engine& engine, std::uint32_t id, const SpanEntry& kept, const Offer& next) {
  const SpanEntry& entry = next.entry;
  bool better;
  bool tie;
  if (*kept.code == *entry.code) {
    // One reading of the word: its likelihood adds alike to both totals.
    better = entry.score > kept.score;
    tie = total_order(entry.score, kept.score) == 0;
  } else {
    const double new_total = engine.zh_reading_ln(id, *entry.code) + entry.score;
    const double kept_total = engine.zh_reading_ln(id, *kept.code) + kept.score;
    better = new_total > kept_total;
    tie = total_order(new_total, kept_total) == 0;
  }
  if (next.completion) return better;
  return better || (tie && entry.flags.cross_left && !kept.flags.cross_left);
}

bool stays_below_cut(const Engine& engine, std::uint32_t id) {
  if ((id & zh_lattice::kUserWordBit) == 0) return !engine.assets().zh_rare_character(id);
  // A user word has no share: only one of several characters stays.
  return utf8::count(engine.zh_word(id)) >= 2;
}

namespace {

// One member per word and class, won by the offers in the order made.
Result<std::vector<Member>, QueryCancelled> fold(const Engine& engine, const std::vector<Offer>& offers,
                                                 const ImeQueryToken* token) {
  if (offers.size() >= kMaxOffers) fatal("too many offers over one span");
  const translit::TranslitIndex& index = engine.assets().translit;
  // Word, class and offer packed so that one sort groups a word's offers
  // in the order they were made.
  struct Made {
    std::uint64_t key;
    double value;
  };
  std::vector<Made> made;
  for (std::uint32_t i = 0; i < offers.size(); ++i) {
    if (cancelled(token)) return QueryCancelled{};
    const Offer& offer = offers[i];
    const std::uint64_t tail = std::uint64_t{offer.entry.match_class} << 24 | i;
    const zh_lattice::RankedRange ranked = engine.zh_rank_order(offer.exact);
    if (ranked.size() != offer.exact.end - offer.exact.start) fatal("a Chinese engine without its rank order");
    for (std::size_t k = 0; k < ranked.size(); ++k) {
      const zh_lattice::RankedEntry entry = ranked[k];
      if (entry.position < offer.offered_end)
        made.push_back({std::uint64_t{index.word_at(entry.position)} << 32 | tail, entry.value});
    }
    for (const std::uint32_t word : offer.words)
      made.push_back({std::uint64_t{word} << 32 | tail,
                      translit::rank_value(engine.assets().lexicon, engine.assets().zh->readings, word,
                                           *offer.entry.code)});
  }
  std::sort(made.begin(), made.end(), [](const Made& a, const Made& b) { return a.key < b.key; });
  std::vector<Member> members;
  for (std::size_t first = 0; first < made.size();) {
    if (cancelled(token)) return QueryCancelled{};
    const std::uint64_t word = made[first].key >> 24;
    Member member;
    member.id = static_cast<std::uint32_t>(made[first].key >> 32);
    member.match_class = static_cast<std::uint8_t>(made[first].key >> 24);
    member.offer = static_cast<std::uint32_t>(made[first].key & (kMaxOffers - 1));
    member.value = made[first].value;
    std::size_t next = first + 1;
    for (; next < made.size() && made[next].key >> 24 == word; ++next) {
      const auto offer = static_cast<std::uint32_t>(made[next].key & (kMaxOffers - 1));
      if (offer_replaces(engine, member.id, offers[member.offer].entry, offers[offer])) {
        member.offer = offer;
        member.value = made[next].value;
      }
    }
    members.push_back(member);
    first = next;
  }
  return members;
}

// A word found both plainly and through a swap keeps the plain match only.
void drop_swapped_duplicates(const std::vector<Member>& plain, std::vector<Member>& swapped) {
  std::erase_if(swapped, [&](const Member& member) {
    const auto same_word = std::lower_bound(plain.begin(), plain.end(), member.id,
                                            [](const Member& m, std::uint32_t id) { return m.id < id; });
    return same_word != plain.end() && same_word->id == member.id;
  });
}

bool ranked_before(const Member& a, const Member& b) {
  if (const auto order = total_order(a.key, b.key); order != 0) return order > 0;
  return a.id != b.id ? a.id < b.id : a.match_class < b.match_class;
}

// Ranks a table's members and applies the cut: the twelve best stay, and
// below them words the choice model registered, words of several characters
// and characters that are not rare. Returns the members in rank order when
// the span starts at node 0 (the first words need all of them).
Result<std::vector<std::size_t>, QueryCancelled> rank(const Engine& engine, Table& table, bool in_order,
                                                      ZhSearchCounters& counters, const ImeQueryToken* token) {
  for (Member& member : table.members) member.key = member.value + (*table.offers)[member.offer].entry.score;
  std::vector<std::size_t> order(table.members.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto before = [&](std::size_t a, std::size_t b) {
    return ranked_before(table.members[a], table.members[b]);
  };
  if (in_order) {
    std::sort(order.begin(), order.end(), before);
  } else if (order.size() > kSpanGroupCut) {
    std::nth_element(order.begin(), order.begin() + kSpanGroupCut, order.end(), before);
  }
  const choice_model::ChoiceModel& choice = engine.zh_choice_model();
  const bool any_registered = !choice.registered_arcs().empty() || !choice.registered_readings.empty();
  for (std::size_t k = kSpanGroupCut; k < order.size(); ++k) {
    if (cancelled(token)) return QueryCancelled{};
    Member& member = table.members[order[k]];
    if (any_registered && engine.zh_choice_arc_registered(engine.zh_word(member.id))) continue;
    if (stays_below_cut(engine, member.id)) {
      member.secondary = true;
      ++counters.below_cut;
    } else {
      member.dropped = true;
      ++counters.cut_dropped;
    }
  }
  table.kept_before.assign(1, 0);
  for (const Member& member : table.members)
    table.kept_before.push_back(table.kept_before.back() + (member.dropped ? 0 : 1));
  if (!in_order) order.clear();
  return order;
}

// The arc's score: the path score plus ln P(code | word).
double arc_score(const Engine& engine, const Table& table, const Member& member) {
  const SpanEntry& entry = (*table.offers)[member.offer].entry;
  return entry.score + engine.zh_reading_ln(member.id, *entry.code);
}

WordArc arc_of(const Engine& engine, zh_lattice::Span span, const Table& table, const Member& member,
               bool secondary) {
  const SpanEntry& entry = (*table.offers)[member.offer].entry;
  return WordArc{member.id,         span.first,   span.second,  arc_score(engine, table, member),
                 entry.code,        entry.pieces, entry.bounds, entry.flags,
                 entry.match_class, secondary,    entry.clean,  std::nullopt};
}

std::span<const Member> same_word(const Table& table, std::uint32_t id, std::size_t& below) {
  const auto lo = std::lower_bound(table.members.begin(), table.members.end(), id,
                                   [](const Member& m, std::uint32_t word) { return m.id < word; });
  auto hi = lo;
  while (hi != table.members.end() && hi->id == id) ++hi;
  below = table.kept_before[static_cast<std::size_t>(lo - table.members.begin())];
  return {lo, hi};
}

// The position in the span's complete canonical list of member `own` of
// table `own_table`, whose arc is `arc`: the kept arcs of smaller words,
// then those of its own word that come before it.
std::uint32_t number_of(const Engine& engine, zh_lattice::Span span, const Table (&tables)[2],
                        std::size_t own_table, const Member& own, const WordArc& arc) {
  std::size_t number = 0;
  for (std::size_t t = 0; t < 2; ++t) {
    std::size_t below = 0;
    for (const Member& member : same_word(tables[t], arc.id, below)) {
      if (member.dropped || (t == own_table && &member == &own)) continue;
      if (zh_lattice::canonical_cmp(arc_of(engine, span, tables[t], member, member.secondary), arc) < 0)
        ++number;
    }
    number += below;
  }
  return static_cast<std::uint32_t>(number);
}

// Whether the decoder can enter the member's arc without the language
// model's support: among the best of its lane by ranking, ties with the last
// included. The ranking (log_score of the share plus the arc score) and the
// rank key (std::log, summed in another order) differ by far less than
// kRankingSlack, so only members whose key comes that close to the lane's
// 48th key need their ranking.
constexpr double kRankingSlack = 1e-6;

Result<std::vector<bool>, QueryCancelled> best_of_lanes(const Engine& engine, const Table& table,
                                                        const ImeQueryToken* token) {
  std::vector<bool> chosen(table.members.size(), false);
  std::vector<std::size_t> lanes[3];
  for (std::size_t i = 0; i < table.members.size(); ++i) {
    const Member& member = table.members[i];
    if (!member.dropped) lanes[member.match_class == 1 ? 1 : member.match_class == 3 ? 2 : 0].push_back(i);
  }
  const auto key_higher = [&](std::size_t a, std::size_t b) {
    return total_order(table.members[a].key, table.members[b].key) > 0;
  };
  for (std::vector<std::size_t>& lane : lanes) {
    if (cancelled(token)) return QueryCancelled{};
    if (lane.size() <= kLaneKeep) {
      for (const std::size_t i : lane) chosen[i] = true;
      continue;
    }
    std::nth_element(lane.begin(), lane.begin() + (kLaneKeep - 1), lane.end(), key_higher);
    const double near = table.members[lane[kLaneKeep - 1]].key - 2 * kRankingSlack;
    std::vector<std::pair<double, std::size_t>> close;
    for (const std::size_t i : lane) {
      const Member& member = table.members[i];
      if (member.key < near) continue;
      const double bonus = arc_score(engine, table, member);
      auto share = proof_numeric::log_score(std::max(unigram_share(engine, member.id), kShareFloor));
      // A ranking that cannot be worked out leaves the arc to the decoder.
      close.emplace_back(share ? *share + bonus : std::numeric_limits<double>::infinity(), i);
    }
    std::nth_element(close.begin(), close.begin() + (kLaneKeep - 1), close.end(),
                     [](const auto& a, const auto& b) { return total_order(a.first, b.first) > 0; });
    const double last = close[kLaneKeep - 1].first;
    for (const auto& [ranking, i] : close)
      if (total_order(ranking, last) >= 0) chosen[i] = true;
  }
  return chosen;
}

}  // namespace

void describe_first_words(const Engine& engine, ZhFirstWords& firsts) {
  const std::vector<WordArc>& arcs = firsts.arcs;
  firsts.by_word.resize(arcs.size());
  for (std::uint32_t i = 0; i < arcs.size(); ++i) firsts.by_word[i] = i;
  std::sort(firsts.by_word.begin(), firsts.by_word.end(), [&](std::uint32_t a, std::uint32_t b) {
    return arcs[a].id != arcs[b].id ? arcs[a].id < arcs[b].id : a < b;
  });
  firsts.kinds.reserve(arcs.size());
  firsts.top_score = -std::numeric_limits<double>::infinity();
  for (const WordArc& arc : arcs) {
    const std::size_t characters = utf8::count(engine.zh_word(arc.id));
    firsts.kinds.push_back(static_cast<std::uint8_t>((arc.clean ? kFirstExact : 0) |
                                                     (characters == 1 ? kFirstOneCharacter : 0) |
                                                     (characters >= 2 ? kFirstCharacters : 0)));
    firsts.top_score = std::max(firsts.top_score, arc.score);
    firsts.finite = firsts.finite && std::isfinite(arc.score);
  }
  if (arcs.empty()) firsts.top_score = 0;
}

Result<SpanArcs, QueryCancelled> span_arcs(const Engine& engine, zh_lattice::Span span,
                                           const SpanOffers& offers, const ZhArcDemand& demand,
                                           zh_lifted_words::LiftedWords* lifted, ZhSearchCounters& counters,
                                           const ImeQueryToken* token) {
  Table tables[2];
  tables[0].offers = &offers.plain;
  tables[1].offers = &offers.swapped;
  auto plain = fold(engine, offers.plain, token);
  auto swapped = fold(engine, offers.swapped, token);
  if (!plain || !swapped) return QueryCancelled{};
  tables[0].members = std::move(*plain);
  tables[1].members = std::move(*swapped);
  drop_swapped_duplicates(tables[0].members, tables[1].members);

  SpanArcs out;
  const bool starts = span.first == 0;
  std::shared_ptr<ZhFirstWords> firsts;
  if (starts) {
    firsts = std::make_shared<ZhFirstWords>();
    firsts->span = span;
  }
  const bool covers_focus = demand.focus && span.first <= *demand.focus && *demand.focus < span.second;
  const bool every_word = demand.every_word || covers_focus;
  std::vector<bool> chosen[2];
  for (std::size_t t = 0; t < 2; ++t) {
    Table& table = tables[t];
    auto order = rank(engine, table, starts, counters, token);
    if (!order) return QueryCancelled{};
    if (firsts) {
      if (t == 1) firsts->swapped_from = firsts->arcs.size();
      for (const std::size_t i : *order) {
        firsts->arcs.push_back(arc_of(engine, span, table, table.members[i], false));
        firsts->keys.push_back(table.members[i].key);
      }
    }
    out.count += table.kept_before.back();
    if (every_word) {
      chosen[t].assign(table.members.size(), true);
    } else {
      auto best = best_of_lanes(engine, table, token);
      if (!best) return QueryCancelled{};
      chosen[t] = std::move(*best);
      if (lifted == nullptr) continue;
      for (std::size_t i = 0; i < table.members.size(); ++i) {
        const Member& member = table.members[i];
        if (chosen[t][i] || member.dropped || !lifted->contains(member.id)) continue;
        chosen[t][i] = true;
        ++counters.lifted;
      }
    }
  }

  if (firsts) {
    if (cancelled(token)) return QueryCancelled{};
    describe_first_words(engine, *firsts);
    out.from_start = std::move(firsts);
  }

  // By word, then plain before swapped, then in rank order.
  std::size_t at[2] = {0, 0};
  std::vector<std::size_t> run;
  while (at[0] < tables[0].members.size() || at[1] < tables[1].members.size()) {
    if (cancelled(token)) return QueryCancelled{};
    const std::uint32_t id = std::min(
        at[0] < tables[0].members.size() ? tables[0].members[at[0]].id : ~std::uint32_t{0},
        at[1] < tables[1].members.size() ? tables[1].members[at[1]].id : ~std::uint32_t{0});
    for (std::size_t t = 0; t < 2; ++t) {
      const std::vector<Member>& members = tables[t].members;
      run.clear();
      for (; at[t] < members.size() && members[at[t]].id == id; ++at[t])
        if (!members[at[t]].dropped && chosen[t][at[t]]) run.push_back(at[t]);
      std::sort(run.begin(), run.end(),
                [&](std::size_t a, std::size_t b) { return ranked_before(members[a], members[b]); });
      for (const std::size_t i : run) {
        WordArc arc = arc_of(engine, span, tables[t], members[i], members[i].secondary);
        arc.number = number_of(engine, span, tables, t, members[i], arc);
        out.arcs.push_back(std::move(arc));
      }
    }
  }
  return out;
}

}  // namespace ime::engine::zh_span_words

namespace ime::engine {

std::span<const std::uint32_t> ZhFirstWords::of_word(std::uint32_t word) const {
  const auto lo = std::lower_bound(by_word.begin(), by_word.end(), word,
                                   [&](std::uint32_t i, std::uint32_t id) { return arcs[i].id < id; });
  auto hi = lo;
  while (hi != by_word.end() && arcs[*hi].id == word) ++hi;
  return {lo, hi};
}

std::size_t ZhFirstWords::canonical_rank(std::size_t index) const {
  const zh_lattice::WordArc& own = arcs[index];
  const auto lo = std::lower_bound(by_word.begin(), by_word.end(), own.id,
                                   [&](std::uint32_t i, std::uint32_t id) { return arcs[i].id < id; });
  std::size_t rank = static_cast<std::size_t>(lo - by_word.begin());
  for (auto at = lo; at != by_word.end() && arcs[*at].id == own.id; ++at)
    if (*at != index && zh_lattice::canonical_cmp(arcs[*at], own) < 0) ++rank;
  return rank;
}

}  // namespace ime::engine
