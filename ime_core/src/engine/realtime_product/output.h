#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chinese/zh_lattice/zh_cand.h"
#include "engine/realtime_product/publication.h"

namespace ime::realtime_product {

// Collects the rows of one page: each word once, in the order offered, up to
// `limit` rows. The raw key row is held back to the end and its text is never
// shown as another row; the pending rows wait for the first row offered as
// a base row and follow it directly. Every offer answers whether more rows
// are still wanted, so the caller can stop building rows once the page is
// full.
class Output {
 public:
  Output(std::size_t limit, std::vector<Publication> pending, std::optional<zh_lattice::ZhCand> raw)
      : pending_(std::move(pending)), raw_(std::move(raw)), limit_(limit) {}

  bool add(Publication row);
  // Adds the row, then, the first time only, the pending rows after it.
  bool base(Publication row);
  // Places the pending rows when no base row came to flush them.
  bool finish_base();
  // Places the raw row last when room is left and its text is new.
  void finish_raw();

  const std::vector<Publication>& rows() const& { return rows_; }
  std::vector<Publication> rows() && { return std::move(rows_); }

 private:
  bool wants_more() const { return rows_.size() < limit_; }
  bool add_pending();

  std::vector<Publication> rows_;
  std::vector<Publication> pending_;
  std::optional<zh_lattice::ZhCand> raw_;
  std::set<std::string, std::less<>> seen_;
  std::size_t limit_ = 0;
  bool pending_flushed_ = false;
};

}  // namespace ime::realtime_product
