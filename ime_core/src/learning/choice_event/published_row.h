#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "learning/choice_event/native_page.h"

namespace ime::choice_event {

// A row as the user saw it. Native, raw and overlay rows come from a native
// page; the host makes the three host kinds from its own candidates.
struct PublishedRow {
  using Native = NativeActionRef;
  // A host candidate that stands for the whole input.
  struct HostWhole {
    std::uint64_t consumed = 0;
    std::string key;
    std::string text;
  };
  struct Raw {
    std::uint64_t consumed = 0;
    std::string text;
  };
  struct Overlay {
    std::uint64_t consumed = 0;
    std::optional<std::vector<std::string>> tokens;
    std::string text;
  };
  struct HostText {
    std::string text;
  };
  struct HostPair {
    std::string label;
    std::string text;
  };
  // Alternatives in the order of the row kinds 0 to 5.
  using Kind = std::variant<Native, HostWhole, Raw, Overlay, HostText, HostPair>;

  Kind value;

  // The row kind: the alternative's position, 0 native to 5 host pair.
  std::uint8_t kind() const { return static_cast<std::uint8_t>(value.index()); }
  const Native* native() const { return std::get_if<Native>(&value); }
  // A native, raw or overlay row: one the engine computed, which may be
  // selected.
  bool from_native_page() const {
    return std::holds_alternative<Native>(value) || std::holds_alternative<Raw>(value) ||
           std::holds_alternative<Overlay>(value);
  }
  const std::string& text() const;
  // The bytes of the keys the row covers; none for the host text and pair.
  std::optional<std::uint64_t> consumed() const;
  // The words the row commits; none (empty) for the three host kinds.
  std::vector<std::string> tokens() const;
};

}  // namespace ime::choice_event
