#include "capi/owner_rows.h"

#include <optional>
#include <type_traits>
#include <variant>

namespace ime::capi {
namespace {

template <class T>
bool same_optional(const std::optional<T>& a, const std::optional<T>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

bool same_row(const choice_event::PublishedRow& a, const choice_event::PublishedRow& b) {
  if (a.value.index() != b.value.index()) return false;
  return std::visit(
      [&](const auto& left) {
        using Row = std::decay_t<decltype(left)>;
        const Row& right = std::get<Row>(b.value);
        if constexpr (std::is_same_v<Row, choice_event::PublishedRow::Native>) {
          return left == right;
        } else if constexpr (std::is_same_v<Row, choice_event::PublishedRow::HostWhole>) {
          return left.key == right.key && left.text == right.text && left.consumed == right.consumed;
        } else if constexpr (std::is_same_v<Row, choice_event::PublishedRow::Raw>) {
          return left.text == right.text && left.consumed == right.consumed;
        } else if constexpr (std::is_same_v<Row, choice_event::PublishedRow::Overlay>) {
          return left.text == right.text && left.consumed == right.consumed &&
                 same_optional(left.tokens, right.tokens);
        } else if constexpr (std::is_same_v<Row, choice_event::PublishedRow::HostText>) {
          return left.text == right.text;
        } else {
          return left.label == right.label && left.text == right.text;
        }
      },
      a.value);
}

bool same_native_fields(const zh_lattice::ZhCand* a, const zh_lattice::ZhCand* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->w == b->w && a->n == b->n && same_optional(a->p, b->p) && same_optional(a->t, b->t);
}

}  // namespace ime::capi
