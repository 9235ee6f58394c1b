#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chinese/zh_lattice/zh_cand.h"
#include "learning/choice_event/engine_stamp.h"
#include "learning/choice_receipt/choice_query.h"
#include "learning/choice_receipt/native_choice_path.h"

namespace ime::choice_event {

// One row of a captured page as the engine computed it.
struct NativeRow {
  zh_lattice::ZhCand candidate;
  std::optional<choice_receipt::NativeChoicePath> path;  // the receipt of a decoded row
  zh_lattice::ZhRowSource source = zh_lattice::ZhRowSource::kNative;

  // The path's semantic identity, exactly with a path.
  std::optional<std::string> semantic() const {
    return path ? std::optional(path->semantic_identity()) : std::nullopt;
  }

  // The row's words: its own tokens split at U+001F, else the text as its
  // only word (none when the text is white space).
  std::vector<std::string> tokens() const;
};

// A candidate page frozen as the engine computed it, bound to the owner stamp
// and the query it answered (together its ticket). Immutable once captured
// and shared by every publication, action and trace that refers to it.
struct NativePage {
  EngineStamp stamp;
  choice_receipt::OwnedChoiceQuery query;
  std::uint8_t query_mode = 0;  // the query's characters-only byte
  std::vector<NativeRow> rows;
  std::vector<zh_lattice::ZhSyllableItem> syllables;

  const std::string& keys() const { return query.keys; }
  std::uint32_t layout() const { return query.layout; }
  // Computed under the same stamp (choice revision included), for the same
  // query and mode: what makes rows of two pages interchangeable.
  bool same_identity(const NativePage& other) const {
    return stamp == other.stamp && query == other.query && query_mode == other.query_mode;
  }
};

class NativePageRef;

// A row of a native page. Only a page makes one, so the index is always in
// range.
class NativeActionRef {
 public:
  const std::shared_ptr<const NativePage>& page() const { return page_; }
  std::size_t index() const { return index_; }
  const NativeRow& row() const { return page_->rows[index_]; }
  // The row's receipt, or null when the row has none.
  const choice_receipt::NativeChoicePath* path() const { return row().path ? &*row().path : nullptr; }

  // Rows of pages with the same identity that mean the same choice: equal
  // semantic identities, or, when neither row has one, equal text, consumed,
  // reading and tokens (never the score).
  friend bool operator==(const NativeActionRef& a, const NativeActionRef& b);

 private:
  friend class NativePageRef;
  NativeActionRef(std::shared_ptr<const NativePage> page, std::size_t index)
      : page_(std::move(page)), index_(index) {}

  std::shared_ptr<const NativePage> page_;
  std::size_t index_ = 0;
};

// A syllable of a page's syllable row. Only a page makes one, so the index
// is always in range.
class NativeSyllableRef {
 public:
  const std::shared_ptr<const NativePage>& page() const { return page_; }
  std::size_t index() const { return index_; }
  const zh_lattice::ZhSyllableItem& syllable() const { return page_->syllables[index_]; }

 private:
  friend class NativePageRef;
  NativeSyllableRef(std::shared_ptr<const NativePage> page, std::size_t index)
      : page_(std::move(page)), index_(index) {}

  std::shared_ptr<const NativePage> page_;
  std::size_t index_ = 0;
};

}  // namespace ime::choice_event
