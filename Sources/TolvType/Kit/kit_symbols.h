#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

class QColor;
class QPainter;
class QRectF;

namespace tolv::app {

namespace kit_symbol_detail {
// Never defined: reaching it while a `KitSymbol` is made from a literal is
// what stops a name without a drawing from compiling.
void noKitSymbolHasThisName();
}  // namespace kit_symbol_detail

// The name of one of the kit's own symbol images: simple vector drawings in
// one colour, so that they take the palette's colours and look alike on every
// platform, the offscreen one included (no icon theme is asked). A name
// written in the code is checked when it is compiled: a view cannot ask for a
// symbol the kit does not draw.
class KitSymbol {
 public:
  // Every symbol the kit draws, by the name the views use.
  static constexpr std::array<std::string_view, 51> kNames = {
      "arrow.left.arrow.right",
      "bolt",
      "candybarphone",
      "character.book.closed",
      "character.bubble",
      "character.cursor.ibeam",
      "checkmark",
      "chevron.down",
      "chevron.left.2",
      "chevron.right.2",
      "chevron.up.chevron.down",
      "clipboard",
      "cpu",
      "desktopcomputer",
      "doc.badge.plus",
      "doc.on.doc",
      "exclamationmark.circle",
      "flame",
      "gearshape",
      "globe",
      "icloud",
      "icloud.and.arrow.down",
      "info.circle",
      "ipad",
      "iphone",
      "keyboard",
      "laptopcomputer.and.iphone",
      "line.3.horizontal",
      "mic",
      "mic.fill",
      "minus",
      "pc",
      "pencil",
      "person",
      "person.fill",
      "photo.on.rectangle.angled",
      "pin",
      "pin.fill",
      "pin.slash",
      "plus",
      "sparkles",
      "square",
      "stop.fill",
      "sun.max",
      "text.badge.star",
      "text.bubble",
      "text.viewfinder",
      "viewfinder",
      "wifi.slash",
      "xmark",
      "xmark.circle.fill",
  };

  consteval KitSymbol(const char* name) : index_(indexOf(name)) {}
  // A name read at run time; none when the kit draws no symbol of that name.
  static constexpr std::optional<KitSymbol> named(std::string_view name) {
    for (std::size_t index = 0; index < kNames.size(); ++index) {
      if (kNames[index] == name) return KitSymbol(index);
    }
    return std::nullopt;
  }

  constexpr std::string_view name() const { return kNames[index_]; }
  constexpr std::size_t index() const { return index_; }
  friend constexpr bool operator==(KitSymbol, KitSymbol) = default;

 private:
  constexpr explicit KitSymbol(std::size_t index) : index_(index) {}
  static consteval std::size_t indexOf(std::string_view name) {
    for (std::size_t index = 0; index < kNames.size(); ++index) {
      if (kNames[index] == name) return index;
    }
    kit_symbol_detail::noKitSymbolHasThisName();
    return kNames.size();
  }

  std::size_t index_;
};

// Draws `symbol` in `color`, filling the largest square centred in `box` (a
// symbol of `size` points wants a box of that side).
void paintKitSymbol(QPainter& painter, KitSymbol symbol, const QRectF& box, const QColor& color);

}  // namespace tolv::app
