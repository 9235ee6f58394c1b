/*
 * Builds a graph whose nodes are positions between typed keys and whose edges are syllables that
 * could read the keys between two nodes. Builder scans the raw input, adds edges over spans, then
 * numbers the nodes and sorts the edges so that each node owns one contiguous range. Two keys
 * swapped across a syllable boundary get a virtual node of their own, listed in `pending`, so node
 * numbers and key positions can differ. A cancelled token abandons the build, while input that
 * yields no graph gives an empty optional.
 */
#include "chinese/pinyin/syl_dag.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "base/fatal.h"

namespace ime::pinyin {
namespace {

using zh_composition::InputPiece;

constexpr char kApostrophe = '\'';
// Nodes are 16-bit numbers: the key count plus the cross swaps must stay below.
constexpr std::size_t kNodeLimit = std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1;

// A half-open range of clean positions, which index `keys` and so do not count apostrophes.
// "xi'an" has the segments [0, 2) and [2, 4).
struct CleanSegment {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const CleanSegment&, const CleanSegment&) = default;
};

// One syllable of a cross swap. `text` holds its keys with the swap undone, kept because
// number_nodes needs them again to look up the source form.
struct CrossHalf {
  std::size_t position = 0;  // start a of a left half, end b of a right half
  Sid sid = 0;
  std::string text;
};

// The keys at p and p + 1 taken as exchanged, with the syllables that may end or begin at the
// boundary between them.
struct CrossSwap {
  std::size_t p = 0;
  std::vector<CrossHalf> left;
  std::vector<CrossHalf> right;
};

// Good for one run, which moves the graph out. It refers to the table and the raw text without
// copying them, so both must outlive it.
class Builder {
 public:
  Builder(const SyllableTable& table, std::string_view raw, std::uint32_t layout, std::uint32_t fuzzy_mask,
          bool abbreviations, std::uint8_t typo_mode, const ImeQueryToken* token)
      : table_(table),
        raw_(raw),
        fuzzy_mask_(fuzzy_mask),
        abbreviations_(abbreviations),
        typo_mode_(typo_mode),
        token_(token) {
    dag_.layout = layout;
    dag_.raw_len = raw.size();
  }

  // The order of the steps matters: literal segments depend on the explicit marks, span edges on
  // both, and nodes can be numbered only once the cross swaps are known. A step returns false for
  // cancellation alone; input without a graph is reported as an empty optional.
  DagBuild run() {
    bool accepted = false;
    if (!scan_keys(accepted)) return QueryCancelled{};
    if (!accepted) return std::optional<SylDag>();
    // The widest span tried. Typo correction adds one key, so a span one longer than the longest
    // syllable can still be looked up.
    window_ = table_.max_syllable_len() + (typo_mode_ != kTypoNone ? 1 : 0);
    if (!mark_explicit_segments() || !find_literal_segments() || !make_span_edges()) return QueryCancelled{};
    std::vector<CrossSwap> crosses;
    if (typo_mode_ == kTypoAll && !find_cross_swaps(crosses)) return QueryCancelled{};
    // Each cross swap adds one node, and the highest node number, n() plus the swaps, has to fit
    // in 16 bits.
    if (n() + crosses.size() >= kNodeLimit) return std::optional<SylDag>();
    if (!number_nodes(crosses) || !index_edges() || !find_open_tail()) return QueryCancelled{};
    return std::optional<SylDag>(std::move(dag_));
  }

 private:
  std::size_t n() const { return dag_.keys.size(); }
  bool stopped() const { return cancelled(token_); }
  bool explicit_key(std::size_t p) const { return dag_.literal[p] != 0; }
  bool raw_ends_with_apostrophe() const { return !raw_.empty() && raw_.back() == kApostrophe; }

  // Only a separator strictly between the two ends counts, so a span may start or stop at one.
  bool separator_inside(std::size_t start, std::size_t end) const {
    const auto it = std::upper_bound(dag_.separators.begin(), dag_.separators.end(), start);
    return it != dag_.separators.end() && *it < end;
  }

  // Step 1: keys, raw offsets, explicit marks and separators. `accepted` stays
  // false when the input yields no graph.
  bool scan_keys(bool& accepted) {
    for (std::size_t i = 0; i < raw_.size(); ++i) {
      if (stopped()) return false;
      const char c = raw_[i];
      if (c == kApostrophe) {
        // Leading apostrophes are dropped and repeated ones collapse into one: "'a''b" yields the
        // single separator 1.
        if (!dag_.keys.empty() && (dag_.separators.empty() || dag_.separators.back() != n())) {
          dag_.separators.push_back(n());
        }
        continue;
      }
      char key = c;
      bool explicit_letter = false;
      const bool lower = c >= 'a' && c <= 'z';
      switch (dag_.layout) {
        case kLayoutDual:
          if (c >= 'A' && c <= 'Z') {
            key = static_cast<char>(c - 'A' + 'a');
            explicit_letter = true;
          } else if (lower) {
            // A letter that names its key is ambiguous, as q may mean q or w. Any other letter,
            // such as w, can only mean itself and is therefore explicit.
            explicit_letter = dual_rep(c) != c;
          } else {
            return true;
          }
          break;
        case kLayoutT9:
          if (lower) {
            explicit_letter = true;
          } else if (c < '2' || c > '9') {
            return true;
          }
          break;
        case kLayoutFull:
          if (!lower) return true;
          break;
        default:
          return true;
      }
      dag_.keys.push_back(key);
      dag_.raw_offsets.push_back(i);
      dag_.literal.push_back(explicit_letter ? 1 : 0);
    }
    if (dag_.keys.empty() || n() >= kNodeLimit) return true;
    // A separator after the last key divides nothing. That the input ended in an apostrophe is
    // still known through raw_ends_with_apostrophe, which later steps use to treat the last
    // segment as closed.
    if (!dag_.separators.empty() && dag_.separators.back() == n()) dag_.separators.pop_back();
    accepted = true;
    return true;
  }

  std::vector<CleanSegment> apostrophe_segments() const {
    std::vector<CleanSegment> segments;
    std::size_t start = 0;
    for (std::size_t separator : dag_.separators) {
      segments.push_back({start, separator});
      start = separator;
    }
    segments.push_back({start, n()});
    return segments;
  }

  // Step 3: on dual keys one explicit letter makes its whole segment literal.
  bool mark_explicit_segments() {
    if (dag_.layout != kLayoutDual) return true;
    for (const CleanSegment& segment : apostrophe_segments()) {
      bool any = false;
      for (std::size_t p = segment.start; p < segment.end; ++p) {
        if (stopped()) return false;
        any = any || explicit_key(p);
      }
      // In "qing" the letters q and g name keys but i and n do not, so the flags 0, 1, 1, 0 become
      // 1, 1, 1, 1. Without this the segment would mix two layouts and get no edge over its full
      // length.
      if (any) std::fill(dag_.literal.begin() + segment.start, dag_.literal.begin() + segment.end, 1);
    }
    return true;
  }

  // Step 4: closed apostrophe segments made only of explicit letters.
  bool find_literal_segments() {
    // Sized before the early return because make_edges_for_span and crossable index it on every
    // layout.
    literal_segment_.assign(n(), std::nullopt);
    if (dag_.layout == kLayoutFull) return true;
    const auto segments = apostrophe_segments();
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const CleanSegment segment = segments[i];
      const bool closed = i + 1 < segments.size() || raw_ends_with_apostrophe();
      bool all_explicit = true;
      for (std::size_t p = segment.start; p < segment.end; ++p) {
        if (stopped()) return false;
        all_explicit = all_explicit && explicit_key(p);
      }
      if (!closed || !all_explicit) continue;
      // Every position records its whole segment, so that make_edges_for_span can refuse a span
      // covering just part of it.
      for (std::size_t p = segment.start; p < segment.end; ++p) literal_segment_[p] = segment;
    }
    return true;
  }

  // The end of the input does not close a segment by itself. In "xi'an" the span [0, 2) is whole,
  // but [2, 4) becomes whole only when another apostrophe follows.
  bool whole_segment(std::size_t start, std::size_t end) const {
    const bool starts = start == 0 || dag_.is_separator(start);
    const bool ends = dag_.is_separator(end) || (end == n() && raw_ends_with_apostrophe());
    return starts && ends;
  }

  // Span edges run between clean positions until the nodes are numbered.
  bool add_edge(SylEdge edge, InputPiece piece) {
    if (stopped()) return false;
    // The edge refers to its piece by index. `inputs` is never reordered, so sorting or pruning
    // the edges later leaves these indexes valid.
    edge.input = static_cast<std::uint32_t>(dag_.inputs.size());
    dag_.inputs.push_back(std::move(piece));
    dag_.edges.push_back(edge);
    return true;
  }

  bool add_span_edge(std::size_t s, std::size_t e, SylEdge edge, InputPiece piece) {
    edge.from = static_cast<std::uint16_t>(s);
    edge.to = static_cast<std::uint16_t>(e);
    return add_edge(edge, std::move(piece));
  }

  InputPiece span_piece(std::string_view text, std::size_t start, std::size_t end, std::uint32_t layout,
                        zh_composition::SpanKind kind) const {
    InputPiece piece;
    piece.text = std::make_shared<const std::string>(text);
    piece.raw_start = dag_.raw_offsets[start];
    // Ends right after the last key, so apostrophes behind it stay out of the raw range while
    // those between its keys fall inside.
    piece.raw_end = dag_.raw_offsets[end - 1] + 1;
    piece.layout = layout;
    piece.kind = kind;
    return piece;
  }

  // Step 5: edges over spans of clean keys.
  bool make_span_edges() {
    for (std::size_t s = 0; s < n(); ++s) {
      if (stopped()) return false;
      for (std::size_t length = 1; length <= std::min(window_, n() - s); ++length) {
        if (stopped()) return false;
        if (!make_edges_for_span(s, s + length)) return false;
      }
    }
    return true;
  }

  bool make_edges_for_span(std::size_t s, std::size_t e) {
    if (separator_inside(s, e)) return true;
    std::uint32_t span_layout = dag_.layout;
    if (dag_.layout != kLayoutFull) {
      const auto explicit_count = std::count(dag_.literal.begin() + s, dag_.literal.begin() + e, 1);
      if (explicit_count > 0) {
        // A span mixing explicit letters with ambiguous keys has no single layout to look up, so
        // it gets no edge. One made wholly of explicit letters is read as full-keyboard text.
        if (explicit_count != static_cast<std::ptrdiff_t>(e - s)) return true;
        span_layout = kLayoutFull;
      }
    }
    const bool in_literal = literal_segment_[s].has_value();
    // A literal segment is read as one unit, so neither a part of it nor a longer span gets an
    // edge.
    if (in_literal && *literal_segment_[s] != CleanSegment{s, e}) return true;
    const std::string_view keys = std::string_view(dag_.keys).substr(s, e - s);
    const auto exact_ids = table_.ids_by_keys(keys, span_layout);

    // Exact, fuzzy and abbreviated edges share one record, so a syllable
    // appears once among them.
    std::vector<Sid> produced;
    auto fresh = [](std::vector<Sid>& record, Sid sid) {
      if (std::find(record.begin(), record.end(), sid) != record.end()) return false;
      record.push_back(sid);
      return true;
    };
    for (Sid sid : exact_ids) {
      if (!fresh(produced, sid)) continue;
      const std::string_view shown = table_.source_form(sid, keys, span_layout, 0);
      if (!add_span_edge(s, e, {.sid = sid},
                         span_piece(shown, s, e, span_layout, zh_composition::SpanKind::kSyllable))) {
        return false;
      }
      // The edge carries the alternative's id, but its piece still shows the spelling that the
      // keys matched. Literal segments are taken as typed and get no fuzzy readings.
      if (fuzzy_mask_ == 0 || in_literal) continue;
      for (const FuzzyAlternative& alternative : table_.fuzzy(sid)) {
        if (!alternative.enabled_by(fuzzy_mask_) || !fresh(produced, alternative.sid)) continue;
        if (!add_span_edge(s, e, {.sid = alternative.sid, .fuzzy = 1},
                           span_piece(shown, s, e, span_layout, zh_composition::SpanKind::kCorrected))) {
          return false;
        }
      }
    }

    // With abbreviations off, only a whole closed segment may still be an initial: in "x'ian" the
    // apostrophe marks x as a unit. On full-letter spans that exception needs the keys to match no
    // syllable exactly; on ambiguous keys it holds regardless.
    const bool may_abbreviate = (abbreviations_ && !in_literal) ||
                                (whole_segment(s, e) && (span_layout != kLayoutFull || exact_ids.empty()));
    // Initials have at most two letters, so longer spans are not looked up.
    if (e - s <= 2 && may_abbreviate) {
      for (Sid sid : table_.ids_by_initial_keys(keys, span_layout)) {
        if (!fresh(produced, sid)) continue;
        const std::string_view shown = table_.source_form(sid, keys, span_layout, 1);
        if (!add_span_edge(s, e, {.sid = sid, .abbreviated = 1},
                           span_piece(shown, s, e, span_layout, zh_composition::SpanKind::kAbbreviated))) {
          return false;
        }
      }
    }

    // Letters that already spell a syllable are not corrected, but keypad digits are, since an
    // exact match there does not settle which letters were meant. `corrected` is a record of its
    // own, so a syllable may have both an exact and a corrected edge over one span.
    if (typo_mode_ != kTypoNone && !in_literal && (exact_ids.empty() || span_layout == kLayoutT9)) {
      std::vector<Sid> corrected;
      for (const TypoId id : table_.typo_ids(keys, span_layout)) {
        // Class 1 corrections are kept in either typo mode, the others only under kTypoAll.
        if (id.typo_class != 1 && typo_mode_ != kTypoAll) continue;
        if (!fresh(corrected, id.sid)) continue;
        const std::string_view shown = table_.typo_spelling(keys, id, span_layout).value();
        if (!add_span_edge(s, e, {.sid = id.sid, .corrected = 1},
                           span_piece(shown, s, e, span_layout, zh_composition::SpanKind::kCorrected))) {
          return false;
        }
      }
    }

    // The layout test leaves out explicit letters on the keypad and dual layouts, whose span
    // layout has become the full one.
    if (typo_mode_ == kTypoAll && span_layout == dag_.layout && !in_literal) {
      std::vector<Sid> swapped;
      for (Sid sid : table_.legal_swaps(keys, span_layout)) {
        if (!fresh(swapped, sid)) continue;
        const std::string_view shown = table_.swap_spelling(keys, sid, span_layout).value();
        if (!add_span_edge(s, e, {.sid = sid, .swap = kSwapLegal},
                           span_piece(shown, s, e, span_layout, zh_composition::SpanKind::kCorrected))) {
          return false;
        }
      }
    }
    return true;
  }

  bool crossable(std::size_t p) const { return !explicit_key(p) && !literal_segment_[p]; }

  // Step 6: two adjacent keys typed in swapped order across a syllable
  // boundary (nhiao for ni'hao).
  bool find_cross_swaps(std::vector<CrossSwap>& crosses) {
    // The right half needs a key after the swapped pair, hence at least three keys from p on.
    for (std::size_t p = 0; p + 3 <= n(); ++p) {
      if (stopped()) return false;
      // Swapping equal keys changes nothing, and a separator between the two means they were typed
      // apart on purpose.
      if (dag_.keys[p] == dag_.keys[p + 1] || dag_.is_separator(p + 1) || !crossable(p) ||
          !crossable(p + 1)) {
        continue;
      }
      CrossSwap cross{p, {}, {}};
      // Left halves: keys a..p-1 then key p+1; the lowest start comes first.
      std::size_t lowest = p;
      // A left half has p - a + 1 keys, so this is the lowest start that keeps it within the
      // window.
      const std::size_t floor = p + 1 >= window_ ? p + 1 - window_ : 0;
      while (lowest > floor && !explicit_key(lowest - 1) && !dag_.is_separator(lowest)) --lowest;
      // For "nhiao" and p = 1, a = 0 gives "n" + "i" = "ni". The right half below, with b = 5,
      // gives "h" + "ao" = "hao".
      for (std::size_t a = lowest; a < p; ++a) {
        if (stopped()) return false;
        std::string text = dag_.keys.substr(a, p - a) + dag_.keys[p + 1];
        for (Sid sid : table_.ids_by_keys(text, dag_.layout)) cross.left.push_back({a, sid, text});
      }
      // Right halves: key p then keys p+2..b-1.
      for (std::size_t b = p + 3; b <= std::min(p + 1 + window_, n()); ++b) {
        if (stopped()) return false;
        const std::size_t added = b - 1;
        // Extending past a separator or an explicit key is impossible for each longer half too, so
        // the search stops instead of skipping.
        if (dag_.is_separator(added) || !crossable(added)) break;
        std::string text = dag_.keys[p] + dag_.keys.substr(p + 2, b - p - 2);
        for (Sid sid : table_.ids_by_keys(text, dag_.layout)) cross.right.push_back({b, sid, text});
      }
      // Both halves are required, otherwise the virtual node would be a dead end. Swaps are
      // appended in ascending p, an order number_nodes relies on.
      if (!cross.left.empty() && !cross.right.empty()) crosses.push_back(std::move(cross));
    }
    return true;
  }

  // Step 7: node numbers, virtual nodes and the cross-swap edges.
  bool number_nodes(const std::vector<CrossSwap>& crosses) {
    // Maps clean positions to nodes by making room for one virtual node right after position p + 2
    // of each swap. For "nhiao" with the swap at p = 1, positions 0 to 3 keep their numbers, the
    // virtual node is 4, and positions 4 and 5 become 5 and 6. Edges therefore still lead from
    // lower to higher nodes.
    std::vector<std::uint16_t> node_of(n() + 1);
    std::size_t below = 0;  // cross swaps whose virtual node lies below clean position c
    for (std::size_t c = 0; c <= n(); ++c) {
      if (stopped()) return false;
      while (below < crosses.size() && crosses[below].p + 2 < c) ++below;
      node_of[c] = static_cast<std::uint16_t>(c + below);
    }
    // Must run before the cross edges are added: those are created with final node numbers and
    // would be mapped twice.
    for (SylEdge& edge : dag_.edges) {
      edge.from = node_of[edge.from];
      edge.to = node_of[edge.to];
    }
    for (const CrossSwap& cross : crosses) {
      if (stopped()) return false;
      const auto virtual_node = static_cast<std::uint16_t>(node_of[cross.p + 2] + 1);
      dag_.pending.push_back(virtual_node);
      for (const CrossHalf& half : cross.left) {
        // The left piece's raw range takes in both swapped keys and the right piece starts after
        // them, so the two ranges do not overlap. `cross` and `role` tie the halves together.
        InputPiece piece = span_piece(table_.source_form(half.sid, half.text, dag_.layout, 0), half.position,
                                      cross.p + 2, dag_.layout, zh_composition::SpanKind::kCorrected);
        piece.cross = cross.p;
        piece.role = zh_composition::CrossRole::kLeft;
        SylEdge edge{
            .from = node_of[half.position], .to = virtual_node, .sid = half.sid, .swap = kSwapCrossLeft};
        if (!add_edge(edge, std::move(piece))) return false;
      }
      for (const CrossHalf& half : cross.right) {
        InputPiece piece = span_piece(table_.source_form(half.sid, half.text, dag_.layout, 0), cross.p + 2,
                                      half.position, dag_.layout, zh_composition::SpanKind::kCorrected);
        piece.cross = cross.p;
        piece.role = zh_composition::CrossRole::kRight;
        SylEdge edge{
            .from = virtual_node, .to = node_of[half.position], .sid = half.sid, .swap = kSwapCrossRight};
        if (!add_edge(edge, std::move(piece))) return false;
      }
    }
    return true;
  }

  // Step 8: sorted edges and the per-node ranges.
  bool index_edges() {
    // A stable sort keeps edges with the same ends and syllable in the order they were added, for
    // instance exact before corrected.
    std::stable_sort(dag_.edges.begin(), dag_.edges.end(), [](const SylEdge& a, const SylEdge& b) {
      return std::tie(a.from, a.to, a.sid) < std::tie(b.from, b.to, b.sid);
    });
    std::size_t at = 0;
    // A node without edges gets an empty range, so that node_edges can be indexed directly by node
    // number.
    for (std::size_t node = 0; node <= dag_.end_node(); ++node) {
      if (stopped()) return false;
      const std::size_t first = at;
      while (at < dag_.edges.size() && dag_.edges[at].from == node) ++at;
      dag_.node_edges.emplace_back(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(at));
    }
    return true;
  }

  // Step 9: the longest suffix that is an unfinished syllable.
  bool find_open_tail() {
    // A trailing apostrophe closes the last syllable, which leaves nothing to complete.
    if (raw_ends_with_apostrophe()) return true;
    bool any_explicit = false;
    bool any_other = false;
    // The suffix grows leftwards and each match replaces the shorter one before it, so the longest
    // wins. It stops at a separator, or where explicit and ambiguous keys would mix.
    for (std::size_t length = 1; length <= n(); ++length) {
      if (stopped()) return false;
      const std::size_t start = n() - length;
      if (length > 1 && dag_.is_separator(start + 1)) break;
      (explicit_key(start) ? any_explicit : any_other) = true;
      if (any_explicit && any_other) break;
      const std::uint32_t layout = any_explicit ? kLayoutFull : dag_.layout;
      const std::string_view keys = std::string_view(dag_.keys).substr(start);
      // A failed length does not end the search: in "zhon" the suffix "on" starts no syllable, yet
      // "hon" and "zhon" do.
      if (!table_.is_key_prefix(keys, layout)) continue;
      const auto expansions = table_.prefix_expansions(keys, layout);
      dag_.open = OpenTail{start, {expansions.begin(), expansions.end()}};
    }
    return true;
  }

  const SyllableTable& table_;
  std::string_view raw_;
  std::uint32_t fuzzy_mask_;
  bool abbreviations_;
  std::uint8_t typo_mode_;
  const ImeQueryToken* token_;
  std::size_t window_ = 0;
  SylDag dag_;
  // Indexed by clean position; set only inside closed segments made wholly of explicit letters.
  std::vector<std::optional<CleanSegment>> literal_segment_;
};

// For callers that pass no token: nothing can cancel their build, so a cancelled result is a
// broken invariant and ends in fatal.
std::optional<SylDag> uncancelled(DagBuild build) {
  if (!build.ok()) fatal("uncancelled query");
  return std::move(build).value();
}

}  // namespace

std::span<const SylEdge> SylDag::edges_from(std::size_t node) const {
  if (node >= node_edges.size()) return {};
  const auto [first, end] = node_edges[node];
  return std::span(edges).subspan(first, end - first);
}

bool SylDag::is_pending(std::size_t node) const {
  return std::binary_search(pending.begin(), pending.end(), node);
}

// Undoes the numbering of number_nodes by subtracting the virtual nodes below this one. With
// virtual node 4, node 6 is clean position 5.
std::size_t SylDag::clean_at(std::size_t node) const {
  return node -
         static_cast<std::size_t>(std::lower_bound(pending.begin(), pending.end(), node) - pending.begin());
}

bool SylDag::is_separator(std::size_t position) const {
  return std::binary_search(separators.begin(), separators.end(), position);
}

// Expects the raw text the graph was built from. The offset is that of the next key, so
// apostrophes ahead of it count as consumed: in "ni'hao", clean position 2 gives offset 3.
std::size_t SylDag::consumed_raw(std::size_t node, std::string_view raw) const {
  const std::size_t clean = clean_at(node);
  std::size_t offset = clean < keys.size() ? raw_offsets[clean] : raw_len;
  while (offset < raw.size() && raw[offset] == kApostrophe) ++offset;
  return offset;
}

// Applies the same rule as make_edges_for_span: all explicit means full layout, none means the
// given layout, and a mixture has no layout. An empty span keeps the given one.
std::optional<std::uint32_t> seg_layout_of(std::span<const std::uint8_t> literal, std::uint32_t layout,
                                           std::size_t start, std::size_t end) {
  if (layout == kLayoutFull || start >= end) return layout;
  const auto explicit_count = std::count(literal.begin() + start, literal.begin() + end, 1);
  if (explicit_count == 0) return layout;
  if (explicit_count == static_cast<std::ptrdiff_t>(end - start)) return kLayoutFull;
  return std::nullopt;
}

std::optional<std::uint32_t> SylDag::seg_layout(std::size_t start, std::size_t end) const {
  return seg_layout_of(literal, layout, start, end);
}

// Finds the first key not marked as an explicit letter. scan_keys marks none on the full keyboard,
// so the answer there is position 0.
std::optional<std::size_t> SylDag::first_unresolved() const {
  const auto it = std::find(literal.begin(), literal.end(), 0);
  if (it == literal.end()) return std::nullopt;
  return static_cast<std::size_t>(it - literal.begin());
}

std::size_t SylDag::segment_end(std::size_t position) const {
  // Begins one past `position`, so a separator or explicit letter at the position itself does not
  // end the segment.
  for (std::size_t p = position + 1; p < keys.size(); ++p) {
    if (is_separator(p) || literal[p] != 0) return p;
  }
  return keys.size();
}

// The caller must have chosen a node and expansion that fit each other, as tail_expansions
// supplies them. A tail of mixed layout or an expansion without a spelling for these keys is
// fatal.
zh_composition::InputPiece SylDag::open_input(const SyllableTable& table, std::size_t node,
                                              std::string_view expansion) const {
  const std::size_t start = clean_at(node);
  const auto tail_layout = seg_layout(start, keys.size());
  if (!tail_layout) fatal("admitted open layout");
  const auto shown = table.prefix_spelling(std::string_view(keys).substr(start), expansion, *tail_layout);
  if (!shown || start >= keys.size()) fatal("no entry found for key");
  InputPiece piece;
  piece.text = std::make_shared<const std::string>(*shown);
  piece.raw_start = raw_offsets[start];
  piece.raw_end = raw_offsets.back() + 1;
  piece.layout = *tail_layout;
  piece.kind = zh_composition::SpanKind::kOpen;
  return piece;
}

// Keeps just the edges that lie on a path of exact edges from the first node to the last. Returns
// 0 if there is no such path, kPruned after pruning, or kCancelled; in the first and last case the
// graph is unchanged.
std::uint8_t SylDag::retain_full_paths(const ImeQueryToken* token) {
  constexpr std::uint8_t kPruned = 1;
  constexpr std::uint8_t kCancelled = 2;
  const std::size_t end = end_node();
  std::vector<bool> from_start(end + 1, false);
  from_start[0] = true;
  // One pass is enough: edges are sorted by start and lead to higher nodes, so all edges into a
  // node come before those out of it. The backward pass relies on the same order in reverse.
  for (const SylEdge& edge : edges) {
    if (cancelled(token)) return kCancelled;
    if (edge.exact() && from_start[edge.from]) from_start[edge.to] = true;
  }
  if (!from_start[end]) return 0;
  std::vector<bool> to_end(end + 1, false);
  to_end[end] = true;
  for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
    if (cancelled(token)) return kCancelled;
    if (it->exact() && to_end[it->to]) to_end[it->from] = true;
  }
  std::vector<SylEdge> kept;
  for (const SylEdge& edge : edges) {
    if (cancelled(token)) return kCancelled;
    if (edge.exact() && from_start[edge.from] && to_end[edge.to]) kept.push_back(edge);
  }
  // No cancellation check follows, so the edges and their ranges change together. The ranges must
  // be rebuilt because removing edges shifts the indexes.
  edges = std::move(kept);
  std::size_t at = 0;
  for (std::size_t node = 0; node < node_edges.size(); ++node) {
    const std::size_t first = at;
    while (at < edges.size() && edges[at].from == node) ++at;
    node_edges[node] = {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(at)};
  }
  // With a complete exact reading kept, the unfinished tail is dropped, and tail_expansions
  // returns nothing from then on.
  open.reset();
  return kPruned;
}

// Works for any clean node, not just the start of the longest open tail, but needs that tail to
// exist. A separator strictly inside the remaining keys or a mixed layout gives an empty list,
// since the keys cannot then be one unfinished syllable.
std::vector<std::string> tail_expansions(const SyllableTable& table, const SylDag& dag, std::size_t node) {
  if (!dag.open || dag.is_pending(node)) return {};
  const std::size_t start = dag.clean_at(node);
  const std::size_t end = dag.keys.size();
  if (start >= end) return {};
  const auto after = std::upper_bound(dag.separators.begin(), dag.separators.end(), start);
  if (after != dag.separators.end() && *after < end) return {};
  const auto layout = dag.seg_layout(start, end);
  if (!layout) return {};
  const auto expansions = table.prefix_expansions(std::string_view(dag.keys).substr(start), *layout);
  return {expansions.begin(), expansions.end()};
}

DagBuild build_dag_options_controlled(const SyllableTable& table, std::string_view raw, std::uint32_t layout,
                                      std::uint32_t fuzzy_mask, bool abbreviations, std::uint8_t typo_mode,
                                      const ImeQueryToken* token) {
  return Builder(table, raw, layout, fuzzy_mask, abbreviations, typo_mode, token).run();
}

std::optional<SylDag> build_dag(const SyllableTable& table, std::string_view keys, std::uint32_t layout,
                                std::uint32_t fuzzy_mask) {
  return uncancelled(
      build_dag_options_controlled(table, keys, layout, fuzzy_mask, false, kTypoNone, nullptr));
}

std::optional<SylDag> build_dag_with_abbrev(const SyllableTable& table, std::string_view keys,
                                            std::uint32_t layout, std::uint32_t fuzzy_mask,
                                            bool abbreviations) {
  return uncancelled(
      build_dag_options_controlled(table, keys, layout, fuzzy_mask, abbreviations, kTypoNone, nullptr));
}

std::optional<SylDag> build_dag_with_typos(const SyllableTable& table, std::string_view keys,
                                           std::uint32_t layout, std::uint32_t fuzzy_mask, bool abbreviations,
                                           bool typos) {
  // `typos` set to false does not turn correction off; it narrows it to class 1, without swaps.
  // build_dag and build_dag_with_abbrev pass kTypoNone instead.
  return uncancelled(build_dag_options_controlled(table, keys, layout, fuzzy_mask, abbreviations,
                                                  typos ? kTypoAll : kTypoFinalsOnly, nullptr));
}

}  // namespace ime::pinyin
