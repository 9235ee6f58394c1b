/*
 * Reads a row's text, length and words by visiting its variant: a native row answers from its
 * page, the other kinds from their own fields.
 */
#include "learning/choice_event/published_row.h"

#include "base/overloaded.h"
#include "learning/choice_event/word_tokens.h"

namespace ime::choice_event {

const std::string& PublishedRow::text() const {
  // The explicit reference return types matter: a deduced type would copy the string and leave the
  // caller a dangling reference.
  return std::visit(Overloaded{[](const Native& row) -> const std::string& { return row.row().candidate.w; },
                               [](const auto& row) -> const std::string& { return row.text; }},
                    value);
}

std::optional<std::uint64_t> PublishedRow::consumed() const {
  return std::visit(
      Overloaded{[](const Native& row) -> std::optional<std::uint64_t> { return row.row().candidate.n; },
                 [](const HostText&) -> std::optional<std::uint64_t> { return std::nullopt; },
                 [](const HostPair&) -> std::optional<std::uint64_t> { return std::nullopt; },
                 [](const auto& row) -> std::optional<std::uint64_t> { return row.consumed; }},
      value);
}

// An overlay's list is used even when it is empty; only a missing list falls back to word_tokens.
std::vector<std::string> PublishedRow::tokens() const {
  return std::visit(
      Overloaded{[](const Native& row) { return row.row().tokens(); },
                 [](const Raw& row) { return word_tokens(row.text); },
                 [](const Overlay& row) { return row.tokens ? *row.tokens : word_tokens(row.text); },
                 [](const auto&) { return std::vector<std::string>{}; }},
      value);
}

}  // namespace ime::choice_event
