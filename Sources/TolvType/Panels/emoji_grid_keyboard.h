#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QObject>

namespace tolv::app {

// The selection over the one grid the emoji panel shows (a category, the
// recents, the symbols, the kaomoji or the search results). The grid writes
// its items and columns here; the panel, which receives the keys, moves the
// selection with the arrows and picks the selected item with Return.
//
// The grid is one list in reading order: moves are clamped to it, never
// wrapped, so Right at the end of a row goes on to the next row and Down
// below the last row selects the last item.
//
// Main thread only.
class EmojiGridKeyboard final : public QObject {
  Q_OBJECT

 public:
  // Where the panel's search field stands when a key arrives.
  enum class SearchField {
    notFocused,
    focused,
    // Focused with an input-method composition under way: every key is the
    // field's.
    composing,
  };
  using Pick = std::function<void(const std::string& item, bool remember)>;

  explicit EmojiGridKeyboard(QObject* parent = nullptr);

  int selection() const { return selection_; }
  void setSelection(int selection);
  const std::vector<std::string>& items() const { return items_; }
  int columns() const { return columns_; }
  // Whether a pick from the grid goes into the recents.
  bool remember() const { return remember_; }

  // Takes a new grid (fewer than 2 columns count as 1) and selects its first
  // item.
  void display(std::vector<std::string> items, int columns, bool remember);

  // A key of the panel, as a macOS key code with modifier-flag bits; true
  // when the grid used it. Return and keypad Enter call `onPick` with the
  // selected item. Left and Right follow the interface's writing direction,
  // so Left always goes towards the left edge of a mirrored grid; while the
  // search field is focused they are its caret keys unless Control is held.
  bool handleKeyDown(std::uint16_t keyCode, std::uint32_t modifiers, SearchField field, const Pick& onPick);

 Q_SIGNALS:
  // After every assignment of the selection, also of an equal value.
  void selectionChanged();

 private:
  bool move(int step);

  int selection_ = 0;
  std::vector<std::string> items_;
  int columns_ = 1;
  bool remember_ = true;
};

}  // namespace tolv::app
