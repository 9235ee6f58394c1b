#include "engine/zh_decoder/span_members.h"

#include <algorithm>
#include <utility>

#include "base/fatal.h"
#include "base/total_order.h"
#include "data/translit/zh_rank_order.h"

namespace ime::zh_decoder {
namespace {

// How close two rank keys must come to share a batch. A word's key under
// each offer is ln share + ln P(code | word) + path score, and the fold keeps
// the offer with the greatest ln P(code | word) + path score: the two sums
// differ by rounding only (far below 1e-12), so every offer that the fold
// could keep lies within this reach of the word's first key, and every
// other offer loses to each of those by far more than rounding.
constexpr double kBatchReach = 1e-9;

// The heap's order: the best head on top.
bool head_after(double key_a, std::uint32_t id_a, std::uint32_t offer_a, double key_b, std::uint32_t id_b,
                std::uint32_t offer_b) {
  if (const auto order = total_order(key_a, key_b); order != 0) return order < 0;
  if (id_a != id_b) return id_a > id_b;
  return offer_a > offer_b;
}

}  // namespace

std::size_t lane_of_class(std::uint8_t match_class) { return match_class == 1 ? 1 : match_class == 3 ? 2 : 0; }

bool ranked_before(const Member& a, const Member& b) {
  if (const auto order = total_order(a.key, b.key); order != 0) return order > 0;
  return a.id != b.id ? a.id < b.id : a.match_class < b.match_class;
}

LaneStream::LaneStream(const engine::Engine& engine, const std::vector<Offer>& offers, std::uint8_t table,
                       std::size_t lane, std::function<bool(std::uint32_t)> excluded)
    : engine_(&engine), offers_(&offers), table_(table), excluded_(std::move(excluded)) {
  const auto& assets = engine.assets();
  for (std::uint32_t i = 0; i < offers.size(); ++i) {
    const Offer& offer = offers[i];
    if (lane_of_class(offer.entry.match_class) != lane) continue;
    if (!offer.exact.empty()) {
      Source exact;
      exact.offer = i;
      exact.ranked = engine.zh_rank_order(offer.exact);
      if (exact.ranked.size() != offer.exact.end - offer.exact.start)
        fatal("a Chinese engine without its rank order");
      exact.offered_end = offer.offered_end;
      sources_.push_back(std::move(exact));
    }
    if (!offer.words.empty()) {
      Source words;
      words.offer = i;
      for (const std::uint32_t word : offer.words)
        words.words.emplace_back(
            translit::rank_value(assets.lexicon, assets.zh->readings, word, *offer.entry.code), word);
      std::sort(words.words.begin(), words.words.end(), [](const auto& a, const auto& b) {
        if (const auto order = total_order(a.first, b.first); order != 0) return order > 0;
        return a.second < b.second;
      });
      sources_.push_back(std::move(words));
    }
  }
  for (std::uint32_t s = 0; s < sources_.size(); ++s) push_next(s);
}

void LaneStream::push_next(std::uint32_t s) {
  Source& source = sources_[s];
  Head head;
  head.source = s;
  head.offer = source.offer;
  if (!source.words.empty()) {
    if (source.next == source.words.size()) return;
    head.value = source.words[source.next].first;
    head.id = source.words[source.next].second;
  } else {
    // Only the first entries of a long exact range are offered.
    while (source.next < source.ranked.size() && source.ranked[source.next].position >= source.offered_end)
      ++source.next;
    if (source.next == source.ranked.size()) return;
    const zh_lattice::RankedEntry entry = source.ranked[source.next];
    head.value = entry.value;
    head.id = engine_->assets().translit.word_at(entry.position);
  }
  ++source.next;
  head.key = head.value + (*offers_)[source.offer].entry.score;
  heads_.push_back(head);
  std::push_heap(heads_.begin(), heads_.end(), [](const Head& a, const Head& b) {
    return head_after(a.key, a.id, a.offer, b.key, b.id, b.offer);
  });
}

void LaneStream::read_batch() {
  const auto after = [](const Head& a, const Head& b) { return head_after(a.key, a.id, a.offer, b.key, b.id, b.offer); };
  std::vector<Head> batch;
  double last = heads_.front().key;
  while (!heads_.empty() && !(heads_.front().key < last - kBatchReach)) {
    std::pop_heap(heads_.begin(), heads_.end(), after);
    const Head head = heads_.back();
    heads_.pop_back();
    push_next(head.source);
    last = head.key;
    const Member probe{head.id, (*offers_)[head.offer].entry.match_class, table_};
    if (folded_.contains(probe.identity())) continue;  // folded in an earlier batch
    if (excluded_ && excluded_(head.id)) continue;
    batch.push_back(head);
  }
  // Each word and class folds over its offers in the order the walk made
  // them, as the search's fold does over all of them.
  std::sort(batch.begin(), batch.end(), [&](const Head& a, const Head& b) {
    const std::uint8_t ca = (*offers_)[a.offer].entry.match_class;
    const std::uint8_t cb = (*offers_)[b.offer].entry.match_class;
    if (a.id != b.id) return a.id < b.id;
    if (ca != cb) return ca < cb;
    return a.offer < b.offer;
  });
  const std::size_t first_new = members_.size();
  for (std::size_t first = 0; first < batch.size();) {
    const std::uint8_t match_class = (*offers_)[batch[first].offer].entry.match_class;
    std::size_t next = first + 1;
    Member member{batch[first].id, match_class, table_, batch[first].offer, batch[first].value, 0};
    for (; next < batch.size() && batch[next].id == member.id &&
           (*offers_)[batch[next].offer].entry.match_class == match_class;
         ++next) {
      const Offer& offer = (*offers_)[batch[next].offer];
      if (engine::zh_span_words::offer_replaces(*engine_, member.id, (*offers_)[member.offer].entry, offer)) {
        member.offer = batch[next].offer;
        member.value = batch[next].value;
      }
    }
    member.key = member.value + (*offers_)[member.offer].entry.score;
    folded_.insert(member.identity());
    members_.push_back(member);
    first = next;
  }
  std::sort(members_.begin() + static_cast<std::ptrdiff_t>(first_new), members_.end(), ranked_before);
}

void LaneStream::read_to(std::size_t count) {
  while (members_.size() < count && !heads_.empty()) read_batch();
}

void LaneStream::read_down_to(double key) {
  while (!heads_.empty() && (members_.empty() || !(members_.back().key < key))) read_batch();
}

void LaneStream::read_all() {
  while (!heads_.empty()) read_batch();
}

}  // namespace ime::zh_decoder
