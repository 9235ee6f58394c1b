/*
 * Turns a list of rows into an immutable publication tied to one native page. Each row is checked
 * against the page's keys and identity, and the first error ends the attempt. A published row is
 * then reached through an action that shares ownership of the publication, which in turn keeps the
 * page alive.
 */
#include "learning/choice_event/ui_publication.h"

#include <optional>

#include "base/overloaded.h"
#include "text/utf8.h"
#include "text/valid_text.h"

namespace ime::choice_event {
namespace {

std::optional<ChoiceEventError> row_error(const PublishedRow& row, const NativePage& page) {
  if (!valid_text(row.text())) return ChoiceEventError::kInvalidRow;
  const std::string& keys = page.keys();
  if (const std::optional<std::uint64_t> consumed = row.consumed()) {
    // A length must end between characters: if the keys were the three bytes of "你", 1 and 2 would
    // be refused and 3 accepted. Rows without a length skip this check.
    if (*consumed < 1 || *consumed > keys.size() || !utf8::is_char_boundary(keys, *consumed))
      return ChoiceEventError::kInvalidRow;
  }
  return std::visit(Overloaded{[&](const PublishedRow::Native& native) -> std::optional<ChoiceEventError> {
                                 // Compares identity, not address, so a row from a recomputed but
                                 // equivalent page passes.
                                 if (!native.page()->same_identity(page))
                                   return ChoiceEventError::kWrongQuery;
                                 return std::nullopt;
                               },
                               [&](const PublishedRow::HostWhole& whole) -> std::optional<ChoiceEventError> {
                                 // It stands for the whole input, so it must cover all of it.
                                 if (!valid_text(whole.key) || whole.consumed != keys.size())
                                   return ChoiceEventError::kInvalidRow;
                                 return std::nullopt;
                               },
                               [](const PublishedRow::Overlay& overlay) -> std::optional<ChoiceEventError> {
                                 // A missing list is allowed, whereas a present one must hold only
                                 // valid words.
                                 if (overlay.tokens)
                                   for (const std::string& word : *overlay.tokens)
                                     if (!valid_text(word)) return ChoiceEventError::kInvalidRow;
                                 return std::nullopt;
                               },
                               [](const PublishedRow::HostPair& pair) -> std::optional<ChoiceEventError> {
                                 if (!valid_text(pair.label)) return ChoiceEventError::kInvalidRow;
                                 return std::nullopt;
                               },
                               [](const auto&) -> std::optional<ChoiceEventError> { return std::nullopt; }},
                    row.value);
}

}  // namespace

Result<UiPublicationRef, ChoiceEventError> UiPublicationRef::publish(const NativePageRef& page,
                                                                     std::vector<PublishedRow> rows) {
  // All rows are checked before any is moved.
  for (const PublishedRow& row : rows)
    if (const std::optional<ChoiceEventError> error = row_error(row, page.page())) return *error;
  return UiPublicationRef(
      std::make_shared<const UiPublication>(UiPublication{std::move(rows), page.shared()}));
}

Result<PublishedActionRef, ChoiceEventError> UiPublicationRef::action(std::size_t index) const {
  if (index >= publication_->rows.size()) return ChoiceEventError::kInvalidRow;
  // The bounds check above is what lets PublishedActionRef::row index without one.
  return PublishedActionRef(publication_, index);
}

}  // namespace ime::choice_event
