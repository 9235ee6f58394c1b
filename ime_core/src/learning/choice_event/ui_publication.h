#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/result.h"
#include "learning/choice_event/choice_event_error.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_event/published_row.h"

namespace ime::choice_event {

// The rows the user was shown for one native page, in display order: some
// taken from that page (or another page of the same identity), some made by
// the host. Immutable once published.
struct UiPublication {
  std::vector<PublishedRow> rows;
  std::shared_ptr<const NativePage> page;
};

class UiPublicationRef;

// A row of a publication. Only a publication makes one, so the index is
// always in range.
class PublishedActionRef {
 public:
  const std::shared_ptr<const UiPublication>& publication() const { return publication_; }
  std::size_t index() const { return index_; }
  const PublishedRow& row() const { return publication_->rows[index_]; }

 private:
  friend class UiPublicationRef;
  PublishedActionRef(std::shared_ptr<const UiPublication> publication, std::size_t index)
      : publication_(std::move(publication)), index_(index) {}

  std::shared_ptr<const UiPublication> publication_;
  std::size_t index_ = 0;
};

// A shared handle to a publication. Traces recognise publications by this
// handle's address, never by content.
class UiPublicationRef {
 public:
  // Checks every row against the page (InvalidRow, or WrongQuery for a
  // native row of a page computed under another stamp, query or mode);
  // builds nothing on a failure. No rows is a valid publication.
  static Result<UiPublicationRef, ChoiceEventError> publish(const NativePageRef& page,
                                                            std::vector<PublishedRow> rows);

  const UiPublication& publication() const { return *publication_; }
  const std::shared_ptr<const UiPublication>& shared() const { return publication_; }

  // InvalidRow past the last row.
  Result<PublishedActionRef, ChoiceEventError> action(std::size_t index) const;

 private:
  explicit UiPublicationRef(std::shared_ptr<const UiPublication> publication)
      : publication_(std::move(publication)) {}

  std::shared_ptr<const UiPublication> publication_;
};

}  // namespace ime::choice_event
