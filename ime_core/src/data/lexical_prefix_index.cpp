/*
 * Turns a byte-sorted list of apostrophe-joined readings into a trie kept as five flat
 * little-endian blocks, and answers queries straight from those bytes. Building numbers the
 * distinct labels in byte order, matches syllables to them, then lays out nodes breadth first, so
 * an edge stores a label number and no child. Opening a cache checks the structure of the mapped
 * blocks first, because the readers shared by both forms call fatal on a bad index. Queries start
 * from a root cursor and feed the cursor of one step into the next, polling the token on the way.
 */
#include "data/lexical_prefix_index.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/index_search.h"
#include "base/little_endian.h"

namespace ime::lexical_prefix_index {
namespace {

constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint32_t kKindIndex = 1;
// Marks a cache whose language has no index; the five blocks after its header are then empty.
constexpr std::uint32_t kKindNone = 0;
constexpr char kApostrophe = '\'';

// Cache sections of the blocks: header, nodes, edge labels, syllable label
// ranges, label-syllable offsets, label-syllable sids.
constexpr std::size_t kHeaderSection = 9;
constexpr std::size_t kEntrySection = 1;
// The six blocks fill sections 9 to 14, so a cache that carries them has 9 + 6 = 15 sections.
constexpr std::size_t kCacheSections = 15;

// Lives behind a shared pointer, so the spans an Index takes of these vectors stay valid when the
// Index itself is moved or copied.
struct OwnedBlocks {
  std::vector<std::uint8_t> nodes, edges, ranges, offsets, sids;
};

// Calls `f` on the pieces between apostrophes, empty ones included: a'b gives a and b, a' gives a
// and an empty label, and an empty reading gives one empty label.
template <class F>
void for_each_label(std::string_view reading, F&& f) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = reading.find(kApostrophe, start);
    f(reading.substr(start, end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

// The number of labels below `key`: its own index if it is a label, else its insertion point. With
// labels a, ab, b the key aa gives 1 and c gives 3.
std::uint32_t label_index(const std::vector<std::string_view>& labels, std::string_view key) {
  return static_cast<std::uint32_t>(std::lower_bound(labels.begin(), labels.end(), key) - labels.begin());
}

// Whether `reading` lies past the entries that are `prefix` followed by a byte
// up to `limit`: it differs upwards within the prefix's length, or it extends
// the prefix with a byte above `limit`.
bool beyond(std::string_view reading, std::string_view prefix, std::uint8_t limit) {
  const int order = reading.substr(0, prefix.size()).compare(prefix);
  if (order != 0) return order > 0;
  // Unsigned, to agree with the byte order of string_view; a signed char would put bytes from 0x80
  // up below the apostrophe.
  return reading.size() > prefix.size() && static_cast<std::uint8_t>(reading[prefix.size()]) > limit;
}

// Writes 20 bytes in the order in which Index::node loads them; the two must change together.
void append_node(std::vector<std::uint8_t>& out, const Node& node) {
  append_le(out, node.exact_start);
  append_le(out, node.exact_end);
  append_le(out, node.continuing_start);
  append_le(out, node.continuing_end);
  append_le(out, node.first_edge);
}

// Four 32-bit words and a 32-byte digest make up kHeaderSize; from_mapped reads the words by
// position and the digest from byte 16.
std::vector<std::uint8_t> header_block(std::uint32_t kind, std::uint32_t entries, std::uint32_t syllables,
                                       const Sha256Digest& identity) {
  std::vector<std::uint8_t> out;
  out.reserve(kHeaderSize);
  append_le(out, kFormatVersion);
  append_le(out, kind);
  append_le(out, entries);
  append_le(out, syllables);
  out.insert(out.end(), identity.begin(), identity.end());
  return out;
}

// `i` counts words, not bytes, and is 64 bits wide so that the product does not wrap for an index
// derived from 32-bit values.
std::uint32_t u32_in(std::span<const std::uint8_t> block, std::uint64_t i) {
  if ((i + 1) * 4 > block.size()) fatal("lexical prefix index read out of range");
  return load_le<std::uint32_t>(block.data() + i * 4);
}

}  // namespace

// The views must point into what `keeper` holds, since the spans own nothing.
Index::Index(std::shared_ptr<const void> keeper, const Views& views, std::uint32_t entry_count,
             std::uint32_t syllable_count, std::optional<Sha256Digest> identity, bool mapped)
    : keeper_(std::move(keeper)),
      nodes_(views.nodes),
      edges_(views.edges),
      ranges_(views.ranges),
      offsets_(views.offsets),
      sids_(views.sids),
      entry_count_(entry_count),
      syllable_count_(syllable_count),
      identity_(identity),
      mapped_(mapped) {}

// Relies on ascending readings, because the entry ranges are found by searching for their
// boundaries. Labels are held as views into the readings, not as copies, and `reading` is asked
// for the same entry many times.
Result<Index, QueryCancelled> Index::build(std::uint32_t n, const ReadingAt& reading,
                                           const pinyin::SyllableTable& table, const ImeQueryToken* token) {
  if (cancelled(token)) return QueryCancelled{};

  std::unordered_set<std::string_view> distinct;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (cancelled(token)) return QueryCancelled{};
    for_each_label(reading(i), [&](std::string_view label) { distinct.insert(label); });
  }
  std::vector<std::string_view> labels(distinct.begin(), distinct.end());
  // A label's number is its position in this order, so comparing two numbers compares the labels;
  // the edge search in step_sid depends on that.
  std::sort(labels.begin(), labels.end());
  const auto label_count = static_cast<std::uint32_t>(labels.size());

  auto blocks = std::make_shared<OwnedBlocks>();
  const auto syllables = static_cast<std::uint32_t>(table.syllables().size());
  if (syllables > kMaxSyllables) fatal("syllable table holds more than 512 syllables");
  // Writes one triple per syllable. With labels a, ab, b the spelling a gives (0, 1, 1), and aa,
  // which is no label, gives (1, 1, 0).
  for (Sid sid = 0; sid < syllables; ++sid) {
    if (cancelled(token)) return QueryCancelled{};
    const std::string_view spelling = table.syllable(sid);
    const std::uint32_t lo = label_index(labels, spelling);
    // Labels hold no apostrophe, so this key sorts after the spelling and its extensions by lower
    // bytes, and before its extensions by higher ones such as letters.
    const std::uint32_t hi = label_index(labels, std::string(spelling) + kApostrophe);
    append_le(blocks->ranges, lo);
    append_le(blocks->ranges, hi);
    append_le(blocks->ranges, static_cast<std::uint32_t>(lo < label_count && labels[lo] == spelling));
  }

  std::uint32_t sid_total = 0;
  // The leading zero makes label_count + 1 offsets, so the ids of label t lie between offsets t
  // and t + 1 even for the last label.
  append_le(blocks->offsets, sid_total);
  for (const std::string_view label : labels) {
    if (cancelled(token)) return QueryCancelled{};
    for (const Sid sid : table.ids_by_keys(label, pinyin::kLayoutFull)) {
      if (cancelled(token)) return QueryCancelled{};
      if (sid >= syllables) fatal("lexical mapping names a syllable outside the table");
      append_le(blocks->sids, sid);
      ++sid_total;
    }
    append_le(blocks->offsets, sid_total);
  }

  // Breadth first: the child through edge e is node e + 1.
  std::vector<Node> nodes{{0, 0, 0, n, 0}};
  std::vector<std::uint32_t> depths{0};  // byte length of the prefix and its apostrophe
  std::vector<std::uint32_t> edges;
  std::vector<std::pair<std::string_view, std::uint32_t>> children;
  // `nodes` grows while it is walked, which makes the order breadth first. For readings a, a'b, ab
  // the root gets children a with positions 0, 1, 1, 2 and ab with 2, 3, 3, 3; then node 1 gets
  // child b with 1, 2, 2, 2. With the closing sentinel that is 5 nodes for 3 edges.
  for (std::uint32_t u = 0; u < nodes.size(); ++u) {
    if (cancelled(token)) return QueryCancelled{};
    nodes[u].first_edge = static_cast<std::uint32_t>(edges.size());
    // Copied out because the push_back below may reallocate `nodes`.
    const std::uint32_t cs = nodes[u].continuing_start;
    const std::uint32_t ce = nodes[u].continuing_end;
    const std::uint32_t depth = depths[u];
    children.clear();
    for (std::uint32_t i = cs; i < ce; ++i) {
      if (cancelled(token)) return QueryCancelled{};
      const std::string_view r = reading(i);
      // Below the root, an entry in the continuing range has an apostrophe just before `depth`, so
      // `depth` is at most its length; a reading that ends there yields an empty label.
      const std::size_t end = r.find(kApostrophe, depth);
      const std::string_view label = r.substr(depth, end == std::string_view::npos ? end : end - depth);
      if (children.empty() || children.back().first != label) children.emplace_back(label, i);
    }
    // A label can return after another one: readings a, a!b, a'c yield a, a!b, a. Sorting brings
    // the repeats together so that unique can drop them; otherwise one label would get two edges.
    std::stable_sort(children.begin(), children.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    children.erase(std::unique(children.begin(), children.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   children.end());
    for (const auto& [label, entry] : children) {
      if (cancelled(token)) return QueryCancelled{};
      // Any entry with this label will do, since only the bytes up to the label's end are used and
      // those are equal among them.
      const std::string_view prefix = reading(entry).substr(0, depth + label.size());
      const std::uint32_t exact_start =
          first_where_not(cs, ce, [&](std::uint32_t i) { return reading(i) < prefix; });
      const std::uint32_t exact_end =
          first_where_not(exact_start, ce, [&](std::uint32_t i) { return reading(i) <= prefix; });
      // Readings that extend the prefix by a byte up to '&', the one just below the apostrophe,
      // belong to sibling labels. They sort between the exact and the continuing range, so
      // exact_end and continuing_start can differ.
      const std::uint32_t continuing_start =
          first_where_not(exact_end, ce, [&](std::uint32_t i) { return !beyond(reading(i), prefix, '&'); });
      const std::uint32_t continuing_end = first_where_not(
          continuing_start, ce, [&](std::uint32_t i) { return !beyond(reading(i), prefix, '\''); });
      edges.push_back(label_index(labels, label));
      nodes.push_back({exact_start, exact_end, continuing_start, continuing_end, 0});
      depths.push_back(static_cast<std::uint32_t>(prefix.size() + 1));
    }
  }
  // A sentinel: edges_of takes the end of a node's edges from the next node, so the last real node
  // needs a successor.
  nodes.push_back({0, 0, 0, 0, static_cast<std::uint32_t>(edges.size())});
  if (cancelled(token)) return QueryCancelled{};

  blocks->nodes.reserve(nodes.size() * 20);
  for (const Node& node : nodes) append_node(blocks->nodes, node);
  blocks->edges.reserve(edges.size() * 4);
  for (const std::uint32_t label : edges) append_le(blocks->edges, label);
  // Taken after the last append, since growing a vector would move the bytes under its span.
  const Views views{blocks->nodes, blocks->edges, blocks->ranges, blocks->offsets, blocks->sids};
  return Index(std::move(blocks), views, n, syllables, table.lexical_mapping_identity(), false);
}

// A failed check gives InvalidIndex, which is distinct from the empty optional that stands for a
// language without an index.
Result<std::optional<Index>, InvalidIndex> Index::from_mapped(std::shared_ptr<const aux_cache::AuxMap> map,
                                                              const pinyin::SyllableTable* table) {
  if (map->section_count() != kCacheSections) return InvalidIndex{};
  const auto header = map->bytes(kHeaderSection);
  if (header.size() != kHeaderSize || u32_in(header, 0) != kFormatVersion) return InvalidIndex{};
  const std::uint32_t kind = u32_in(header, 1);
  const std::uint32_t entries = u32_in(header, 2);
  const std::uint32_t syllables = u32_in(header, 3);
  // Nodes hold positions into the cache's entries, so the index must have been made for the same
  // number of them.
  if (entries != map->sec_len(kEntrySection) / 8) return InvalidIndex{};
  const auto identity = header.subspan(16, 32);
  const Views views{map->bytes(kHeaderSection + 1), map->bytes(kHeaderSection + 2),
                    map->bytes(kHeaderSection + 3), map->bytes(kHeaderSection + 4),
                    map->bytes(kHeaderSection + 5)};
  if (table == nullptr) {
    if (kind != kKindNone || syllables != 0 ||
        std::any_of(identity.begin(), identity.end(), [](auto b) { return b; }))
      return InvalidIndex{};
    const bool empty = views.nodes.empty() && views.edges.empty() && views.ranges.empty() &&
                       views.offsets.empty() && views.sids.empty();
    if (!empty) return InvalidIndex{};
    return std::optional<Index>{};
  }
  const Sha256Digest expected = table->lexical_mapping_identity();
  // Syllable ids mean something only with the table they came from, so its size and its mapping
  // digest must both match.
  if (kind != kKindIndex || syllables > kMaxSyllables || syllables != table->syllables().size() ||
      !std::equal(identity.begin(), identity.end(), expected.begin())) {
    return InvalidIndex{};
  }

  // Sizes come first: the readers used below call fatal on a short block, and an offsets block
  // under 4 bytes would make the label count wrap.
  if (views.nodes.size() % 20 != 0 || views.edges.size() % 4 != 0 ||
      views.ranges.size() != 12ULL * syllables || views.offsets.size() % 4 != 0 || views.offsets.size() < 4 ||
      views.sids.size() % 2 != 0) {
    return InvalidIndex{};
  }
  const std::uint64_t node_count = views.nodes.size() / 20;
  const std::uint64_t edge_count = views.edges.size() / 4;
  const std::uint64_t label_count = views.offsets.size() / 4 - 1;
  const std::uint64_t sid_count = views.sids.size() / 2;
  constexpr std::uint64_t kU32 = 0xFFFFFFFFULL;
  // No edge leads to the root or to the sentinel, hence two more nodes than edges.
  if (node_count != edge_count + 2 || node_count > kU32 || label_count > kU32 || sid_count > kU32)
    return InvalidIndex{};

  Index index(map, views, entries, syllables, std::nullopt, true);
  // The index holds its own reference as keeper, so the views do not depend on this one.
  map.reset();

  std::uint32_t previous = 0;
  // Offsets must start at 0, not descend and end at sid_count, so that the labels divide up the
  // whole sids block.
  for (std::uint32_t t = 0; t <= label_count; ++t) {
    const std::uint32_t offset = u32_in(views.offsets, t);
    if ((t == 0 && offset != 0) || offset < previous || offset > sid_count) return InvalidIndex{};
    previous = offset;
  }
  if (previous != sid_count) return InvalidIndex{};
  for (Sid sid = 0; sid < syllables; ++sid) {
    const SyllableLabelRange r = index.label_range(sid);
    const std::uint32_t exact = u32_in(views.ranges, 3ULL * sid + 2);
    if (r.lo > r.hi || r.hi > label_count || exact > 1 || (exact == 1 && r.lo >= label_count))
      return InvalidIndex{};
  }
  for (std::uint32_t i = 0; i < sid_count; ++i) {
    // Keeps ids below kMaxSyllables, so that s / 64 in mask_sids stays within its eight words.
    if (index.sid(i) >= syllables) return InvalidIndex{};
  }

  const auto last = static_cast<std::uint32_t>(node_count - 1);
  const auto edges = static_cast<std::uint32_t>(edge_count);
  if (index.node(0) != Node{0, 0, 0, entries, 0} || index.node(last) != Node{0, 0, 0, 0, edges})
    return InvalidIndex{};
  for (std::uint32_t n = 0; n < last; ++n) {
    const Node node = index.node(n);
    const std::uint32_t f = node.first_edge;
    const std::uint32_t g = index.node(n + 1).first_edge;
    if (node.exact_start > node.exact_end || node.exact_end > node.continuing_start ||
        node.continuing_start > node.continuing_end || node.continuing_end > entries || f > g || g > edges) {
      return InvalidIndex{};
    }
    if (f == g) continue;
    // With f at least n, child e + 1 lies above n, so following edges leads to higher nodes and
    // cannot loop.
    if (f < n) return InvalidIndex{};
    std::uint32_t previous_label = 0;
    std::uint32_t previous_start = 0;
    for (std::uint32_t e = f; e < g; ++e) {
      const std::uint32_t label = index.edge_label(e);
      // Labels must rise strictly for the search in step_sid, which also rules out two edges with
      // one label.
      if (label >= label_count || (e > f && label <= previous_label)) return InvalidIndex{};
      const Node child = index.node(e + 1);
      // Equal starts are valid: with readings a!b and a'b, child a has the empty exact range [0,
      // 0) and child a!b starts at 0 too.
      if (child.exact_start < node.continuing_start || child.continuing_end > node.continuing_end ||
          (e > f && child.exact_start < previous_start)) {
        return InvalidIndex{};
      }
      previous_label = label;
      previous_start = child.exact_start;
    }
  }
  return std::optional<Index>(std::move(index));
}

// The header needs the identity, which a mapped index does not keep.
std::optional<Blocks> Index::sections() const {
  if (mapped_ || !identity_) return std::nullopt;
  Blocks out;
  out[0] = header_block(kKindIndex, entry_count_, syllable_count_, *identity_);
  const std::span<const std::uint8_t> views[] = {nodes_, edges_, ranges_, offsets_, sids_};
  for (std::size_t i = 0; i < 5; ++i) out[i + 1].assign(views[i].begin(), views[i].end());
  return out;
}

Blocks Index::non_chinese_sections(std::uint32_t entry_count) {
  Blocks out;
  out[0] = header_block(kKindNone, entry_count, 0, Sha256Digest{});
  return out;
}

std::uint32_t Index::edge_label(std::uint32_t e) const { return u32_in(edges_, e); }

// Three words per syllable: sid 2 reads words 6, 7 and 8.
SyllableLabelRange Index::label_range(Sid sid) const {
  if (sid >= syllable_count_) fatal("syllable id outside the lexical prefix index");
  const std::uint64_t at = 3ULL * sid;
  return {u32_in(ranges_, at), u32_in(ranges_, at + 1), u32_in(ranges_, at + 2) == 1};
}

// These are positions to pass to `sid`, not ids. The sum is widened so that t + 1 cannot wrap.
std::pair<std::uint32_t, std::uint32_t> Index::label_sids(std::uint32_t t) const {
  return {u32_in(offsets_, t), u32_in(offsets_, std::uint64_t{t} + 1)};
}

Sid Index::sid(std::uint32_t i) const {
  if ((std::uint64_t{i} + 1) * 2 > sids_.size()) fatal("lexical prefix index sid out of range");
  return load_le<Sid>(sids_.data() + std::size_t{i} * 2);
}

// Valid for real nodes only: the sentinel has no successor, so asking for its edges is fatal.
std::pair<std::uint32_t, std::uint32_t> Index::edges_of(std::uint32_t n) const {
  return {node(n).first_edge, node(n + 1).first_edge};
}

// Follows just the edge spelled like the syllable. On a miss both ranges are empty but still mark
// where such entries would be inserted, and the cursor goes dead.
Result<SidStep, QueryCancelled> Index::step_sid(Cursor cursor, Sid sid, const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  if (cursor.tag == CursorTag::kDead) {
    const std::uint64_t p = cursor.payload;
    return SidStep{cursor, {p, p}, {p, p}};
  }
  const std::uint32_t n = cursor.tag == CursorTag::kRoot ? 0 : cursor.payload;
  const SyllableLabelRange range = label_range(sid);
  const std::uint32_t f = edges_of(n).first;
  const std::uint32_t g = edges_of(n).second;
  bool stopped = false;
  // The first edge whose label is not below `key`; every probe reads the token.
  const auto first_edge_from = [&](std::uint32_t key) {
    return first_where_not(f, g, [&](std::uint32_t e) {
      // Stays set once cancelled, so the caller can test it after the search and discard the
      // result.
      stopped = stopped || cancelled(token);
      return edge_label(e) < key;
    });
  };
  const std::uint32_t e1 = first_edge_from(range.lo);
  if (stopped) return QueryCancelled{};
  // Without `exact`, lo is a mere insertion point: for aa among labels a, ab, b it is 1, the
  // number of ab, and the edge ab would be taken for aa.
  if (e1 < g && range.exact && edge_label(e1) == range.lo) {
    const Node child = node(e1 + 1);
    return SidStep{{CursorTag::kNode, e1 + 1},
                   {child.exact_start, child.exact_end},
                   {child.continuing_start, child.continuing_end}};
  }
  const auto start_of = [&](std::uint32_t e) {
    return e < g ? node(e + 1).exact_start : node(n).continuing_end;
  };
  // v is where the spelling would be inserted, c where the spelling plus an apostrophe would. With
  // readings a, a'b, ab a step by aa from the root gives 2 for both. When hi equals lo no label
  // lies between, so the second search is skipped.
  const std::uint64_t v = start_of(e1);
  std::uint64_t c = v;
  if (range.hi != range.lo) {
    const std::uint32_t e2 = first_edge_from(range.hi);
    if (stopped) return QueryCancelled{};
    c = start_of(e2);
  }
  return SidStep{{CursorTag::kDead, static_cast<std::uint32_t>(c)}, {v, v}, {c, c}};
}

Result<SidMask, QueryCancelled> Index::mask_sids(Cursor cursor, const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  SidMask mask{};
  if (cursor.tag == CursorTag::kDead) return mask;
  const auto [f, g] = edges_of(cursor.tag == CursorTag::kRoot ? 0 : cursor.payload);
  for (std::uint32_t e = f; e < g; ++e) {
    if (cancelled(token)) return QueryCancelled{};
    const auto [first, last] = label_sids(edge_label(e));
    for (std::uint32_t i = first; i < last; ++i) {
      if (cancelled(token)) return QueryCancelled{};
      const Sid s = sid(i);
      // Sid 70 sets bit 6 of word 1; an id listed by several edges sets the same bit again.
      mask[s / 64] |= std::uint64_t{1} << (s % 64);
    }
  }
  return mask;
}

// Unlike step_sid, follows all edges whose label lists the id, so one syllable can lead to several
// nodes.
Result<std::vector<ReadingStep>, QueryCancelled> Index::reading_steps(std::span<const Cursor> cursors,
                                                                      const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  // (syllable, child node) of every edge out of the cursors' nodes, sorted:
  // a walk of the whole index asks this for every node, so the cost follows
  // the edges, never the number of syllables.
  std::unordered_set<std::uint32_t> visited;
  std::vector<std::pair<Sid, std::uint32_t>> children;
  for (const Cursor& cursor : cursors) {
    if (cancelled(token)) return QueryCancelled{};
    if (cursor.tag == CursorTag::kDead) continue;
    const std::uint32_t n = cursor.tag == CursorTag::kRoot ? 0 : cursor.payload;
    // Compares node numbers, not cursors, because the root cursor and a node cursor with payload 0
    // name the same node.
    if (!visited.insert(n).second) continue;
    const auto [f, g] = edges_of(n);
    for (std::uint32_t e = f; e < g; ++e) {
      if (cancelled(token)) return QueryCancelled{};
      const auto [first, last] = label_sids(edge_label(e));
      for (std::uint32_t i = first; i < last; ++i) {
        if (cancelled(token)) return QueryCancelled{};
        children.emplace_back(sid(i), e + 1);
      }
    }
  }
  // Sorting groups the pairs by syllable for the loop below: (5, 9), (3, 4), (5, 7) become one
  // step for 3 with node 4 and one for 5 with nodes 7 and 9.
  std::sort(children.begin(), children.end());
  children.erase(std::unique(children.begin(), children.end()), children.end());
  std::vector<ReadingStep> steps;
  for (const auto& [s, c] : children) {
    if (cancelled(token)) return QueryCancelled{};
    if (steps.empty() || steps.back().sid != s) {
      steps.emplace_back();
      steps.back().sid = s;
    }
    ReadingStep& step = steps.back();
    step.cursors.push_back({CursorTag::kNode, c});
    const Node child = node(c);
    // Nodes without exact entries add no range, so exact_ranges[i] need not belong to cursors[i].
    if (child.exact_start != child.exact_end) step.exact_ranges.push_back({child.exact_start, child.exact_end});
  }
  return steps;
}

}  // namespace ime::lexical_prefix_index
